#pragma once

#include <QDate>
#include <QString>

class Database;

// A yearly series of invoice numbers, as a tax invoice's serial number must be: consecutive,
// unique within the financial year (1 April to 31 March), at most 16 characters of letters,
// digits and "/". "QM/26-27/000001" is the shop's prefix, the year and the number in it.
namespace InvoiceSeries {

constexpr int kDigits = 6;
constexpr int kLongestPrefix = 3;

// "26-27" for any date from 1 April 2026 to 31 March 2027.
QString financialYear(const QDate &date);
// "QM/26-27/": what every number of the prefix's series in the date's year begins with.
QString stem(const QString &prefix, const QDate &date);
// The prefix as kept: trimmed, in capitals.
QString normalised(const QString &prefix);
// What is wrong with a prefix (not 1 to 3 letters from A to Z), said for the owner; empty when
// nothing is.
QString problem(const QString &prefix);
// Whether typed or scanned text has the form of an invoice's number: a series' ("QM/26-27/000004",
// any case) or an older one's ("INV-1700000000001").
bool looksLikeNumber(const QString &text);
// The number as the invoices hold it: trimmed, in capitals.
QString typedNumber(const QString &text);
// The number after the highest one recorded with the stem ("QM/26-27/000001" for the first),
// read in the sale's own transaction so that no number is skipped or taken twice. Throws
// AppError when the year's series is full.
// Which numbers a series counts: the invoices', the credit notes' or the receipts'.
enum class Kind { Invoices, CreditNotes, Receipts };
QString next(Database &db, const QString &stem, Kind kind = Kind::Invoices);

} // namespace InvoiceSeries
