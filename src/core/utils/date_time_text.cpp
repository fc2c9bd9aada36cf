#include "core/utils/date_time_text.h"

#include <QRegularExpression>

namespace DateTimeText {

QString format(const QDateTime &local)
{
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QDateTime parse(const QString &text)
{
    QString trimmed = text.trimmed();
    // Microseconds: keep the milliseconds, which is all QDateTime holds.
    static const QRegularExpression micro(QStringLiteral("^(.{19}\\.\\d{3})\\d+$"));
    if (const auto match = micro.match(trimmed); match.hasMatch())
        trimmed = match.captured(1);
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(trimmed, Qt::ISODate);
    return parsed;
}

} // namespace DateTimeText
