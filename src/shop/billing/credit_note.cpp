#include "shop/billing/credit_note.h"

#include "core/database/database.h"
#include "core/utils/number_format.h"
#include "shop/billing/invoice_figures.h"
#include "shop/products/units.h"

#include <numeric>

qint64 ReturnableLine::sold() const
{
    return Units::thousandths(item.quantity);
}

namespace {

qint64 sum(const CreditNote &note, qint64 CreditNoteLine::*field)
{
    return std::accumulate(note.lines.begin(), note.lines.end(), qint64(0),
                           [field](qint64 total, const CreditNoteLine &line) { return total + line.*field; });
}

// A part of an amount: amount x part / whole, to the paisa, a half away from zero.
qint64 part(qint64 amount, qint64 partOf, qint64 whole)
{
    if (whole <= 0)
        return 0;
    return NumberFormat::roundPaisa(static_cast<long double>(amount) * partOf / whole);
}

} // namespace

qint64 CreditNote::taxable() const
{
    return sum(*this, &CreditNoteLine::taxable);
}

qint64 CreditNote::cgst() const
{
    return sum(*this, &CreditNoteLine::cgst);
}

qint64 CreditNote::sgst() const
{
    return sum(*this, &CreditNoteLine::sgst);
}

qint64 CreditNote::igst() const
{
    return sum(*this, &CreditNoteLine::igst);
}

qint64 CreditNote::total() const
{
    return taxable() + cgst() + sgst() + igst() + roundOff;
}

CreditNoteLine CreditNotes::share(const ReturnableLine &line, qint64 quantity)
{
    const LineFigures f = LineFigures::of(line.item);
    const qint64 whole = line.sold();
    const qint64 before = line.returned;
    const qint64 after = before + quantity;
    CreditNoteLine out;
    out.invoiceItemId = line.invoiceItemId;
    out.productId = line.item.productId;
    out.quantity = quantity;
    out.item = line.item;
    out.taxable = part(f.taxable, after, whole) - part(f.taxable, before, whole);
    out.cgst = part(f.cgst, after, whole) - part(f.cgst, before, whole);
    out.sgst = part(f.sgst, after, whole) - part(f.sgst, before, whole);
    out.igst = part(f.igst, after, whole) - part(f.igst, before, whole);
    return out;
}

std::vector<ReturnableLine> CreditNotes::returnable(Database &db, qint64 invoiceId)
{
    std::vector<ReturnableLine> lines;
    for (const Row &row :
         db.query(QStringLiteral("SELECT ii.*, (SELECT COALESCE(SUM(cni.quantity), 0) FROM credit_note_items cni "
                                 "WHERE cni.invoice_item_id = ii.id) AS returned FROM invoice_items ii "
                                 "WHERE ii.invoice_id = ? ORDER BY ii.id"),
                  {invoiceId})) {
        ReturnableLine line;
        line.invoiceItemId = row.integer(QStringLiteral("id"));
        line.item = InvoiceItem::fromMap(row);
        line.returned = Units::thousandths(row.real(QStringLiteral("returned")));
        lines.push_back(line);
    }
    return lines;
}
