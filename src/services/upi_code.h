#pragma once

#include "core/pdf/pdf_block.h"

#include <QRectF>
#include <QString>

#include <vector>

// A UPI payment request for a bill: the upi://pay link as NPCI defines it for UPI apps, and the
// QR code that carries it for the customer's UPI app to scan.
namespace UpiCode {

// What is wrong with a UPI ID as typed ("gupta.stores@okaxis"), or empty when it has the
// form of one: a handle of letters, digits, dots, hyphens and underscores, "@", and the
// provider's name.
QString problem(const QString &upiId);

// upi://pay?pa=<id>&pn=<name>&am=<amount, two decimals>&cu=INR&tn=<note>, every value
// percent-encoded (a space as %20, "@" as %40, "/" as %2F); tn is left out without a note.
QString link(const QString &upiId, const QString &payeeName, qint64 paisa, const QString &note);

// The QR code of the text: its dark modules, in modules from the top left corner of a square
// `size` modules wide (the quiet zone is the drawer's). Throws AppError when it cannot be made.
struct Qr
{
    int size = 0;
    std::vector<QRectF> dark;
};
Qr qr(const QString &text);

// The code drawn as a square of `side` points (its quiet zone within) at the centre of its width,
// a caption under it.
PdfBlockPtr block(const QString &text, double side, const QString &caption, const PdfTextStyle &style);

} // namespace UpiCode
