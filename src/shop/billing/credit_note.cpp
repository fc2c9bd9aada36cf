#include "shop/billing/credit_note.h"

#include "core/database/database.h"
#include "core/utils/date_time_text.h"
#include "core/utils/number_format.h"
#include "shop/billing/invoice_figures.h"
#include "shop/products/units.h"

#include <algorithm>
#include <numeric>
#include <set>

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

std::vector<CreditNote> CreditNotes::ofInvoice(Database &db, qint64 invoiceId)
{
    std::vector<CreditNote> notes;
    for (const Row &row :
         db.query(QStringLiteral("SELECT * FROM credit_notes WHERE invoice_id = ? ORDER BY id"), {invoiceId})) {
        CreditNote note;
        note.id = row.integer(QStringLiteral("id"));
        note.noteNumber = row.text(QStringLiteral("note_number"));
        note.invoiceId = invoiceId;
        note.refundMode = row.text(QStringLiteral("refund_mode"));
        note.reason = row.textOr(QStringLiteral("reason"));
        note.createdAt = DateTimeText::parse(row.text(QStringLiteral("created_at")));
        // The rounding given back is what the total holds beyond the lines.
        note.roundOff = NumberFormat::toPaisa(row.real(QStringLiteral("total")))
            - NumberFormat::toPaisa(row.real(QStringLiteral("taxable")))
            - NumberFormat::toPaisa(row.real(QStringLiteral("cgst")))
            - NumberFormat::toPaisa(row.real(QStringLiteral("sgst")))
            - NumberFormat::toPaisa(row.real(QStringLiteral("igst")));
        notes.push_back(std::move(note));
    }
    for (const Row &row :
         db.query(QStringLiteral("SELECT cni.credit_note_id AS note_id, cni.quantity AS note_quantity, "
                                 "cni.taxable AS note_taxable, cni.cgst AS note_cgst, cni.sgst AS note_sgst, "
                                 "cni.igst AS note_igst, ii.* FROM credit_note_items cni "
                                 "JOIN invoice_items ii ON ii.id = cni.invoice_item_id "
                                 "JOIN credit_notes cn ON cn.id = cni.credit_note_id "
                                 "WHERE cn.invoice_id = ? ORDER BY cni.credit_note_id, ii.id"),
                  {invoiceId})) {
        const qint64 noteId = row.integer(QStringLiteral("note_id"));
        const auto note =
            std::find_if(notes.begin(), notes.end(), [noteId](const CreditNote &each) { return each.id == noteId; });
        if (note == notes.end())
            continue;
        CreditNoteLine line;
        line.invoiceItemId = row.integer(QStringLiteral("id"));
        line.item = InvoiceItem::fromMap(row);
        line.productId = line.item.productId;
        line.quantity = Units::thousandths(row.real(QStringLiteral("note_quantity")));
        line.taxable = NumberFormat::toPaisa(row.real(QStringLiteral("note_taxable")));
        line.cgst = NumberFormat::toPaisa(row.real(QStringLiteral("note_cgst")));
        line.sgst = NumberFormat::toPaisa(row.real(QStringLiteral("note_sgst")));
        line.igst = NumberFormat::toPaisa(row.real(QStringLiteral("note_igst")));
        note->lines.push_back(std::move(line));
    }
    return notes;
}

CreditNotes::ReturnedLines CreditNotes::returnedLines(const std::vector<CreditNote> &notes, int invoiceLines)
{
    std::set<qint64> returned;
    for (const CreditNote &note : notes)
        for (const CreditNoteLine &line : note.lines)
            returned.insert(line.invoiceItemId);
    return {int(returned.size()), invoiceLines};
}

QString CreditNotes::returnedText(const ReturnedLines &counted)
{
    return counted.returned == 0 ? QString()
                                 : QStringLiteral("Returned: %1 of %2").arg(counted.returned).arg(counted.lines);
}
