/*
 * Draws the application's icons as vector shapes with QPainter, so one set of coordinates serves
 * any size, colour and screen density. The public functions build on each other: pixmap prepares a
 * transparent canvas, a scale and a pen, draw puts the shape on it, and icon, tile and iconField
 * wrap the result for buttons, coloured boxes and text fields. Shapes are laid out on a grid of 24
 * by 24 units with y growing downwards. The painter's pen and brush are the shared state: draw
 * relies on the pen from pixmap and changes both freely, which works because each pixmap has a
 * painter of its own.
 */
#include "ui/theme/app_icons.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

// Expects a painter already scaled to the 24-unit grid, with a round-capped pen in the icon's
// colour. The brush starts as the colour for a filled icon and as none for an outline; a case
// clears it before closed shapes or paths that must stay open. Changes to pen and brush are not
// undone, so later strokes in the same case inherit them. A value without a case draws nothing and
// leaves the pixmap transparent.
void draw(QPainter &p, AppIcon icon, bool filled, const QColor &color)
{
    const QBrush fill = filled ? QBrush(color) : QBrush(Qt::NoBrush);
    p.setBrush(fill);
    switch (icon) {
    // Two columns, x 3 to 11 and 13 to 21, with tall and short tiles swapped: the left splits at y
    // 13 to 15, the right at 9 to 11. The gaps stay 2 units wide.
    case AppIcon::Dashboard:
        p.drawRoundedRect(QRectF(3, 3, 8, 10), 1, 1);
        p.drawRoundedRect(QRectF(13, 3, 8, 6), 1, 1);
        p.drawRoundedRect(QRectF(3, 15, 8, 6), 1, 1);
        p.drawRoundedRect(QRectF(13, 11, 8, 10), 1, 1);
        break;
    case AppIcon::PointOfSale:
        p.drawRoundedRect(QRectF(5, 2.5, 14, 6), 1, 1);
        p.drawRoundedRect(QRectF(3, 10, 18, 11.5), 1.5, 1.5);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(12, 8.5), QPointF(12, 10));
        // On a filled body, keys in the icon's own colour would vanish, so they are drawn in
        // white. The points land at x 7.5, 12 and 16.5 in rows at y 13.5 and 17, and show as dots
        // because the pen has round caps.
        if (filled)
            p.setPen(QPen(Qt::white, 1.4));
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawPoint(QPointF(7.5 + col * 4.5, 13.5 + row * 3.5));
        break;
    case AppIcon::Receipt: {
        QPainterPath path;
        path.moveTo(5, 2.5);
        path.lineTo(19, 2.5);
        path.lineTo(19, 21.5);
        // Runs the torn lower edge from right to left in four teeth, each 3.5 wide. The first goes
        // through (17.25, 20) to (15.5, 21.5) and the last through (6.75, 20) to (5, 21.5), which
        // covers the paper's 14 units exactly.
        for (int i = 0; i < 4; ++i) {
            path.lineTo(17.25 - i * 3.5, 20);
            path.lineTo(15.5 - i * 3.5, 21.5);
        }
        path.lineTo(5, 21.5);
        path.closeSubpath();
        p.drawPath(path);
        p.setBrush(Qt::NoBrush);
        if (filled)
            p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(16, 8));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        p.drawLine(QPointF(8, 16), QPointF(13, 16));
        break;
    }
    case AppIcon::Inventory:
        p.drawRoundedRect(QRectF(3, 3, 18, 5), 1, 1);
        p.drawRoundedRect(QRectF(4.5, 8, 15, 13), 1, 1);
        p.setBrush(Qt::NoBrush);
        if (filled)
            p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 12), QPointF(14.5, 12));
        break;
    case AppIcon::Insights: {
        // drawPath fills with the current brush, so without clearing it a filled icon would get a
        // solid area under the trend line.
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(3, 18);
        path.lineTo(8.5, 12);
        path.lineTo(12.5, 15.5);
        path.lineTo(20, 7);
        p.drawPath(path);
        // The dots are solid in both forms; as rings of radius 1.6 under a pen 1.8 wide they would
        // close up anyway.
        p.setBrush(fill.style() == Qt::NoBrush ? QBrush(color) : fill);
        for (const QPointF pt : {QPointF(3, 18), QPointF(8.5, 12), QPointF(12.5, 15.5), QPointF(20, 7)})
            p.drawEllipse(pt, 1.6, 1.6);
        p.drawEllipse(QPointF(17, 3.5), 1, 1);
        break;
    }
    case AppIcon::Settings: {
        QPainterPath gear;
        const QPointF c(12, 12);
        // Sixteen corners, 22.5 degrees apart, alternate between radius 9.5 and 7.3, which gives
        // eight teeth. Corner 0 is at (21.5, 12) and corner 1 at about (18.7, 14.8).
        for (int i = 0; i < 16; ++i) {
            const double a = i * M_PI / 8;
            const double r = (i % 2 == 0) ? 9.5 : 7.3;
            const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r);
            if (i == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
        }
        gear.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(c, 3, 3);
        // The filled gear has its hole cut out of the path, so the background shows through it.
        // The outline form draws the hole as a circle of its own instead.
        p.drawPath(filled ? gear.subtracted(hole) : gear);
        if (!filled)
            p.drawEllipse(c, 3, 3);
        break;
    }
    case AppIcon::Storefront:
        p.drawRect(QRectF(4, 10.5, 16, 10));
        p.drawPolygon(QPolygonF({QPointF(3, 10.5), QPointF(5, 4), QPointF(19, 4), QPointF(21, 10.5)}));
        p.drawRect(QRectF(10, 14.5, 4, 6));
        break;
    case AppIcon::Search:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
        break;
    case AppIcon::Refresh: {
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. This arc
        // runs from 40 to 330 degrees and leaves a gap of 70 on the right, at whose upper end the
        // arrowhead sits. The head is solid in both forms.
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 40 * 16, 290 * 16);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({QPointF(20.5, 3.5), QPointF(20.5, 9.5), QPointF(14.5, 9.5)}));
        break;
    }
    case AppIcon::Add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case AppIcon::Edit:
        p.drawPolygon(
            QPolygonF({QPointF(4, 20), QPointF(5, 15.5), QPointF(15.5, 5), QPointF(19, 8.5), QPointF(8.5, 19)}));
        p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
        break;
    case AppIcon::Delete:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(9.5, 6), QPointF(10, 3.5));
        p.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
        p.drawLine(QPointF(14, 3.5), QPointF(14.5, 6));
        // The can narrows downwards, from 12 units at the lid to 10 at the base.
        p.drawPolygon(QPolygonF({QPointF(6, 6), QPointF(7, 20.5), QPointF(17, 20.5), QPointF(18, 6)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case AppIcon::Warning:
        p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(22, 20.5), QPointF(2, 20.5)}));
        // White keeps the exclamation mark visible on the filled triangle. The pen is set anew
        // with a round cap, which turns the single point below the line into a dot.
        if (filled)
            p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17.5));
        break;
    case AppIcon::Code:
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(8.5, 6.5), QPointF(3, 12), QPointF(8.5, 17.5)}));
        p.drawPolyline(QPolygonF({QPointF(15.5, 6.5), QPointF(21, 12), QPointF(15.5, 17.5)}));
        break;
    case AppIcon::Rupee:
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(6, 4), QPointF(18, 4));
        p.drawLine(QPointF(6, 8.5), QPointF(18, 8.5));
        // The right half of an ellipse, from its lowest point (7.5, 13) round to its top (7.5, 4).
        // It meets the upper bar, and the slanting leg starts where it ends at the bottom.
        p.drawArc(QRectF(2, 4, 11, 9), -90 * 16, 180 * 16);
        p.drawLine(QPointF(7.5, 13), QPointF(6, 13));
        p.drawLine(QPointF(7.5, 13), QPointF(16, 21));
        break;
    case AppIcon::Percent:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(7, 7), 2.5, 2.5);
        p.drawEllipse(QPointF(17, 17), 2.5, 2.5);
        p.drawLine(QPointF(18.5, 4.5), QPointF(5.5, 19.5));
        break;
    case AppIcon::Layers:
        p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(21, 9), QPointF(12, 15), QPointF(3, 9)}));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3, 13.5), QPointF(12, 19.5), QPointF(21, 13.5)}));
        break;
    case AppIcon::Pdf:
        p.drawPolygon(
            QPolygonF({QPointF(5, 2.5), QPointF(14.5, 2.5), QPointF(19, 7), QPointF(19, 21.5), QPointF(5, 21.5)}));
        p.drawPolyline(QPolygonF({QPointF(14.5, 2.5), QPointF(14.5, 7), QPointF(19, 7)}));
        // The font size passes through the painter's scale like the shapes do, so the letters grow
        // and shrink with the icon.
        p.setFont(QFont(QStringLiteral("Sans Serif"), 4, QFont::Bold));
        p.drawText(QRectF(5, 11, 14, 8), Qt::AlignCenter, QStringLiteral("PDF"));
        break;
    case AppIcon::Copies:
        // The front sheet is whole; the two behind it show just their left and lower edges, each
        // moved 2.5 units further left and down.
        p.drawRoundedRect(QRectF(8, 3, 13, 14), 1, 1);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(5.5, 6), QPointF(5.5, 19.5), QPointF(17, 19.5)}));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(3, 22), QPointF(14.5, 22)}));
        break;
    case AppIcon::ChevronRight:
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(9.5, 6), QPointF(15.5, 12), QPointF(9.5, 18)}));
        break;
    case AppIcon::Calendar:
    case AppIcon::Today: // a calendar with the day itself marked
        // Today stays an outline even when filled is asked for, so that the solid square marking
        // the day stands out from the page.
        if (icon == AppIcon::Today)
            p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(3.5, 5, 17, 16), 1.5, 1.5);
        p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
        p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
        if (icon == AppIcon::Today) {
            p.setBrush(p.pen().color());
            p.drawRect(QRectF(7, 13, 4, 4));
        }
        break;
    case AppIcon::Person:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        // The shoulders are the upper half of an ellipse: from (19.5, 20) over (12, 14) to (4.5,
        // 20). Its rectangle reaches y 26, past the grid, but the lower half is not drawn.
        p.drawArc(QRectF(4.5, 14, 15, 12), 0, 180 * 16);
        break;
    case AppIcon::Phone:
        p.drawRoundedRect(QRectF(7, 2.5, 10, 19), 2, 2);
        p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
        break;
    case AppIcon::Cart:
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(2.5, 4), QPointF(5.5, 4), QPointF(8, 15.5), QPointF(18.5, 15.5),
                                  QPointF(20.5, 7.5), QPointF(6.5, 7.5)}));
        // The wheels take the fill again after it was cleared, so they are solid in a filled icon
        // and rings in an outline.
        p.setBrush(fill);
        p.drawEllipse(QPointF(9, 19.5), 1.5, 1.5);
        p.drawEllipse(QPointF(17, 19.5), 1.5, 1.5);
        break;
    case AppIcon::Basket:
        p.drawPolygon(QPolygonF({QPointF(3, 10), QPointF(21, 10), QPointF(18.5, 20.5), QPointF(5.5, 20.5)}));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(11, 3.5)}));
        p.drawPolyline(QPolygonF({QPointF(17, 10), QPointF(13, 3.5)}));
        break;
    case AppIcon::Banknote:
        p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 1.5, 1.5);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
        break;
    case AppIcon::QrCode:
        // Three corner squares as in a real code, with a few strokes in the fourth corner. It is a
        // picture of a code and holds no data.
        p.drawRect(QRectF(3.5, 3.5, 6.5, 6.5));
        p.drawRect(QRectF(14, 3.5, 6.5, 6.5));
        p.drawRect(QRectF(3.5, 14, 6.5, 6.5));
        p.drawLine(QPointF(14, 14), QPointF(14, 20.5));
        p.drawLine(QPointF(17.25, 14), QPointF(20.5, 14));
        p.drawLine(QPointF(17.25, 17.25), QPointF(17.25, 20.5));
        p.drawLine(QPointF(20.5, 17.25), QPointF(20.5, 20.5));
        break;
    case AppIcon::Print:
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 1.5, 1.5);
        // The sheet coming out is white in both forms and is drawn last, so it covers the part of
        // the printer's body behind it.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 13.5, 10, 7.5));
        break;
    case AppIcon::GridView:
        // Cells of 7.5 at a step of 9.5 take up 3.5 to 11 and 13 to 20.5, which leaves the same
        // margin of 3.5 on both sides.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawRoundedRect(QRectF(3.5 + c * 9.5, 3.5 + r * 9.5, 7.5, 7.5), 1, 1);
        break;
    case AppIcon::ListView:
        p.setBrush(Qt::NoBrush);
        for (int r = 0; r < 3; ++r) {
            p.drawPoint(QPointF(4.5, 6 + r * 6));
            p.drawLine(QPointF(8.5, 6 + r * 6), QPointF(20.5, 6 + r * 6));
        }
        break;
    case AppIcon::Remove:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case AppIcon::Location: {
        QPainterPath pin;
        pin.moveTo(12, 21.5);
        pin.cubicTo(6, 15, 5, 12, 5, 9.5);
        // A negative sweep goes clockwise: from (5, 9.5), where the first curve ends, over the top
        // to (19, 9.5), where the second begins. The three pieces form one closed outline that can
        // be filled.
        pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
        pin.cubicTo(19, 12, 18, 15, 12, 21.5);
        p.drawPath(pin);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
        break;
    }
    case AppIcon::Backup:
        p.setBrush(Qt::NoBrush);
        // The cloud is three arcs and a base line. The left arc ends at (7.5, 16) and the right
        // one starts at (16.5, 16), the two ends of that line, so they must be moved together. The
        // arrow points up into the cloud.
        p.drawArc(QRectF(3, 7, 9, 9), 90 * 16, 180 * 16);
        p.drawArc(QRectF(6.5, 3.5, 11, 11), 20 * 16, 160 * 16);
        p.drawArc(QRectF(12, 7, 9, 9), -90 * 16, 180 * 16);
        p.drawLine(QPointF(7.5, 16), QPointF(16.5, 16));
        p.drawLine(QPointF(12, 20.5), QPointF(12, 10.5));
        p.drawPolyline(QPolygonF({QPointF(9, 13.5), QPointF(12, 10.5), QPointF(15, 13.5)}));
        break;
    case AppIcon::Restore:
        p.setBrush(Qt::NoBrush);
        // The ring covers 300 degrees, from 30 to 330, and is left open on the right. The clock
        // hands meet at its centre.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 300 * 16);
        p.drawPolyline(QPolygonF({QPointF(3, 6.5), QPointF(4.5, 10), QPointF(8, 8.5)}));
        p.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(12, 12), QPointF(15, 14)}));
        break;
    case AppIcon::Wallet:
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
        p.drawLine(QPointF(5, 6), QPointF(16, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(14, 10.5, 7, 5), 1, 1);
        break;
    case AppIcon::Lightbulb:
        p.drawEllipse(QPointF(12, 9.5), 6, 6);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(9.5, 18), QPointF(14.5, 18));
        p.drawLine(QPointF(10.5, 21), QPointF(13.5, 21));
        break;
    case AppIcon::Inbox:
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawPolyline(QPolygonF(
            {QPointF(3, 13), QPointF(8, 13), QPointF(9.5, 16), QPointF(14.5, 16), QPointF(16, 13), QPointF(21, 13)}));
        break;
    case AppIcon::ArrowForward:
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(4, 12), QPointF(19, 12));
        p.drawPolyline(QPolygonF({QPointF(13, 6), QPointF(19, 12), QPointF(13, 18)}));
        break;
    case AppIcon::ExpandMore:
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(6, 9.5), QPointF(12, 15.5), QPointF(18, 9.5)}));
        break;
    case AppIcon::Folder:
        p.drawPolygon(QPolygonF({QPointF(2.5, 5.5), QPointF(9, 5.5), QPointF(11, 7.5), QPointF(21.5, 7.5),
                                 QPointF(21.5, 19.5), QPointF(2.5, 19.5)}));
        break;
    case AppIcon::Infinity: {
        p.setBrush(Qt::NoBrush);
        QPainterPath loops(QPointF(12, 12));
        // Four curves run from the centre round the left loop, back through the centre, and round
        // the right one. The control points mirror each other about x 12 (9 with 15, 2.5 with
        // 21.5). The curve reaches the centre from (9, 16.5) and leaves towards (15, 7.5), the
        // same direction, so the crossing has no kink.
        loops.cubicTo(QPointF(9, 7.5), QPointF(2.5, 7.5), QPointF(2.5, 12));
        loops.cubicTo(QPointF(2.5, 16.5), QPointF(9, 16.5), QPointF(12, 12));
        loops.cubicTo(QPointF(15, 7.5), QPointF(21.5, 7.5), QPointF(21.5, 12));
        loops.cubicTo(QPointF(21.5, 16.5), QPointF(15, 16.5), QPointF(12, 12));
        p.drawPath(loops);
        break;
    }
    case AppIcon::Globe:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawEllipse(QPointF(12, 12), 4, 9);
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        // At 4.5 units above or below the centre the circle is about 7.8 wide to either side, so
        // lines from 4.5 to 19.5 end just inside its edge.
        p.drawLine(QPointF(4.5, 7.5), QPointF(19.5, 7.5));
        p.drawLine(QPointF(4.5, 16.5), QPointF(19.5, 16.5));
        break;
    case AppIcon::Bank:
        p.drawPolygon(QPolygonF({QPointF(2.5, 9), QPointF(12, 3.5), QPointF(21.5, 9)}));
        p.drawLine(QPointF(2.5, 20.5), QPointF(21.5, 20.5));
        for (const qreal x : {5.5, 10.0, 14.0, 18.5})
            p.drawLine(QPointF(x, 11.5), QPointF(x, 18));
        break;
    case AppIcon::Barcode:
        // Bars of two widths between the corner marks of a scanner's window.
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(2.5, 7), QPointF(2.5, 3.5), QPointF(6, 3.5)}));
        p.drawPolyline(QPolygonF({QPointF(18, 3.5), QPointF(21.5, 3.5), QPointF(21.5, 7)}));
        p.drawPolyline(QPolygonF({QPointF(2.5, 17), QPointF(2.5, 20.5), QPointF(6, 20.5)}));
        p.drawPolyline(QPolygonF({QPointF(18, 20.5), QPointF(21.5, 20.5), QPointF(21.5, 17)}));
        // The colour has to be taken from the pen before the pen is switched off on the next line.
        p.setBrush(p.pen().color());
        // The bars are filled without an outline, so their widths come out as listed. The usual
        // pen adds 0.9 on either side, and the gap of 1.1 between the first two bars would close.
        p.setPen(Qt::NoPen);
        for (const auto &[x, w] : {std::pair{6.5, 1.2}, {8.8, 0.8}, {10.6, 2.0}, {13.6, 0.8}, {15.4, 1.2}, {17.4, 0.8}})
            p.drawRect(QRectF(x, 7, w, 10));
        break;
    case AppIcon::Card:
        // A payment card: its outline, the magnetic stripe and the chip.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        // The stripe is filled with the pen's colour whatever the form, and the card and chip
        // remain outlines, so this icon looks the same filled or not.
        p.setBrush(p.pen().color());
        p.drawRect(QRectF(2.5, 8.5, 19, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(5.5, 13.5, 4, 3));
        break;
    }
}

} // namespace

namespace AppIcons {

// The canvas is made in device pixels and then marked with the ratio, so painting goes on in
// logical units. At size 20 on a screen with ratio 2 it is 40 by 40 pixels, the grid is scaled by
// 20/24, and the 1.8 pen comes out 1.5 logical pixels wide. Without an application object the
// ratio falls back to 1.
QPixmap pixmap(AppIcon icon, const QColor &color, int size, bool filled)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(size, size) * ratio);
    pm.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, so it has to be cleared before anything is painted on
    // it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(p, icon, filled, color);
    return pm;
}

// The icon holds this single pixmap in one colour; Qt derives the disabled look from it.
QIcon icon(AppIcon which, const QColor &color, int size, bool filled)
{
    return QIcon(pixmap(which, color, size, filled));
}

// The box is the icon's colour at alpha 31 of 255, about 12 percent, with the outline icon centred
// on it at full strength. The parent owns the label; with a null parent the caller does, until it
// is placed in a layout or widget.
QLabel *tile(AppIcon which, const QColor &color, int box, int iconSize, int radius, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(box, box);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(pixmap(which, color, iconSize));
    label->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,31); border-radius: %4px;")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(radius));
    return label;
}

// Call it once per field, since each call adds another leading action. An accessible name set
// beforehand is kept; otherwise the placeholder becomes the name, so a field without a label of
// its own can still be announced.
void iconField(QLineEdit *field, AppIcon icon, const QString &placeholder, const QColor &color)
{
    field->setPlaceholderText(placeholder);
    // The AppIcons prefix is needed because the parameter named icon hides the function of the
    // same name.
    QAction *leading = field->addAction(AppIcons::icon(icon, color), QLineEdit::LeadingPosition);
    leading->setText(placeholder);
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(placeholder);
}

} // namespace AppIcons
