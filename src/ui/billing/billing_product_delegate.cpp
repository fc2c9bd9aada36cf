/*
 * Paints one product per index, either as a grid card or as a list row, straight from the
 * ProductsTableModel behind the view. Painting draws the box first and then the coloured initial,
 * stock pill, price and name; a card takes its rectangles from cardLayout, while a row works them
 * out in place around its vertical centre. The size hint adds the gap between items to the cell,
 * and painting takes it off again, so both must use the same gap. A product's colour comes from a
 * hash of its name, and the letter's ink is that colour darkened until it reads well on its own
 * pale tint.
 */
#include "ui/billing/billing_product_delegate.h"

#include "core/utils/number_format.h"
#include "shop/products/products_table_model.h"
#include "shop/products/units.h"
#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Red, pink, purple, deep purple, indigo, blue, light blue, cyan, teal, green, light green,
// lime, yellow, amber, orange, deep orange, brown, blue grey.
const QColor kHues[18] = {
    {0xF4, 0x43, 0x36}, {0xE9, 0x1E, 0x63}, {0x9C, 0x27, 0xB0}, {0x67, 0x3A, 0xB7}, {0x3F, 0x51, 0xB5},
    {0x21, 0x96, 0xF3}, {0x03, 0xA9, 0xF4}, {0x00, 0xBC, 0xD4}, {0x00, 0x96, 0x88}, {0x4C, 0xAF, 0x50},
    {0x8B, 0xC3, 0x4A}, {0xCD, 0xDC, 0x39}, {0xFF, 0xEB, 0x3B}, {0xFF, 0xC1, 0x07}, {0xFF, 0x98, 0x00},
    {0xFF, 0x57, 0x22}, {0x79, 0x55, 0x48}, {0x60, 0x7D, 0x8B},
};

const QColor kLowText{0xC6, 0x28, 0x28}, kLowFill{0xFF, 0xEB, 0xEE};
const QColor kOkText{0x2E, 0x7D, 0x32}, kOkFill{0xE8, 0xF5, 0xE9};

// The radius of half the height makes the ends round. The painter's pen, brush and font stay
// changed afterwards, so callers set their own before drawing further text.
void pill(QPainter &p, const QRectF &rect, const QString &text, bool low, const QFont &font)
{
    p.setPen(Qt::NoPen);
    p.setBrush(low ? kLowFill : kOkFill);
    p.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    p.setPen(low ? kLowText : kOkText);
    p.setFont(font);
    p.drawText(rect, Qt::AlignCenter, text);
}

} // namespace

BillingProductDelegate::BillingProductDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QString BillingProductDelegate::catalogueAmount(double value)
{
    return NumberFormat::rupees(value);
}

QColor BillingProductDelegate::hueOf(const QString &name)
{
    // FNV-1a over the UTF-16 units: the same name gets the same hue in every run.
    quint32 hash = 2166136261u;
    for (const QChar c : name) {
        hash ^= c.unicode();
        // The product wraps at 32 bits, which is well defined for an unsigned type and part of the
        // hash.
        hash *= 16777619u;
    }
    // The divisor must match the size of kHues, and reordering that table recolours the products.
    // An empty name leaves the start value, whose remainder is 7: cyan.
    return kHues[hash % 18];
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright it looks, giving 0 for black and 1 for white.
static qreal luminance(const QColor &c)
{
    const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The WCAG ratio, the same whichever colour comes first: 1 for equal colours, 1.05 / 0.05 = 21 for
// black on white.
qreal BillingProductDelegate::contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The fill the letter stands on: the hue at 10 % over white.
static QColor fillOnWhite(const QColor &hue)
{
    // Gives the opaque equivalent of the 10 % alpha in paintInitial, since luminance ignores
    // alpha; the two figures must change together. A channel of 54 becomes 255 - 20.1, rounded to
    // 235.
    const auto mix = [](int v) { return qRound(255 + (v - 255) * 0.10); };
    return QColor(mix(hue.red()), mix(hue.green()), mix(hue.blue()));
}

QColor BillingProductDelegate::inkOf(const QColor &hue)
{
    const QColor fill = fillOnWhite(hue);
    QColor ink = hue;
    // The fill stays that of the original hue while only the ink darkens, each step dividing its
    // brightness by 1.15. A hue that already reaches 4.8 is returned unchanged, and the step limit
    // bounds the loop.
    for (int step = 0; step < 20 && contrast(ink, fill) < 4.8; ++step)
        ink = ink.darker(115);
    return ink;
}

void BillingProductDelegate::paintInitial(QPainter &p, const QRectF &square, const QString &name)
{
    const QColor hue = hueOf(name);
    QColor fill = hue;
    fill.setAlphaF(0.10f);
    QColor border = hue;
    border.setAlphaF(0.30f);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    const qreal radius = square.width() * 0.2;
    // The half-pixel inset keeps the one-pixel border inside the square and on whole pixels.
    p.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QFont font = AppTheme::font(1, QFont::Bold);
    // A 48 pixel square gets a 19 pixel letter. The floor of 1 is there because Qt rejects a pixel
    // size of zero or less.
    font.setPixelSize(qMax(1, qRound(square.width() * 0.4)));
    p.setFont(font);
    p.setPen(inkOf(hue));
    // The first character, a surrogate pair kept whole.
    QString initial = name.isEmpty() ? QStringLiteral("?") : name.left(name.at(0).isHighSurrogate() ? 2 : 1);
    p.drawText(square, Qt::AlignCenter, initial.toUpper());
    p.restore();
}

QSize BillingProductDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    if (_grid)
        return _cell + QSize(kGap, kGap);
    return QSize(option.rect.width(), kListRowHeight + kListGap);
}

BillingProductDelegate::CardLayout BillingProductDelegate::cardLayout(const QRectF &box, double stock,
                                                                      const QString &unit)
{
    // "12" pieces; "1.250 kg" or "3 box" in another unit.
    const QString amount = Units::amount(stock, unit);
    CardLayout card;
    const QRectF inner = box.adjusted(12, 12, -12, -12);
    card.badge = QRectF(inner.topLeft(), QSizeF(48, 48));
    // The pill never reaches the badge: "12 Left", or just the number when that is too wide.
    const QFontMetrics badgeMetrics(AppTheme::font(8, QFont::Bold));
    // What the badge leaves of the top row, less a 6 pixel gap: an inner width of 136 leaves 82
    // for the pill.
    const qreal room = inner.width() - card.badge.width() - 6;
    card.pillText = stock <= 0 ? QObject::tr("Out of stock") : amount + QStringLiteral(" Left");
    if (badgeMetrics.horizontalAdvance(card.pillText) + 14 > room)
        card.pillText = stock <= 0 ? QObject::tr("Out") : amount;
    // The 14 is 7 pixels of padding at either end. Capping at the room keeps the pill off the
    // badge even when the short text is too wide.
    const qreal w = qMin<qreal>(badgeMetrics.horizontalAdvance(card.pillText) + 14, room);
    card.pill = QRectF(inner.right() - w, inner.top(), w, 20);

    const qreal priceHeight = QFontMetrics(AppTheme::font(15, QFont::Bold)).height();
    card.price = QRectF(inner.left(), inner.bottom() - priceHeight, inner.width(), priceHeight);
    const qreal line = QFontMetrics(AppTheme::font(10.5, QFont::Bold)).lineSpacing();
    const qreal nameBottom = card.price.top() - 4;
    const qreal nameRoom = nameBottom - (card.badge.bottom() + 4);
    // Two lines need their full height between badge and price, with 4 pixels clear at both ends;
    // otherwise one is used. The name is anchored at its bottom, so it grows upwards from the
    // price.
    card.nameLines = nameRoom >= 2 * line ? 2 : 1;
    card.name = QRectF(inner.left(), nameBottom - card.nameLines * line, inner.width(), card.nameLines * line);
    return card;
}

void BillingProductDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // The view must use this model directly: behind a proxy the cast gives null and nothing is
    // painted.
    const auto *model = qobject_cast<const ProductsTableModel *>(index.model());
    if (!model)
        return;
    const Product &product = model->productAt(index.row());
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool current = option.state & QStyle::State_Selected;
    // Half a gap comes off each side, so neighbouring cards stand a whole gap apart. Rows are
    // trimmed only above and below and keep their full width.
    const QRectF box = _grid ? QRectF(option.rect).adjusted(kGap / 2.0, kGap / 2.0, -kGap / 2.0, -kGap / 2.0)
                             : QRectF(option.rect).adjusted(0, kListGap / 2.0, 0, -kListGap / 2.0);
    p.setPen(QPen(current ? AppTheme::primary : QColor(0xE0, 0xE0, 0xE0), current ? 2 : 1));
    p.setBrush(hovered ? QColor(0xF7, 0xFA, 0xFF) : QColor(Qt::white));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // This decides only the pill's colours; the "Out of stock" wording depends separately on the
    // stock being zero or less.
    const bool low = product.isLowStock();
    const QFont badgeFont = AppTheme::font(8, QFont::Bold);
    const QFontMetrics badgeMetrics(badgeFont);

    if (_grid) {
        const CardLayout card = cardLayout(box, product.stockQuantity, product.unit);
        paintInitial(p, card.badge, product.name);
        pill(p, card.pill, card.pillText, low, badgeFont);

        // An amount is never cut: the type gets smaller until it fits.
        const QString price = catalogueAmount(product.sellingPrice);
        QFont priceFont = AppTheme::font(15, QFont::Bold);
        // Each pass sets the next smaller font and the condition then measures it, so 8 points is
        // the smallest tried. Text still too wide at that size is elided below.
        for (qreal size = 15; size > 8 && QFontMetrics(priceFont).horizontalAdvance(price) > card.price.width(); --size)
            priceFont = AppTheme::font(size - 1, QFont::Bold);
        p.setFont(priceFont);
        p.setPen(AppTheme::primary);
        p.drawText(card.price, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(priceFont).elidedText(price, Qt::ElideRight, int(card.price.width())));

        // The name: at most two lines above the price (one when the card is short), cut with
        // an ellipsis; the whole name is the card's tooltip.
        const QFont nameFont = AppTheme::font(10.5, QFont::Bold);
        const QFontMetrics nameMetrics(nameFont);
        const QRectF &nameRect = card.name;
        QString first = product.name;
        QString second;
        const int width = int(nameRect.width());
        if (card.nameLines == 1) {
            first = nameMetrics.elidedText(first, Qt::ElideRight, width);
        } else if (nameMetrics.horizontalAdvance(first) > width) {
            // Finds the longest start of the name that fits, keeping at least one character, then
            // backs up to the last space in it. If "Basmati Rice Pr" is what fits of "Basmati Rice
            // Premium", the space at 12 gives a cut of 13 and the lines "Basmati Rice" and
            // "Premium". Without a usable space the word itself is split.
            int cut = int(first.size());
            while (cut > 1 && nameMetrics.horizontalAdvance(first.left(cut)) > width)
                --cut;
            const int space = int(first.left(cut).lastIndexOf(QLatin1Char(' ')));
            if (space > 0)
                cut = space + 1;
            // The second line must be taken before the first is shortened, as both come from the
            // same string.
            second = nameMetrics.elidedText(first.mid(cut), Qt::ElideRight, width);
            first = first.left(cut).trimmed();
        }
        p.setFont(nameFont);
        p.setPen(AppTheme::onSurface);
        const qreal lineSpacing = nameMetrics.lineSpacing();
        // The bottom line of the name's area: a name that fits on one line sits here, next to the
        // price, even when there is room for two.
        const QRectF last(nameRect.left(), nameRect.bottom() - lineSpacing, nameRect.width(), lineSpacing);
        if (second.isEmpty()) {
            p.drawText(last, Qt::AlignLeft | Qt::AlignVCenter, first);
        } else {
            p.drawText(last.translated(0, -lineSpacing), Qt::AlignLeft | Qt::AlignVCenter, first);
            p.drawText(last, Qt::AlignLeft | Qt::AlignVCenter, second);
        }
    } else {
        const QRectF inner = box.adjusted(14, 0, -18, 0);
        paintInitial(p, QRectF(inner.left(), inner.center().y() - 24, 48, 48), product.name);
        const QFont priceFont = AppTheme::font(13, QFont::Bold);
        const QString price = catalogueAmount(product.sellingPrice);
        const qreal priceWidth = QFontMetrics(priceFont).horizontalAdvance(price);
        p.setFont(priceFont);
        p.setPen(AppTheme::primary);
        p.drawText(QRectF(inner.right() - priceWidth, inner.top(), priceWidth, inner.height()),
                   Qt::AlignRight | Qt::AlignVCenter, price);

        const qreal textLeft = inner.left() + 48 + 14;
        // The price is measured first and takes the width it needs; the name gets what remains,
        // less a 16 pixel gap, and is elided to it.
        const qreal textWidth = inner.right() - priceWidth - 16 - textLeft;
        const QFont nameFont = AppTheme::font(10.5, QFont::Bold);
        p.setFont(nameFont);
        p.setPen(AppTheme::onSurface);
        // The name spans 22 to 2 pixels above the centre and the stock pill 4 to 24 below it, so
        // together they stay within the 48 pixel badge's height.
        const QRectF nameRect(textLeft, inner.center().y() - 22, textWidth, 20);
        p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(nameFont).elidedText(product.name, Qt::ElideRight, int(textWidth)));

        const QString stock = QStringLiteral("Stock: ") + Units::text(product.stockQuantity, product.unit);
        const qreal w = badgeMetrics.horizontalAdvance(stock) + 14;
        const QRectF stockRect(textLeft, inner.center().y() + 4, w, 20);
        pill(p, stockRect, stock, low, badgeFont);
        p.setFont(AppTheme::font(9));
        p.setPen(AppTheme::grey);
        p.drawText(QRectF(stockRect.right() + 10, stockRect.top(), textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("GST: ") + NumberFormat::plain(product.gstPercentage) + QLatin1Char('%'));
    }
    p.restore();
}
