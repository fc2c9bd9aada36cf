#pragma once

#include "shop/billing/buyer.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class Database;

// A customer in the book with what the ledger says of them: the credit they are given, what they
// owe now, when they last bought and last paid.
struct CustomerAccount
{
    Customer customer;
    std::optional<qint64> creditLimit; // paise; none: no limit
    qint64 openingBalance = 0; // paise owed when the book began here
    qint64 balance = 0; // paise due now; below zero: paid in advance
    std::optional<QDateTime> lastPurchase;
    std::optional<QDateTime> lastPayment;
    std::optional<QDateTime> dueSince; // the oldest bill not yet paid for, while a balance is due

    // Whether `more` paise on credit would take the balance over the limit.
    bool overLimitWith(qint64 more) const { return creditLimit && balance + more > *creditLimit; }
};

// A customer as the owner types them into the book.
struct CustomerEntry
{
    qint64 id = 0; // 0: a new customer
    QString name, phone, address, gstin, state;
    std::optional<qint64> creditLimit;
    qint64 openingBalance = 0;
};

// A payment received from a customer against what they owe.
struct Receipt
{
    qint64 id = 0;
    QString number; // "RC/26-27/000001"
    qint64 customerId = 0;
    QString customerName, customerPhone;
    QString mode; // Cash, UPI or Card
    qint64 amount = 0; // paise
    QString note;
    QDateTime createdAt;
    qint64 balanceBefore = 0, balanceAfter = 0; // paise
};

// One line of a customer's statement: what raised the balance (a bill's credit part) or lowered
// it (a credit note put against it, a payment), and the balance after it.
struct LedgerEntry
{
    enum class Kind { Opening, Bill, Return, Payment };
    Kind kind = Kind::Bill;
    QDateTime at;
    QString number;
    QString details;
    qint64 debit = 0, credit = 0; // paise
    qint64 balance = 0;
};

struct Statement
{
    CustomerAccount account;
    QDate from, to;
    qint64 opening = 0, closing = 0; // paise
    std::vector<LedgerEntry> entries;
};

// The customer book and its ledger, on the database thread. A balance is never stored: it is
// the opening balance, the credit parts of the customer's bills, less the credit notes put
// against the balance and the payments received, so two counters writing at once leave it exact.
namespace CustomerBook {

// The receipts' series: "RC/26-27/".
QString receiptStem(const QDate &date);

// Every customer with their balance, by name.
std::vector<CustomerAccount> accounts(Database &db);
std::optional<CustomerAccount> account(Database &db, qint64 customerId);

// What is wrong with the entry, said for the owner; empty when nothing is.
QString problem(const CustomerEntry &entry);
// Adds or changes a customer; returns their id. Throws AppError saying why: the entry's problem,
// or another customer with the same phone.
qint64 save(Database &db, const CustomerEntry &entry, const QDateTime &at);

// Records a payment of `amount` paise from the customer in `mode`, numbered in the receipts'
// series, in the counter's open day. Throws AppError saying why: an unknown customer or mode,
// nothing to receive, or more than is due.
Receipt receive(Database &db, qint64 customerId, const QString &mode, qint64 amount, const QString &note,
                const QString &counter, const QDateTime &at);

// The customer's statement from `from` to `to`, both days included.
Statement statement(Database &db, qint64 customerId, const QDate &from, const QDate &to);

// What the customer owed just before the bill with this number, when it is on credit to them;
// none when it is not.
std::optional<qint64> balanceBeforeBill(Database &db, qint64 customerId, const QString &invoiceNumber);

// Every customer who owes, the longest owing first.
std::vector<CustomerAccount> dues(Database &db);

} // namespace CustomerBook
