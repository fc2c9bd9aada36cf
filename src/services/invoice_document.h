#pragma once

#include "core/pdf/page_format.h"
#include "core/utils/shop_details.h"
#include "shop/billing/credit_note.h"
#include "shop/billing/invoice_model.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// The printed invoice, in each of its layouts: the A4 invoice of a checkout, and the reprint
// layouts of a stored invoice (80 mm and 58 mm thermal receipts, A4, and A5 landscape for
// multi-part paper). The layouts share their texts, the customer line, the discount line,
// the closing line and the page label.
namespace InvoiceDocument {

// The checkout invoice's bytes: A4, continued on further pages with the header row repeated.
// Roboto comes from fontsDir; a missing face falls back to Helvetica.
QByteArray checkout(const Invoice &invoice, const ShopDetails &shop, const QString &fontsDir);

// The reprint layouts by key: "Thermal", "Thermal58" and "A5" choose those, "Checkout" the
// checkout's A4 with its wider margins; any other key is A4.
PageFormat pageFormat(const QString &layoutKey);

// A reprint's bytes. An invoice whose time is not valid is dated `now`.
QByteArray reprint(const QString &layoutKey, const Invoice &invoice, const ShopDetails &shop, const QDateTime &now);

// A credit note for goods taken back, on any reprint layout: the shop, the words "Credit Note",
// its number and date, the invoice it is against with that invoice's date, the buyer as the
// invoice named them (GSTIN, address, state), each line's taxable value, rate and tax as the
// invoice priced it, the refund, and the supplier's signature.
// "Checkout" is the checkout's A4, in Roboto from fontsDir (Helvetica where a face is missing).
QByteArray creditNote(const QString &layoutKey, const CreditNote &note, const Invoice &invoice, const ShopDetails &shop,
                      const QString &fontsDir = {});
// The layout a checkout prints on, as a key beside the reprints' ("Thermal", "Thermal58", "A4", "A5").
inline const QString kCheckoutLayout = QStringLiteral("Checkout");
inline const QString kCreditNote = QStringLiteral("Credit Note");
// The note's facts as printed and shown: "Credit Note: #CN/26-27/000001", its date, "Against
// Tax Invoice: #QM/26-27/000004", "Invoice Date: 20 Nov 2026", the refund's mode and the reason
// when given.
QStringList creditNoteFacts(const CreditNote &note, const Invoice &invoice);

// The statements a tax invoice carries on every layout: whether tax is payable on reverse
// charge (a shop's sales never are), and who signs for the supplier.
inline const QString kReverseCharge = QStringLiteral("Tax payable on reverse charge: No");
inline const QString kSignatory = QStringLiteral("Authorised Signatory");
// What a bill of supply says in place of the tax under the composition scheme.
inline const QString kComposition =
    QStringLiteral("Composition taxable person, not eligible to collect tax on supplies");
// "Tax Invoice", or "Bill of Supply" for a bill sold under the composition scheme.
QString title(const Invoice &invoice);
// "Place of Supply: 27-Maharashtra": the invoice's own, or for a bill made before it was kept,
// the shop's state; empty when neither is known.
QString placeOfSupply(const Invoice &invoice, const ShopDetails &shop);
// The buyer's lines under "Bill To:" after the name: their GSTIN, address, state with its code
// and phone, each when given.
QStringList buyerLines(const Invoice &invoice);
// "For Sharma Kirana", above the signature; empty for a shop without a name.
QString forShop(const ShopDetails &shop);

// The name on the bill: the customer's, or "Walk-in Customer".
QString billTo(const Invoice &invoice);
// The totals block as it is printed and shown, in paise: the sums of the lines' figures, so
// subtotal - discount + CGST + SGST (+ the rounding to the rupee, when the bill was rounded)
// is the grand total as a reader adds them.
struct Totals
{
    qint64 subtotal = 0;
    qint64 discount = 0; // 0: no discount line
    qint64 cgst = 0;
    qint64 sgst = 0;
    qint64 igst = 0;
    bool interState = false; // IGST printed in place of CGST and SGST
    bool untaxed = false; // a bill of supply: no tax lines
    qint64 roundOff = 0; // to the rupee; 0: no round-off line
    qint64 grand = 0;
    qint64 saved = 0; // below the MRPs; 0: no "You saved" line
};
Totals totals(const Invoice &invoice);
// "You saved ₹12.50 on the MRP", for a bill with lines sold below their MRP.
QString savedText(qint64 paisa);
// A line's MRP as sold, per unit, with what the line saves on it: "MRP ₹120.00 · saved
// ₹10.00", "MRP ₹90.00 / kg"; empty for a line without an MRP.
QString mrpText(const InvoiceItem &item);

// The tax by rate, as a tax invoice summarises it: each rate's taxable value and its CGST and
// SGST (half the rate each), in paise, lowest rate first: the sums of the lines' figures, so
// the rows add up to the totals block.
struct TaxRow
{
    double rate = 0;
    qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0;
};
std::vector<TaxRow> taxSummary(const Invoice &invoice);
std::vector<TaxRow> taxSummary(const CreditNote &note);
// A line's tax particulars as printed under its name: "HSN: 0401 | GST: 5%", or "GST: 5%"
// when the product has no HSN code.
QString taxParticulars(const InvoiceItem &item);
// A round-off with its sign always shown: "+ ₹0.40", "- ₹0.49".
QString roundOffText(qint64 paisa);
// What the bill took by UPI, in paise: its UPI parts, or its whole total when it was paid by UPI
// before parts were kept.
qint64 upiAmount(const Invoice &invoice);
// The upi://pay link for that amount to the shop's UPI ID, the invoice's number as its note;
// empty when the bill took nothing by UPI or the shop has no valid UPI ID.
QString upiLink(const Invoice &invoice, const ShopDetails &shop);
// How the bill was paid, for its "Mode:" line: its one mode, or its parts' ("Cash + UPI").
QString modeText(const Invoice &invoice);
// The lines under the grand total that say how it was paid: each part of a bill paid in
// several ("Cash:", "UPI:"), and for cash handed over, "Cash received:" and "Change:". None
// for a bill paid in one mode without cash counted.
std::vector<std::pair<QString, QString>> paymentLines(const Invoice &invoice);

} // namespace InvoiceDocument
