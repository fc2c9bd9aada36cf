#include "shop/billing/invoice_figures.h"

#include "core/utils/number_format.h"

#include <algorithm>
#include <limits>

LineFigures LineFigures::of(const InvoiceItem &item)
{
    const auto quantity = static_cast<long double>(item.quantity);
    LineFigures f;
    if (item.amount) {
        // A printed amount holds the tax: each half is worked back from it, to the paisa, and
        // the taxable value is the rest, so the line comes to the amount exactly.
        const auto rate = static_cast<long double>(item.gstPercentage);
        if (item.interState) {
            f.igst = rate > 0 ? NumberFormat::roundPaisa(*item.amount * rate / (100 + rate)) : 0;
        } else {
            f.cgst = rate > 0 ? NumberFormat::roundPaisa(*item.amount * rate / (200 + 2 * rate)) : 0;
            f.sgst = f.cgst;
        }
        f.taxable = NumberFormat::subtractPaisa(*item.amount, f.gst());
        // Before the line's discount, at the same share of its price.
        const long double after = static_cast<long double>(item.price) - item.discount;
        f.gross =
            after > 0 ? NumberFormat::roundPaisa(f.taxable * static_cast<long double>(item.price) / after) : f.taxable;
        f.discount = NumberFormat::subtractPaisa(f.gross, f.taxable);
    } else {
        f.gross = NumberFormat::roundPaisa(static_cast<long double>(item.price) * 100 * quantity);
        f.taxable = NumberFormat::roundPaisa((static_cast<long double>(item.price) - item.discount) * 100 * quantity);
        f.discount = NumberFormat::subtractPaisa(f.gross, f.taxable);
        if (item.interState) {
            f.igst = NumberFormat::roundPaisa(static_cast<long double>(f.taxable) * item.gstPercentage / 100);
        } else {
            f.cgst = NumberFormat::roundPaisa(static_cast<long double>(f.taxable) * item.gstPercentage / 200);
            f.sgst = f.cgst;
        }
    }
    if (item.mrp) {
        const qint64 atMrp = NumberFormat::roundPaisa(static_cast<long double>(*item.mrp) * 100 * quantity);
        f.saved = std::max<qint64>(0, NumberFormat::subtractPaisa(atMrp, f.total()));
    }
    return f;
}

qint64 InvoiceFigures::rupeeRoundOff(qint64 paise)
{
    // Within a rupee of the limits there is no rupee to round to.
    if (paise > std::numeric_limits<qint64>::max() - 100 || paise < std::numeric_limits<qint64>::min() + 100)
        return 0;
    const qint64 magnitude = paise < 0 ? -paise : paise;
    const qint64 rounded = (magnitude + 50) / 100 * 100;
    return (paise < 0 ? -rounded : rounded) - paise;
}

InvoiceFigures InvoiceFigures::of(const QList<InvoiceItem> &items, bool roundToRupee)
{
    InvoiceFigures f;
    for (const InvoiceItem &item : items) {
        const LineFigures line = LineFigures::of(item);
        using NumberFormat::addPaisa;
        f.subtotal = addPaisa(f.subtotal, line.gross);
        f.discount = addPaisa(f.discount, line.discount);
        f.taxable = addPaisa(f.taxable, line.taxable);
        f.cgst = addPaisa(f.cgst, line.cgst);
        f.sgst = addPaisa(f.sgst, line.sgst);
        f.igst = addPaisa(f.igst, line.igst);
        f.lines = addPaisa(f.lines, line.total());
        f.saved = addPaisa(f.saved, line.saved);
    }
    if (roundToRupee)
        f.roundOff = rupeeRoundOff(f.lines);
    return f;
}
