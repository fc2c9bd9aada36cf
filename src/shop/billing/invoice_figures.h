#pragma once

#include "core/utils/number_format.h"
#include "shop/billing/invoice_item.h"

#include <QList>

// A line's money in whole paise, as every screen, paper, report and return shows it: the
// taxable value, CGST and SGST (or IGST between states) each rounded to the paisa once (an exact
// half away from zero),
// and every other figure a sum or difference of those, so a row adds up as a reader adds it.
// Figures beyond what qint64 holds (only a damaged stored amount makes them) stop at its limits.
struct LineFigures
{
    qint64 gross = 0; // price x quantity
    qint64 discount = 0; // gross - taxable: the line's discount as the row takes it off
    qint64 taxable = 0; // (price - unit discount) x quantity
    qint64 cgst = 0; // half the rate on the taxable value
    qint64 sgst = 0; // the same again
    qint64 igst = 0; // the whole rate, in place of CGST and SGST, on a line sold to another state
    qint64 saved = 0; // below the MRP: MRP x quantity less the line's total; 0 without an MRP

    qint64 gst() const { return NumberFormat::addPaisa(NumberFormat::addPaisa(cgst, sgst), igst); }
    qint64 total() const { return NumberFormat::addPaisa(taxable, gst()); }

    static LineFigures of(const InvoiceItem &item);
};

// A bill's money in whole paise: the sums of its lines' figures, and the grand total they
// make, with the rounding to the rupee when the bill was rounded.
struct InvoiceFigures
{
    qint64 subtotal = 0; // sum of gross
    qint64 discount = 0;
    qint64 taxable = 0;
    qint64 cgst = 0;
    qint64 sgst = 0;
    qint64 igst = 0;
    qint64 lines = 0; // sum of the lines' totals
    qint64 roundOff = 0; // to the rupee; 0: none
    qint64 saved = 0; // what the lines sold below their MRP save the customer

    qint64 gst() const { return NumberFormat::addPaisa(NumberFormat::addPaisa(cgst, sgst), igst); }
    qint64 grand() const { return NumberFormat::addPaisa(lines, roundOff); }

    // The lines' figures; with roundToRupee, the grand total rounded to the nearest rupee
    // (fifty paise and more up).
    static InvoiceFigures of(const QList<InvoiceItem> &items, bool roundToRupee = false);
    // The round-off that takes an amount to the nearest rupee: 99.49 -> -0.49, 99.50 -> +0.50.
    static qint64 rupeeRoundOff(qint64 paise);
};
