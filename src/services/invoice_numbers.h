#pragma once

#include <QString>

class Preferences;

// How this counter numbers its invoices: in a yearly series with the shop's prefix
// ("QM/26-27/000001"), or, with no prefix kept, by the sale's millisecond ("INV-…") as before.
// Counters with the same prefix share one series: each sale takes the next number in its own
// transaction, on the file or on the shop server.
namespace InvoiceNumbers {

// The prefix a new shop starts with.
inline const QString kUsualPrefix = QStringLiteral("QM");

// The kept prefix; empty without preferences or with none kept.
QString prefix(const Preferences *preferences);
// Whether this counter's numbering was chosen: a new shop starts on the usual series, and a
// shop with invoices from before the series is asked once.
bool decided(const Preferences *preferences);
// Keeps a prefix (checked by InvoiceSeries::problem first); an empty one goes back to the
// millisecond numbers.
void keep(Preferences *preferences, const QString &prefix);

} // namespace InvoiceNumbers
