#include "shop/customers/customer_book.h"

#include "core/database/database.h"
#include "core/database/sql_transaction.h"
#include "core/errors/app_error.h"
#include "core/utils/date_time_text.h"
#include "core/utils/gstin.h"
#include "core/utils/number_format.h"
#include "shop/billing/invoice_series.h"
#include "shop/billing/payment.h"
#include "shop/till/day_book.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr int kNumberTries = 100;

QString tr(const char *text)
{
    return QCoreApplication::translate("CustomerBook", text);
}

double rupees(qint64 paise)
{
    return double(paise) / 100;
}

qint64 paiseOf(const Row &row, const QString &column)
{
    return row.isNull(column) ? 0 : qint64(std::llround(row.real(column)));
}

std::optional<QDateTime> timeOf(const Row &row, const QString &column)
{
    if (row.isNull(column))
        return std::nullopt;
    return DateTimeText::parse(row.text(column));
}

CustomerAccount accountOf(const Row &row)
{
    CustomerAccount account;
    account.customer = Customer{row.integer(QStringLiteral("id")),   row.textOr(QStringLiteral("name")),
                                row.textOr(QStringLiteral("phone")), row.textOr(QStringLiteral("address")),
                                row.textOr(QStringLiteral("gstin")), row.textOr(QStringLiteral("state"))};
    if (!row.isNull(QStringLiteral("credit_limit")))
        account.creditLimit = NumberFormat::toPaisa(row.real(QStringLiteral("credit_limit")));
    account.openingBalance = NumberFormat::toPaisa(row.realOr(QStringLiteral("opening_balance"), 0));
    return account;
}

// Sums by customer, in paise, with the latest time where the query gives one.
struct Sums
{
    std::map<qint64, qint64> paise;
    std::map<qint64, QDateTime> latest;
};

Sums sumsOf(Database &db, const QString &sql, const std::vector<SqlValue> &arguments = {})
{
    Sums sums;
    for (const Row &row : db.query(sql, arguments)) {
        const qint64 customer = row.integer(QStringLiteral("customer"));
        if (row.contains(QStringLiteral("paise")))
            sums.paise[customer] = paiseOf(row, QStringLiteral("paise"));
        if (const auto at = timeOf(row, QStringLiteral("latest")))
            sums.latest[customer] = *at;
    }
    return sums;
}

// The ledger's sums for every customer (no argument) or for one.
void fillBalances(Database &db, std::vector<CustomerAccount> &accounts, std::optional<qint64> only)
{
    const QString one = only ? QStringLiteral(" AND i.customer_id = ?") : QString();
    const std::vector<SqlValue> arguments = only ? std::vector<SqlValue>{*only} : std::vector<SqlValue>{};
    const Sums credit = sumsOf(db,
                               QStringLiteral("SELECT i.customer_id AS customer, SUM(ROUND(p.amount * 100)) AS paise "
                                              "FROM payments p JOIN invoices i ON i.id = p.invoice_id WHERE p.mode = "
                                              "'Credit' AND i.customer_id IS NOT NULL%1 GROUP BY i.customer_id")
                                   .arg(one),
                               arguments);
    const Sums returned = sumsOf(
        db,
        QStringLiteral("SELECT i.customer_id AS customer, SUM(ROUND(n.total * 100)) AS paise FROM credit_notes n "
                       "JOIN invoices i ON i.id = n.invoice_id WHERE n.refund_mode = 'Credit' AND i.customer_id IS "
                       "NOT NULL%1 GROUP BY i.customer_id")
            .arg(one),
        arguments);
    const Sums bought = sumsOf(db,
                               QStringLiteral("SELECT i.customer_id AS customer, MAX(i.created_at) AS latest FROM "
                                              "invoices i WHERE i.customer_id IS NOT NULL%1 GROUP BY i.customer_id")
                                   .arg(one),
                               arguments);
    const Sums paid = sumsOf(db,
                             QStringLiteral("SELECT customer_id AS customer, SUM(ROUND(amount * 100)) AS paise, "
                                            "MAX(created_at) AS latest FROM receipts%1 GROUP BY customer_id")
                                 .arg(only ? QStringLiteral(" WHERE customer_id = ?") : QString()),
                             arguments);
    const auto of = [](const Sums &sums, qint64 id) {
        const auto found = sums.paise.find(id);
        return found == sums.paise.end() ? 0 : found->second;
    };
    for (CustomerAccount &account : accounts) {
        const qint64 id = account.customer.id;
        account.balance = account.openingBalance + of(credit, id) - of(returned, id) - of(paid, id);
        if (const auto found = bought.latest.find(id); found != bought.latest.end())
            account.lastPurchase = found->second;
        if (const auto found = paid.latest.find(id); found != paid.latest.end())
            account.lastPayment = found->second;
    }
}

// Every entry of the customer's ledger, oldest first, with its running balance.
std::vector<LedgerEntry> ledger(Database &db, const CustomerAccount &account, const QDateTime &joined)
{
    std::vector<LedgerEntry> entries;
    if (account.openingBalance != 0)
        entries.push_back({LedgerEntry::Kind::Opening, joined, QString(), tr("Balance brought forward"),
                           std::max<qint64>(account.openingBalance, 0), std::max<qint64>(-account.openingBalance, 0),
                           0});
    const qint64 id = account.customer.id;
    for (const Row &row :
         db.query(QStringLiteral("SELECT i.invoice_number, i.created_at, i.total, SUM(ROUND(p.amount * 100)) AS paise "
                                 "FROM invoices i JOIN payments p ON p.invoice_id = i.id AND p.mode = 'Credit' WHERE "
                                 "i.customer_id = ? GROUP BY i.id, i.invoice_number, i.created_at, i.total"),
                  {id})) {
        const qint64 bill = NumberFormat::toPaisa(row.real(QStringLiteral("total")));
        const qint64 owed = paiseOf(row, QStringLiteral("paise"));
        entries.push_back({LedgerEntry::Kind::Bill, DateTimeText::parse(row.text(QStringLiteral("created_at"))),
                           row.text(QStringLiteral("invoice_number")),
                           owed == bill
                               ? tr("Bill on credit")
                               : tr("Bill of %1, %2 on credit")
                                     .arg(NumberFormat::rupeesFromPaisa(bill), NumberFormat::rupeesFromPaisa(owed)),
                           owed, 0, 0});
    }
    for (const Row &row : db.query(QStringLiteral("SELECT n.note_number, n.created_at, n.total, i.invoice_number FROM "
                                                  "credit_notes n JOIN invoices i ON i.id = n.invoice_id WHERE "
                                                  "i.customer_id = ? AND n.refund_mode = 'Credit'"),
                                   {id}))
        entries.push_back({LedgerEntry::Kind::Return, DateTimeText::parse(row.text(QStringLiteral("created_at"))),
                           row.text(QStringLiteral("note_number")),
                           tr("Goods returned from %1").arg(row.text(QStringLiteral("invoice_number"))), 0,
                           NumberFormat::toPaisa(row.real(QStringLiteral("total"))), 0});
    for (const Row &row :
         db.query(QStringLiteral(
                      "SELECT receipt_number, created_at, mode, amount, note FROM receipts WHERE customer_id = ?"),
                  {id})) {
        const QString note = row.textOr(QStringLiteral("note"));
        const QString mode = row.text(QStringLiteral("mode"));
        entries.push_back(
            {LedgerEntry::Kind::Payment, DateTimeText::parse(row.text(QStringLiteral("created_at"))),
             row.text(QStringLiteral("receipt_number")),
             note.isEmpty() ? tr("Payment received, %1").arg(mode) : tr("Payment received, %1: %2").arg(mode, note), 0,
             NumberFormat::toPaisa(row.real(QStringLiteral("amount"))), 0});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const LedgerEntry &a, const LedgerEntry &b) {
        if (a.at != b.at)
            return a.at < b.at;
        return int(a.kind) < int(b.kind);
    });
    qint64 balance = 0;
    for (LedgerEntry &entry : entries) {
        balance += entry.debit - entry.credit;
        entry.balance = balance;
    }
    return entries;
}

QDateTime joinedOf(Database &db, qint64 customerId)
{
    const std::vector<Row> rows =
        db.query(QStringLiteral("SELECT created_at FROM customers WHERE id = ?"), {customerId});
    return rows.empty() ? QDateTime() : DateTimeText::parse(rows.front().text(QStringLiteral("created_at")));
}

// The oldest debit the credits have not covered, taken oldest first.
std::optional<QDateTime> dueSinceOf(const std::vector<LedgerEntry> &entries)
{
    qint64 credits = 0;
    for (const LedgerEntry &entry : entries)
        credits += entry.credit;
    for (const LedgerEntry &entry : entries) {
        if (entry.debit == 0)
            continue;
        if (credits < entry.debit)
            return entry.at;
        credits -= entry.debit;
    }
    return std::nullopt;
}

Receipt insertReceipt(Database &db, qint64 customerId, const QString &mode, qint64 amount, const QString &note,
                      const QString &counter, const QDateTime &at)
{
    SqlTransaction transaction(db, SqlTransaction::Mode::Immediate);
    // The counter's day, then the customer, then the receipt: the tables in the order a restore
    // locks them.
    const SqlValue day = counter.isEmpty() ? SqlValue() : SqlValue(DayBook::attach(db, counter, at));
    const std::optional<CustomerAccount> account = CustomerBook::account(db, customerId);
    if (!account)
        throw AppError(tr("That customer is not in the customer book."));
    if (amount > account->balance)
        throw AppError(account->balance <= 0 ? tr("%1 owes nothing: no payment is due.").arg(account->customer.name)
                                             : tr("%1 is more than %2 owes (%3).")
                                                   .arg(NumberFormat::rupeesFromPaisa(amount), account->customer.name,
                                                        NumberFormat::rupeesFromPaisa(account->balance)));
    Receipt receipt;
    receipt.number = InvoiceSeries::next(db, CustomerBook::receiptStem(at.date()), InvoiceSeries::Kind::Receipts);
    receipt.customerId = customerId;
    receipt.customerName = account->customer.name;
    receipt.customerPhone = account->customer.phone;
    receipt.mode = mode;
    receipt.amount = amount;
    receipt.note = note.trimmed();
    receipt.createdAt = at;
    receipt.balanceBefore = account->balance;
    receipt.balanceAfter = account->balance - amount;
    receipt.id = db.insert(QStringLiteral("receipts"),
                           Row{{QStringLiteral("receipt_number"), receipt.number},
                               {QStringLiteral("customer_id"), customerId},
                               {QStringLiteral("mode"), mode},
                               {QStringLiteral("amount"), rupees(amount)},
                               {QStringLiteral("note"), receipt.note.isEmpty() ? SqlValue() : SqlValue(receipt.note)},
                               {QStringLiteral("created_at"), DateTimeText::format(at)},
                               {QStringLiteral("day_id"), day}});
    transaction.commit();
    return receipt;
}

} // namespace

namespace CustomerBook {

QString receiptStem(const QDate &date)
{
    return InvoiceSeries::stem(QStringLiteral("RC"), date);
}

std::vector<CustomerAccount> accounts(Database &db)
{
    std::vector<CustomerAccount> all;
    for (const Row &row : db.query(QStringLiteral("SELECT * FROM customers ORDER BY name, id")))
        all.push_back(accountOf(row));
    fillBalances(db, all, std::nullopt);
    return all;
}

std::optional<CustomerAccount> account(Database &db, qint64 customerId)
{
    const std::vector<Row> rows = db.query(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {customerId});
    if (rows.empty())
        return std::nullopt;
    std::vector<CustomerAccount> one{accountOf(rows.front())};
    fillBalances(db, one, customerId);
    return one.front();
}

QString problem(const CustomerEntry &entry)
{
    if (entry.name.trimmed().isEmpty())
        return tr("Type the customer's name.");
    const QString phone = entry.phone.trimmed();
    if (phone.isEmpty())
        return tr("Type the customer's phone number: the counter finds them by it.");
    for (const QChar c : phone)
        if (!c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char(' ') && c != QLatin1Char('-'))
            return tr("\"%1\" is not a phone number: digits only, with + - or spaces.").arg(phone);
    if (!entry.gstin.trimmed().isEmpty()) {
        const QString why = Gstin::problem(entry.gstin.trimmed().toUpper());
        if (!why.isEmpty())
            return why;
    }
    if (entry.creditLimit && *entry.creditLimit < 0)
        return tr("A credit limit cannot be below ₹0.00: leave it empty for no limit.");
    return QString();
}

qint64 save(Database &db, const CustomerEntry &entry, const QDateTime &at)
{
    const QString why = problem(entry);
    if (!why.isEmpty())
        throw AppError(why);
    const QString phone = entry.phone.trimmed();
    const QString gstin = entry.gstin.trimmed().toUpper();
    SqlTransaction transaction(db, SqlTransaction::Mode::Immediate);
    const std::vector<Row> same = db.query(
        QStringLiteral("SELECT id, name FROM customers WHERE phone = ? AND id <> ? LIMIT 1"), {phone, entry.id});
    if (!same.empty())
        throw AppError(tr("The phone %1 is already %2's in the customer book.")
                           .arg(phone, same.front().text(QStringLiteral("name"))));
    const SqlValue optional[] = {
        entry.address.trimmed().isEmpty() ? SqlValue() : SqlValue(entry.address.trimmed()),
        gstin.isEmpty() ? SqlValue() : SqlValue(gstin),
        entry.state.trimmed().isEmpty() ? SqlValue() : SqlValue(entry.state.trimmed()),
        entry.creditLimit ? SqlValue(rupees(*entry.creditLimit)) : SqlValue(),
    };
    qint64 id = entry.id;
    if (id != 0) {
        if (db.execute(QStringLiteral("UPDATE customers SET name = ?, phone = ?, address = ?, gstin = ?, state = ?, "
                                      "credit_limit = ?, opening_balance = ? WHERE id = ?"),
                       {entry.name.trimmed(), phone, optional[0], optional[1], optional[2], optional[3],
                        rupees(entry.openingBalance), id})
            == 0)
            throw AppError(tr("That customer is no longer in the customer book."));
    } else {
        id = db.insert(QStringLiteral("customers"),
                       Row{{QStringLiteral("name"), entry.name.trimmed()},
                           {QStringLiteral("phone"), phone},
                           {QStringLiteral("address"), optional[0]},
                           {QStringLiteral("gstin"), optional[1]},
                           {QStringLiteral("state"), optional[2]},
                           {QStringLiteral("credit_limit"), optional[3]},
                           {QStringLiteral("opening_balance"), rupees(entry.openingBalance)},
                           {QStringLiteral("created_at"), DateTimeText::format(at)}});
    }
    transaction.commit();
    return id;
}

Receipt receive(Database &db, qint64 customerId, const QString &mode, qint64 amount, const QString &note,
                const QString &counter, const QDateTime &at)
{
    if (mode != Payments::kCash && mode != Payments::kUpi && mode != Payments::kCard)
        throw AppError(tr("\"%1\" is not a way to pay: receive it in Cash, UPI or Card.").arg(mode));
    if (amount <= 0)
        throw AppError(tr("Type the amount received: it must be above ₹0.00."));
    for (int attempt = 1;; ++attempt) {
        try {
            return insertReceipt(db, customerId, mode, amount, note, counter, at);
        } catch (const DatabaseError &e) {
            // Another counter took the receipt's number first: the next one is read again.
            if (e.kind() != DatabaseError::Kind::UniqueTaken || attempt == kNumberTries)
                throw;
        }
    }
}

Statement statement(Database &db, qint64 customerId, const QDate &from, const QDate &to)
{
    Statement s;
    const std::optional<CustomerAccount> found = account(db, customerId);
    if (!found)
        throw AppError(tr("That customer is not in the customer book."));
    s.account = *found;
    s.from = from;
    s.to = to;
    for (const LedgerEntry &entry : ledger(db, s.account, joinedOf(db, customerId))) {
        const QDate day = entry.at.date();
        if (day < from)
            s.opening = entry.balance;
        else if (day <= to)
            s.entries.push_back(entry);
    }
    s.closing = s.entries.empty() ? s.opening : s.entries.back().balance;
    return s;
}

std::optional<qint64> balanceBeforeBill(Database &db, qint64 customerId, const QString &invoiceNumber)
{
    const std::optional<CustomerAccount> found = account(db, customerId);
    if (!found)
        return std::nullopt;
    for (const LedgerEntry &entry : ledger(db, *found, joinedOf(db, customerId)))
        if (entry.kind == LedgerEntry::Kind::Bill && entry.number == invoiceNumber)
            return entry.balance - entry.debit;
    return std::nullopt;
}

std::vector<CustomerAccount> dues(Database &db)
{
    std::vector<CustomerAccount> owing;
    for (CustomerAccount &account : accounts(db)) {
        if (account.balance <= 0)
            continue;
        account.dueSince = dueSinceOf(ledger(db, account, joinedOf(db, account.customer.id)));
        owing.push_back(account);
    }
    std::stable_sort(owing.begin(), owing.end(), [](const CustomerAccount &a, const CustomerAccount &b) {
        return a.dueSince.value_or(QDateTime()) < b.dueSince.value_or(QDateTime());
    });
    return owing;
}

} // namespace CustomerBook
