#include "shop/billing/returns_repository.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "core/database/sql_transaction.h"
#include "core/errors/app_error.h"
#include "core/utils/date_time_text.h"
#include "core/utils/number_format.h"
#include "shop/billing/invoice_model.h"
#include "shop/billing/invoice_series.h"
#include "shop/billing/payment.h"
#include "shop/products/stock_moves.h"
#include "shop/products/units.h"
#include "shop/till/day_book.h"

#include <QLocale>
#include <QObject>

#include <algorithm>

namespace {

constexpr int kNumberTries = 100;

} // namespace

ReturnsRepository::ReturnsRepository(DatabaseHelper &database)
    : _database(database)
{
}

CreditNote ReturnsRepository::record(const ReturnRequest &request)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return insert(request);
        } catch (const DatabaseError &e) {
            // Another counter took the note's number first: the next one is read again.
            if (e.kind() != DatabaseError::Kind::UniqueTaken || attempt == kNumberTries)
                throw;
        }
    }
}

CreditNote ReturnsRepository::insert(const ReturnRequest &request)
{
    Database &db = _database.connection();
    SqlTransaction transaction(db, SqlTransaction::Mode::Immediate);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(request.nowMicros / 1000);
    // The counter's day first, then the invoice's row: the tables in the order a restore locks
    // them.
    const SqlValue day = request.counter.isEmpty() ? SqlValue() : SqlValue(DayBook::attach(db, request.counter, now));
    // The invoice's row first: two returns against one invoice take turns (the second then
    // counts the first), and the tables are taken in the order a restore locks them.
    if (db.execute(QStringLiteral("UPDATE invoices SET payment_mode = payment_mode WHERE id = ?"), {request.invoiceId})
        == 0)
        throw AppError(QObject::tr("The invoice to take goods back against is not in the shop's data."));
    const Invoice invoice =
        Invoice::fromMap(db.query(QStringLiteral("SELECT * FROM invoices WHERE id = ?"), {request.invoiceId}).front());
    std::vector<ReturnableLine> lines = CreditNotes::returnable(db, request.invoiceId);

    // Section 34(2) of the CGST Act: a credit note for a financial year's supply is issued by
    // 30 November after the year ends.
    const QDate sold = invoice.createdAt.date();
    const QDate lastDay(sold.month() >= 4 ? sold.year() + 1 : sold.year(), 11, 30);
    if (sold.isValid() && now.date() > lastDay)
        throw AppError(
            QObject::tr("Invoice %1 was made in the financial year %2: its credit notes could be issued "
                        "until %3 only. Nothing was recorded.")
                .arg(invoice.invoiceNumber, InvoiceSeries::financialYear(sold),
                     QLocale(QLocale::English, QLocale::India).toString(lastDay, QStringLiteral("d MMMM yyyy"))));
    // Put against what the customer owes only for a customer in the book.
    if (request.refundMode == Payments::kCredit && !invoice.customerId)
        throw AppError(QObject::tr("Invoice %1 has no customer from the customer book: refund it in Cash, UPI or "
                                   "Card. Nothing was recorded.")
                           .arg(invoice.invoiceNumber));
    CreditNote note;
    note.invoiceId = request.invoiceId;
    note.refundMode = request.refundMode;
    note.reason = request.reason.trimmed();
    note.createdAt = now;
    for (const auto &[itemId, quantity] : request.quantities) {
        if (quantity == 0)
            continue;
        const qint64 wanted = itemId; // a structured binding is not captured by every compiler
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [wanted](const ReturnableLine &each) { return each.invoiceItemId == wanted; });
        if (line == lines.end())
            throw AppError(QObject::tr("A line to take back is not on invoice %1.").arg(invoice.invoiceNumber));
        const QString name = line->item.productName;
        if (quantity < 0)
            throw AppError(QObject::tr("The quantity of %1 to take back cannot be less than nothing.").arg(name));
        if (quantity > line->left())
            throw AppError(
                line->left() == 0
                    ? QObject::tr("All of %1 on invoice %2 has already come back.").arg(name, invoice.invoiceNumber)
                    : QObject::tr("Only %1 of %2 on invoice %3 is left to take back.")
                          .arg(Units::text(double(line->left()) / 1000, line->item.unit), name, invoice.invoiceNumber));
        note.lines.push_back(CreditNotes::share(*line, quantity));
        line->returned += quantity;
    }
    if (note.lines.empty())
        throw AppError(QObject::tr("Nothing was chosen to take back."));
    // The note that brings the last of the invoice back gives back its rounding too.
    const bool whole =
        std::all_of(lines.begin(), lines.end(), [](const ReturnableLine &each) { return each.left() == 0; });
    if (whole) {
        Invoice all = invoice;
        for (const ReturnableLine &each : lines)
            all.items.append(each.item);
        note.roundOff = all.figures().roundOff;
    }

    note.noteNumber = InvoiceSeries::next(db, InvoiceSeries::stem(CreditNotes::kPrefix, now.date()),
                                          InvoiceSeries::Kind::CreditNotes);
    const auto rupees = [](qint64 paise) { return double(paise) / 100; };
    const qint64 noteId = db.insert(QStringLiteral("credit_notes"),
                                    Row{{QStringLiteral("note_number"), note.noteNumber},
                                        {QStringLiteral("invoice_id"), note.invoiceId},
                                        {QStringLiteral("refund_mode"), note.refundMode},
                                        {QStringLiteral("reason"), note.reason},
                                        {QStringLiteral("taxable"), rupees(note.taxable())},
                                        {QStringLiteral("cgst"), rupees(note.cgst())},
                                        {QStringLiteral("sgst"), rupees(note.sgst())},
                                        {QStringLiteral("igst"), rupees(note.igst())},
                                        {QStringLiteral("total"), rupees(note.total())},
                                        {QStringLiteral("created_at"), DateTimeText::format(now)},
                                        {QStringLiteral("day_id"), day}});
    for (const CreditNoteLine &line : note.lines) {
        db.insert(QStringLiteral("credit_note_items"),
                  Row{{QStringLiteral("credit_note_id"), noteId},
                      {QStringLiteral("invoice_item_id"), line.invoiceItemId},
                      {QStringLiteral("product_id"), line.productId},
                      {QStringLiteral("quantity"), double(line.quantity) / 1000},
                      {QStringLiteral("taxable"), rupees(line.taxable)},
                      {QStringLiteral("cgst"), rupees(line.cgst)},
                      {QStringLiteral("sgst"), rupees(line.sgst)},
                      {QStringLiteral("igst"), rupees(line.igst)},
                      {QStringLiteral("total"), rupees(line.total())}});
    }
    // The goods go back on the shelf.
    std::vector<StockMoves::Move> back;
    for (const CreditNoteLine &line : note.lines)
        back.push_back({line.productId, double(line.quantity) / 1000});
    StockMoves::apply(db, std::move(back));
    transaction.commit();
    note.id = noteId;
    return note;
}
