#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class Database;

// Cash put into the drawer (an amount above zero) or taken out of it (below zero), with why.
struct CashMovement
{
    QDateTime at;
    qint64 amount = 0; // paise
    QString reason;
};

// One counter's day, from its opening float to the cash counted at its close. Every bill and
// credit note the counter makes while the day is open belongs to it; a closed day never changes.
struct Day
{
    qint64 id = 0;
    QString counter;
    QDateTime openedAt;
    qint64 openingFloat = 0; // paise
    std::optional<QDateTime> closedAt;
    std::optional<qint64> counted; // paise, set at the close
    QString denominations; // as counted: "500:3,100:2"; empty when one total was typed

    bool closed() const { return closedAt.has_value(); }
};

// A GST rate's sums over a day: the sales' lines less the returns' lines, each line rounded to
// the paisa as its own bill or credit note printed it.
struct DayTaxRow
{
    double rate = 0;
    qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0;
};

// What a day's X or Z report prints: the float, the money taken and given back in each mode,
// the cash put in and taken out, the cash that should be in the drawer and, once counted, what
// was, with GST by rate and the numbers of the day's first and last bills and credit notes.
struct DayFigures
{
    Day day;
    std::map<QString, qint64> sales; // by mode, a split bill's parts in their modes
    std::map<QString, qint64> refunds; // by mode
    std::map<QString, qint64> received; // payments from customers against their balance, by mode
    std::vector<CashMovement> movements;
    std::vector<DayTaxRow> gst;
    QString firstInvoice, lastInvoice, firstCreditNote, lastCreditNote;
    int bills = 0;
    int creditNotes = 0;

    qint64 salesTotal() const;
    qint64 refundsTotal() const;
    qint64 receivedTotal() const;
    qint64 cashIn() const;
    qint64 cashOut() const; // above zero
    // The float, the cash taken (sales and payments received) less the cash given back, and the
    // cash put in less taken out. Credit sales are not in the drawer.
    qint64 expectedCash() const;
    // Counted less expected: below zero a shortage, above an excess; nothing until counted.
    std::optional<qint64> difference() const;
};

namespace DayBook {

// The notes and coins a drawer is counted in, in rupees, largest first.
const std::vector<int> &denominations();
// A count by denomination (rupees -> pieces) as stored, "500:3,100:2", and read back; a count
// that is not one of these, or a piece count below zero, reads as nothing.
QString countText(const std::map<int, int> &count);
std::optional<std::map<int, int>> readCount(const QString &text);
// The count's value in paise.
qint64 countValue(const std::map<int, int> &count);

// The counter's open day, or its last closed one, or none.
std::optional<Day> latest(Database &db, const QString &counter);

// Opens the counter's day with its opening float. Throws AppError when one is open already,
// or the float is below ₹0.00.
Day open(Database &db, const QString &counter, qint64 openingFloat, const QDateTime &at);

// Inside the caller's transaction (a sale's or a return's): the counter's open day, opened with
// no float when none is (the cashier was asked for the float before, where one was wanted).
qint64 attach(Database &db, const QString &counter, const QDateTime &at);

// Records cash put in (above zero) or taken out (below) of the counter's open day. Throws
// AppError saying why when no day is open, the amount is nothing, there is no reason, or more
// would be taken out than the drawer should hold.
void move(Database &db, const QString &counter, qint64 amount, const QString &reason, const QDateTime &at);

// The day's figures, as the X report prints them while it is open and the Z report once closed.
DayFigures figures(Database &db, qint64 dayId);

// Closes the counter's open day with the cash counted (by denomination, or one total when the
// count is empty) and returns its figures. Throws AppError when no day is open or the total is
// below ₹0.00.
DayFigures close(Database &db, const QString &counter, qint64 counted, const std::map<int, int> &count,
                 const QDateTime &at);

// Every counter's closed days, latest first: the Z reports kept for reprinting.
std::vector<Day> closedDays(Database &db, int limit = 500);

} // namespace DayBook
