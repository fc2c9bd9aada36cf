#include "shop/billing/invoice_series.h"

#include <QRegularExpression>

#include "core/database/database.h"
#include "core/errors/app_error.h"

#include <QObject>

QString InvoiceSeries::financialYear(const QDate &date)
{
    const int first = date.month() >= 4 ? date.year() : date.year() - 1;
    const auto twoDigits = [](int year) { return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')); };
    return twoDigits(first) + QLatin1Char('-') + twoDigits(first + 1);
}

QString InvoiceSeries::stem(const QString &prefix, const QDate &date)
{
    return normalised(prefix) + QLatin1Char('/') + financialYear(date) + QLatin1Char('/');
}

bool InvoiceSeries::looksLikeNumber(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(?:[A-Z]{1,3}/\\d\\d-\\d\\d/\\d{1,9}|INV-\\d{1,19})$"));
    return form.match(typedNumber(text)).hasMatch();
}

QString InvoiceSeries::typedNumber(const QString &text)
{
    return text.trimmed().toUpper();
}

QString InvoiceSeries::normalised(const QString &prefix)
{
    return prefix.trimmed().toUpper();
}

QString InvoiceSeries::problem(const QString &prefix)
{
    const QString kept = normalised(prefix);
    bool letters = !kept.isEmpty() && kept.size() <= kLongestPrefix;
    for (const QChar c : kept)
        letters = letters && c >= QLatin1Char('A') && c <= QLatin1Char('Z');
    return letters ? QString()
                   : QObject::tr("An invoice prefix is 1 to 3 letters from A to Z (\"%1\" is not): the numbers then "
                                 "read QM/26-27/000001.")
                         .arg(prefix.trimmed());
}

QString InvoiceSeries::next(Database &db, const QString &stem, Kind kind)
{
    // The numbers of a year have the same width, so the highest is the last one given.
    // Counters numbering in one series take turns from here to their commit; without the turn,
    // two would read the same highest number and one would meet the other at the unique index.
    db.holdLock((kind == Kind::Invoices          ? QStringLiteral("invoices ")
                     : kind == Kind::CreditNotes ? QStringLiteral("credit notes ")
                                                 : QStringLiteral("receipts "))
                + stem);
    const QString lowest = stem + QString(kDigits, QLatin1Char('0'));
    const QString highest = stem + QString(kDigits, QLatin1Char('9'));
    const std::vector<Row> rows =
        db.query(kind == Kind::Invoices
                     ? QStringLiteral("SELECT MAX(invoice_number) AS last FROM invoices WHERE invoice_number >= ? AND "
                                      "invoice_number <= ?")
                     : kind == Kind::CreditNotes
                     ? QStringLiteral("SELECT MAX(note_number) AS last FROM credit_notes WHERE note_number >= ? AND "
                                      "note_number <= ?")
                     : QStringLiteral("SELECT MAX(receipt_number) AS last FROM receipts WHERE receipt_number >= ? AND "
                                      "receipt_number <= ?"),
                 {lowest, highest});
    qint64 last = 0;
    if (!rows.empty() && !rows.front().isNull(QStringLiteral("last")))
        last = rows.front().text(QStringLiteral("last")).mid(stem.size()).toLongLong();
    if (last + 1 > highest.mid(stem.size()).toLongLong())
        throw AppError(QObject::tr("The invoice series %1 has used all its numbers for this year: give the invoices "
                                   "another prefix in Settings.")
                           .arg(stem));
    return stem + QStringLiteral("%1").arg(last + 1, kDigits, 10, QLatin1Char('0'));
}
