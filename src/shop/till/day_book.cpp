/*
 * Keeps each counter's trading day in the days table: opened with a float, added to while open,
 * closed with the cash counted. The open day is the counter's row with a null closed_at, and open,
 * attach, move and close all find it through openDay. Nothing is kept as a running total: figures
 * sums a day from the bills, credit notes, receipts and cash movements that carry its id, and move
 * and close call it inside their own transactions. Amounts are whole paise in memory and rupees in
 * the database, converted on the way in and out.
 */
#include "shop/till/day_book.h"

#include "core/database/database.h"
#include "core/database/sql_transaction.h"
#include "core/errors/app_error.h"
#include "core/utils/date_time_text.h"
#include "core/utils/number_format.h"
#include "shop/billing/invoice_figures.h"
#include "shop/billing/invoice_item.h"
#include "shop/billing/payment.h"

#include <QCoreApplication>

#include <numeric>

namespace {

// Free functions have no QObject::tr of their own, so the texts are looked up under the fixed
// context "DayBook"; the translations must use the same one.
QString tr(const char *text)
{
    return QCoreApplication::translate("DayBook", text);
}

// Null closed_at and counted stay empty optionals, which is how closed() and difference() tell an
// open day from a closed one. A drawer counted at ₹0.00 is stored as 0, not null, so it stays a
// real count.
Day dayOf(const Row &row)
{
    Day day;
    day.id = row.integer(QStringLiteral("id"));
    day.counter = row.text(QStringLiteral("counter"));
    day.openedAt = DateTimeText::parse(row.text(QStringLiteral("opened_at")));
    day.openingFloat = NumberFormat::toPaisa(row.real(QStringLiteral("opening_float")));
    if (!row.isNull(QStringLiteral("closed_at")))
        day.closedAt = DateTimeText::parse(row.text(QStringLiteral("closed_at")));
    if (!row.isNull(QStringLiteral("counted")))
        day.counted = NumberFormat::toPaisa(row.real(QStringLiteral("counted")));
    day.denominations = row.textOr(QStringLiteral("denominations"));
    return day;
}

// The database's form of an amount: 12345 paise become 123.45. Dividing as a double keeps the
// paise an integer division would drop.
double rupees(qint64 paise)
{
    return double(paise) / 100;
}

// The first row is enough: attach's conflict clause rests on a unique index over the counters of
// days not closed, so a counter has one open day at most.
std::optional<Day> openDay(Database &db, const QString &counter)
{
    const std::vector<Row> rows =
        db.query(QStringLiteral("SELECT * FROM days WHERE counter = ? AND closed_at IS NULL"), {counter});
    if (rows.empty())
        return std::nullopt;
    return dayOf(rows.front());
}

// Never returns, so move and close may use the day straight after their check.
[[noreturn]] void noDayOpen()
{
    throw AppError(tr("No day is open at this counter: open the day with its float first."));
}

// The GST rate's row, kept in rate order.
DayTaxRow &rateRow(std::vector<DayTaxRow> &rows, double rate)
{
    // The first row at or above the rate is either the one wanted or the place to insert before:
    // with 5 and 18 held, 12 goes in front of 18. The reference returned points into the vector,
    // so use it before the next call, whose insert may move the rows.
    auto at = std::find_if(rows.begin(), rows.end(), [rate](const DayTaxRow &row) { return row.rate >= rate; });
    if (at == rows.end() || at->rate != rate)
        at = rows.insert(at, DayTaxRow{rate, 0, 0, 0, 0});
    return *at;
}

// The amounts of every mode together.
qint64 totalOf(const std::map<QString, qint64> &byMode)
{
    // accumulate adds in the type of its start value: a plain 0 would sum in int and overflow past
    // 2147483647 paise, about ₹2.14 crore.
    return std::accumulate(byMode.begin(), byMode.end(), qint64(0),
                           [](qint64 sum, const auto &mode) { return sum + mode.second; });
}

} // namespace

// Every mode counts, sales on credit too, so this is not the cash taken; expectedCash picks out
// the cash.
qint64 DayFigures::salesTotal() const
{
    return totalOf(sales);
}

qint64 DayFigures::refundsTotal() const
{
    return totalOf(refunds);
}

// Kept apart from salesTotal: a bill sold on credit already counts there on its own day, so adding
// the two would count it twice.
qint64 DayFigures::receivedTotal() const
{
    return totalOf(received);
}

qint64 DayFigures::cashIn() const
{
    qint64 sum = 0;
    // Both signs share one list, and the max with 0 lets through only what was put in: +50000 and
    // -20000 give 50000.
    for (const CashMovement &movement : movements)
        sum += std::max<qint64>(movement.amount, 0);
    return sum;
}

qint64 DayFigures::cashOut() const
{
    qint64 sum = 0;
    // Subtracting the amounts below zero turns them positive: +50000 and -20000 give 20000, which
    // expectedCash then takes off.
    for (const CashMovement &movement : movements)
        sum -= std::min<qint64>(movement.amount, 0);
    return sum;
}

// For example, a float of 100000 paise, cash sales of 250000, 50000 received, 30000 refunded,
// 20000 put in and 40000 taken out leave 350000 paise. A mode with no entry in a map counts as 0.
qint64 DayFigures::expectedCash() const
{
    const auto of = [](const std::map<QString, qint64> &byMode) {
        const auto found = byMode.find(Payments::kCash);
        return found == byMode.end() ? 0 : found->second;
    };
    return day.openingFloat + of(sales) + of(received) - of(refunds) + cashIn() - cashOut();
}

// An empty result keeps "not counted yet" apart from 0, a drawer that agrees. 348000 counted
// against 350000 expected gives -2000, ₹20.00 short.
std::optional<qint64> DayFigures::difference() const
{
    if (!day.counted)
        return std::nullopt;
    return *day.counted - expectedCash();
}

namespace DayBook {

const std::vector<int> &denominations()
{
    // Built on the first call and shared from then on. countText writes in this order and
    // readCount accepts only these values, so taking one out would make stored counts that hold it
    // unreadable.
    static const std::vector<int> notes{2000, 500, 200, 100, 50, 20, 10, 5, 2, 1};
    return notes;
}

// Walks the fixed list and not the map, so the largest note comes first: {50:0, 100:2, 500:3}
// gives "500:3,100:2". Keys must come from denominations(), as others are not written.
QString countText(const std::map<int, int> &count)
{
    QStringList parts;
    for (const int note : denominations()) {
        const auto found = count.find(note);
        if (found != count.end() && found->second != 0)
            parts << QStringLiteral("%1:%2").arg(note).arg(found->second);
    }
    return parts.join(QLatin1Char(','));
}

// One bad part refuses the whole text, so a count is never half read. An empty text is a count
// with no pieces, an empty map, and not the same as nothing.
std::optional<std::map<int, int>> readCount(const QString &text)
{
    std::map<int, int> count;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList pair = part.split(QLatin1Char(':'));
        bool noteRead = false, piecesRead = false;
        const int note = pair.value(0).toInt(&noteRead);
        // value() gives an empty string for a missing part and toInt then fails, so "500" alone is
        // refused without reading past the list; the size check catches "500:3:1".
        const int pieces = pair.value(1).toInt(&piecesRead);
        if (pair.size() != 2 || !noteRead || !piecesRead || pieces < 0
            || std::find(denominations().begin(), denominations().end(), note) == denominations().end())
            return std::nullopt;
        // Added, not assigned: "500:1,500:2" reads as three pieces.
        count[note] += pieces;
    }
    return count;
}

qint64 countValue(const std::map<int, int> &count)
{
    qint64 paise = 0;
    // Widened to 64 bits before multiplying, as 20000 pieces of 2000 would pass an int's range in
    // paise. {500:3, 100:2} gives 170000.
    for (const auto &[note, pieces] : count)
        paise += qint64(note) * 100 * pieces;
    return paise;
}

std::optional<Day> latest(Database &db, const QString &counter)
{
    // An open day wins whatever its id; only without one is the row with the highest id taken.
    if (std::optional<Day> open = openDay(db, counter))
        return open;
    const std::vector<Row> rows =
        db.query(QStringLiteral("SELECT * FROM days WHERE counter = ? ORDER BY id DESC LIMIT 1"), {counter});
    if (rows.empty())
        return std::nullopt;
    return dayOf(rows.front());
}

Day open(Database &db, const QString &counter, qint64 openingFloat, const QDateTime &at)
{
    if (openingFloat < 0)
        throw AppError(tr("The opening float cannot be below ₹0.00."));
    // Immediate takes the write lock at the start, so no other program can open the counter's day
    // between the check and the insert.
    SqlTransaction transaction(db, SqlTransaction::Mode::Immediate);
    if (const std::optional<Day> open = openDay(db, counter))
        throw AppError(tr("The day at %1 is open already, since %2.")
                           .arg(counter, open->openedAt.toString(QStringLiteral("d MMM yyyy, h:mm AP"))));
    Day day;
    day.counter = counter;
    day.openedAt = at;
    day.openingFloat = openingFloat;
    day.id = db.insert(QStringLiteral("days"),
                       Row{{QStringLiteral("counter"), counter},
                           {QStringLiteral("opened_at"), DateTimeText::format(at)},
                           {QStringLiteral("opening_float"), rupees(openingFloat)}});
    transaction.commit();
    return day;
}

// Reads the open day, inserts one if there is none, and reads again. The id comes from the second
// read, since an insert that met another program's open day adds no row.
qint64 attach(Database &db, const QString &counter, const QDateTime &at)
{
    if (const std::optional<Day> open = openDay(db, counter))
        return open->id;
    // Another program under the same counter's name may open the day at the same moment: the
    // one day it opened is taken then.
    db.execute(QStringLiteral("INSERT INTO days (counter, opened_at, opening_float) VALUES (?, ?, 0) "
                              "ON CONFLICT (counter) WHERE closed_at IS NULL DO NOTHING"),
               {counter, DateTimeText::format(at)});
    if (const std::optional<Day> open = openDay(db, counter))
        return open->id;
    throw AppError(tr("The day at %1 could not be opened.").arg(counter));
}

void move(Database &db, const QString &counter, qint64 amount, const QString &reason, const QDateTime &at)
{
    if (amount == 0)
        throw AppError(tr("Type the amount put in or taken out."));
    if (reason.trimmed().isEmpty())
        throw AppError(tr("Say why the cash is put in or taken out: the day's report shows it."));
    // The lock comes before the drawer is summed, so no other withdrawal can slip in between the
    // check and the insert. Bad input was refused above without taking it.
    SqlTransaction transaction(db, SqlTransaction::Mode::Immediate);
    const std::optional<Day> day = openDay(db, counter);
    if (!day)
        noDayOpen();
    if (amount < 0) {
        // Only taking out is limited: with 50000 paise expected, -50000 passes and empties the
        // drawer, -50001 is refused.
        const qint64 drawer = figures(db, day->id).expectedCash();
        if (-amount > drawer)
            throw AppError(tr("%1 cannot be taken out: the drawer should hold only %2.")
                               .arg(NumberFormat::rupeesFromPaisa(-amount), NumberFormat::rupeesFromPaisa(drawer)));
    }
    db.insert(QStringLiteral("cash_movements"),
              Row{{QStringLiteral("day_id"), day->id},
                  {QStringLiteral("created_at"), DateTimeText::format(at)},
                  {QStringLiteral("amount"), rupees(amount)},
                  {QStringLiteral("reason"), reason.trimmed()}});
    transaction.commit();
}

// Only reads, and opens no transaction, so move and close can call it within theirs; close relies
// on it seeing the update just made.
DayFigures figures(Database &db, qint64 dayId)
{
    DayFigures f;
    const std::vector<Row> days = db.query(QStringLiteral("SELECT * FROM days WHERE id = ?"), {dayId});
    if (days.empty())
        throw AppError(tr("That day is not in the shop's data."));
    f.day = dayOf(days.front());

    // Each bill's parts, or the whole bill in its mode when it was stored without them.
    qint64 lastBill = 0;
    // The left join gives a bill one row per part, or a single row with a null mode when it has
    // none. The order by bill id keeps a bill's rows together, which the counting below needs.
    for (const Row &row : db.query(QStringLiteral("SELECT i.id, i.invoice_number, i.payment_mode, i.total, p.mode, "
                                                  "p.amount FROM invoices i LEFT JOIN payments p ON p.invoice_id = "
                                                  "i.id WHERE i.day_id = ? ORDER BY i.id, p.id"),
                                   {dayId})) {
        const qint64 bill = row.integer(QStringLiteral("id"));
        // A bill in two parts comes in two rows but counts once. Starting lastBill at 0 relies on
        // ids being above zero.
        if (bill != lastBill) {
            lastBill = bill;
            ++f.bills;
            if (f.firstInvoice.isEmpty())
                f.firstInvoice = row.text(QStringLiteral("invoice_number"));
            f.lastInvoice = row.text(QStringLiteral("invoice_number"));
        }
        // The bill's total repeats on each of its parts' rows, so it is added only when there are
        // no parts.
        if (row.isNull(QStringLiteral("mode")))
            f.sales[row.text(QStringLiteral("payment_mode"))] +=
                NumberFormat::toPaisa(row.real(QStringLiteral("total")));
        else
            f.sales[row.text(QStringLiteral("mode"))] += NumberFormat::toPaisa(row.real(QStringLiteral("amount")));
    }
    // The day is the credit note's own, not its bill's: a return today of goods sold last week
    // lowers today's cash.
    for (const Row &row : db.query(QStringLiteral("SELECT note_number, refund_mode, total FROM credit_notes "
                                                  "WHERE day_id = ? ORDER BY id"),
                                   {dayId})) {
        ++f.creditNotes;
        if (f.firstCreditNote.isEmpty())
            f.firstCreditNote = row.text(QStringLiteral("note_number"));
        f.lastCreditNote = row.text(QStringLiteral("note_number"));
        f.refunds[row.text(QStringLiteral("refund_mode"))] += NumberFormat::toPaisa(row.real(QStringLiteral("total")));
    }
    for (const Row &row :
         db.query(QStringLiteral("SELECT mode, amount FROM receipts WHERE day_id = ? ORDER BY id"), {dayId}))
        f.received[row.text(QStringLiteral("mode"))] += NumberFormat::toPaisa(row.real(QStringLiteral("amount")));
    for (const Row &row : db.query(QStringLiteral("SELECT created_at, amount, reason FROM cash_movements "
                                                  "WHERE day_id = ? ORDER BY id"),
                                   {dayId}))
        f.movements.push_back({DateTimeText::parse(row.text(QStringLiteral("created_at"))),
                               NumberFormat::toPaisa(row.real(QStringLiteral("amount"))),
                               row.text(QStringLiteral("reason"))});

    // GST by rate: each line as its bill printed it, less each returned line as its note did.
    for (const Row &row : db.query(QStringLiteral("SELECT ii.* FROM invoice_items ii JOIN invoices i ON i.id = "
                                                  "ii.invoice_id WHERE i.day_id = ? ORDER BY ii.id"),
                                   {dayId})) {
        const InvoiceItem item = InvoiceItem::fromMap(row);
        const LineFigures line = LineFigures::of(item);
        DayTaxRow &sums = rateRow(f.gst, item.gstPercentage);
        sums.taxable += line.taxable;
        sums.cgst += line.cgst;
        sums.sgst += line.sgst;
        sums.igst += line.igst;
    }
    // A note's line holds its sums but not its rate, which comes from the bill's line it returns.
    for (const Row &row : db.query(
             QStringLiteral("SELECT ii.gst_percentage, ci.taxable, ci.cgst, ci.sgst, ci.igst FROM credit_note_items ci "
                            "JOIN credit_notes c ON c.id = ci.credit_note_id JOIN invoice_items ii ON ii.id = "
                            "ci.invoice_item_id WHERE c.day_id = ? ORDER BY ci.id"),
             {dayId})) {
        // A null rate counts as 0. A rate that is only returned on this day still gets a row, with
        // its sums below zero.
        DayTaxRow &sums = rateRow(
            f.gst, row.isNull(QStringLiteral("gst_percentage")) ? 0.0 : row.real(QStringLiteral("gst_percentage")));
        sums.taxable -= NumberFormat::toPaisa(row.real(QStringLiteral("taxable")));
        sums.cgst -= NumberFormat::toPaisa(row.real(QStringLiteral("cgst")));
        sums.sgst -= NumberFormat::toPaisa(row.real(QStringLiteral("sgst")));
        sums.igst -= NumberFormat::toPaisa(row.real(QStringLiteral("igst")));
    }
    return f;
}

DayFigures close(Database &db, const QString &counter, qint64 counted, const std::map<int, int> &count,
                 const QDateTime &at)
{
    // A count by denomination overrides the typed total: {500:3} closes the day with 150000 paise
    // whatever counted was.
    if (!count.empty())
        counted = countValue(count);
    if (counted < 0)
        throw AppError(tr("The cash counted cannot be below ₹0.00."));
    SqlTransaction transaction(db, SqlTransaction::Mode::Immediate);
    const std::optional<Day> day = openDay(db, counter);
    if (!day)
        noDayOpen();
    db.execute(QStringLiteral("UPDATE days SET closed_at = ?, counted = ?, denominations = ? WHERE id = ? AND "
                              "closed_at IS NULL"),
               {DateTimeText::format(at), rupees(counted), countText(count), day->id});
    // Read after the update and before the commit, so the figures carry the closing time and the
    // count, and difference() has a value.
    DayFigures closed = figures(db, day->id);
    transaction.commit();
    return closed;
}

// Days closed at the same moment come highest id first, so the order does not change from call to
// call.
std::vector<Day> closedDays(Database &db, int limit)
{
    std::vector<Day> days;
    for (const Row &row : db.query(
             QStringLiteral("SELECT * FROM days WHERE closed_at IS NOT NULL ORDER BY closed_at DESC, id DESC LIMIT ?"),
             {qint64(limit)}))
        days.push_back(dayOf(row));
    return days;
}

} // namespace DayBook
