#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <vector>

class Database;

// A part of a bill's payment: an amount in one mode, in paise. For cash, what the customer
// handed over may be kept too: the change is the difference, and only the amount is taken.
struct Payment
{
    QString mode;
    qint64 amount = 0;
    std::optional<qint64> tendered; // cash handed over, at least the amount; none: not typed

    qint64 change() const { return tendered ? *tendered - amount : 0; }
    bool operator==(const Payment &other) const = default;
};

namespace Payments {

// The payment modes a bill may be paid in, in the order the counter offers them.
inline const QString kCash = QStringLiteral("Cash");
inline const QString kUpi = QStringLiteral("UPI");
inline const QString kCard = QStringLiteral("Card");
// Owed by a customer in the customer book, paid later against their balance.
inline const QString kCredit = QStringLiteral("Credit");
// The mode stored on a bill paid in parts of more than one mode.
inline const QString kSplit = QStringLiteral("Split");
const QStringList &modes();

// The change a bill's payment gives back: the cash parts' tendered less their amounts.
qint64 change(const QList<Payment> &parts);
// The parts' amounts together.
qint64 paid(const QList<Payment> &parts);

// What is wrong with paying a bill of `grand` paise in these parts, in words a cashier reads;
// empty when nothing is. Each part is a known mode with an amount above zero, cash handed over
// is at least its part, and the parts come to the bill exactly.
QString problem(const QList<Payment> &parts, qint64 grand);

// The mode a bill paid in these parts is stored under: the one mode of them all, or kSplit.
QString modeOf(const QList<Payment> &parts);

// The bill's parts as stored, in the order they were paid; a bill stored without any (made
// before parts were kept, or by an older counter) reads as one part of its whole total in its
// mode. Runs on the database thread.
QList<Payment> ofInvoice(Database &db, qint64 invoiceId, const QString &mode, double total);

// The parts written with a bill, in the same transaction.
void record(Database &db, qint64 invoiceId, const QList<Payment> &parts);

// An amount of money as a cashier types it ("1,500", "₹700.50"), in paise. Nothing for blank
// text (why left empty) or for what is not an amount: a negative figure, a fraction of a paisa,
// text that is not a number (why says which).
std::optional<qint64> readAmount(const QString &typed, QString *why = nullptr);

// "Cash ₹700.00 + UPI ₹300.00": the parts as the bill and its details list them.
QString describe(const QList<Payment> &parts);

} // namespace Payments
