#pragma once

#include "core/utils/shop_details.h"
#include "shop/till/day_book.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

// A counter's X report (the running figures of an open day, printed at any time) and Z report
// (the day's close): the same lines on screen and on paper, each figure a sum of the paise the
// bills, credit notes and cash movements hold.
// A paper of labelled figures, one under another, under the shop's name: the day's reports,
// receipts and statements.
namespace LinePaper {

struct Line
{
    enum class Kind { Heading, Row, Total };
    Kind kind = Kind::Row;
    QString label;
    QString value;
};

// The paper on a reprint layout ("Thermal", "Thermal58", "A5", or A4): the shop's name, address
// and GSTIN, the title, the lines (each figure kept whole, its label wrapped beside it), the
// footer, and `pageName` with the page's number at the foot of each page.
QByteArray document(const QString &layoutKey, const ShopDetails &shop, const QString &title,
                    const std::vector<Line> &lines, const QString &footer, const QString &pageName);

} // namespace LinePaper

namespace DayReport {

using Line = LinePaper::Line;

// "X Report" while the day is open, "Z Report" once it is closed.
QString title(const DayFigures &figures);
// "Shortage ₹50.00", "Excess ₹20.00", or "None".
QString differenceText(qint64 difference);
// "18 Dec 2026, 9:05 PM".
QString timeText(const QDateTime &at);

// The report's lines, top to bottom: the counter and its times, the float, the sales and the
// refunds by mode, the cash in and out, the cash expected and counted with the difference and
// the count by denomination, GST by rate, and the day's bills and credit notes. An open day
// shows `now` as the time it was printed.
std::vector<Line> lines(const DayFigures &figures, const QDateTime &now);

// The report's PDF on a reprint layout ("Thermal", "Thermal58", "A5", or A4), under the shop's
// name and address.
QByteArray document(const QString &layoutKey, const DayFigures &figures, const ShopDetails &shop, const QDateTime &now);

} // namespace DayReport
