#include "shop/billing/invoice_figures.h"

#include "core/utils/number_format.h"

#include <algorithm>

LineFigures LineFigures::of(const InvoiceItem &item)
{
    const auto quantity = static_cast<long double>(item.quantity);
    LineFigures f;
    f.gross = NumberFormat::roundPaisa(static_cast<long double>(item.price) * 100 * quantity);
    f.taxable = NumberFormat::roundPaisa((static_cast<long double>(item.price) - item.discount) * 100 * quantity);
    f.discount = f.gross - f.taxable;
    f.cgst = NumberFormat::roundPaisa(static_cast<long double>(f.taxable) * item.gstPercentage / 200);
    f.sgst = f.cgst;
    if (item.mrp) {
        const qint64 atMrp = NumberFormat::roundPaisa(static_cast<long double>(*item.mrp) * 100 * quantity);
        f.saved = std::max<qint64>(0, atMrp - f.total());
    }
    return f;
}

qint64 InvoiceFigures::rupeeRoundOff(qint64 paise)
{
    const qint64 magnitude = paise < 0 ? -paise : paise;
    const qint64 rounded = (magnitude + 50) / 100 * 100;
    return (paise < 0 ? -rounded : rounded) - paise;
}

InvoiceFigures InvoiceFigures::of(const QList<InvoiceItem> &items, bool roundToRupee)
{
    InvoiceFigures f;
    for (const InvoiceItem &item : items) {
        const LineFigures line = LineFigures::of(item);
        f.subtotal += line.gross;
        f.discount += line.discount;
        f.taxable += line.taxable;
        f.cgst += line.cgst;
        f.sgst += line.sgst;
        f.lines += line.total();
        f.saved += line.saved;
    }
    if (roundToRupee)
        f.roundOff = rupeeRoundOff(f.lines);
    return f;
}
