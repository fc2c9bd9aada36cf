#pragma once

#include <QDateTime>
#include <QString>

// Date-times as the database stores them: local ISO-8601 without a zone,
// "yyyy-MM-ddTHH:mm:ss.zzz" (microseconds would follow, but QDateTime keeps milliseconds).
namespace DateTimeText {

QString format(const QDateTime &local);

// Reads the stored form (23 or 26 characters, or any ISO-8601 date-time); invalid on failure.
QDateTime parse(const QString &text);

} // namespace DateTimeText
