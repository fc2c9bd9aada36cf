/*
 * Puts products in the cart with a warning when stock runs short, and builds small pieces for the
 * billing widgets. The cart alone decides what became of an added product; the code here turns its
 * answer into a beep or a message found through the page. The empty state and the payment tile
 * work out from their own current size whether the picture still fits. The initial badge is drawn
 * once into a pixmap by the product delegate, so it matches the cards.
 */
#include "ui/billing/billing_parts.h"

#include "core/utils/number_format.h"
#include "shop/billing/cart_provider.h"
#include "shop/billing/payment.h"
#include "shop/products/units.h"
#include "ui/billing/billing_product_delegate.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/messenger.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

QString BillingParts::twoDecimals(double value)
{
    return NumberFormat::rupees(value);
}

void BillingParts::addToCart(QWidget *page, CartNotifier &cart, const Product &product)
{
    // Yes returns in silence, AllInStockTaken beeps and warns, OutOfStock only warns.
    const CartNotifier::Added added = cart.addProduct(product);
    if (added == CartNotifier::Added::Yes)
        return;
    Messenger *messenger = Messenger::of(page);
    if (added == CartNotifier::Added::AllInStockTaken)
        QApplication::beep();
    // The beep comes before this check, so it sounds even on a page without a messenger.
    if (!messenger)
        return;
    // Both values go to one arg() call, so a product name that itself contains %2 is not filled in
    // again.
    messenger->showNow(added == CartNotifier::Added::OutOfStock
                           ? QObject::tr("⚠️ %1 is out of stock (%2): added anyway.")
                                 .arg(product.name, Units::figure(product.stockQuantity, product.unit))
                           : QObject::tr("⚠️ All %1 of \"%2\" in stock are in the order.")
                                 .arg(Units::amount(product.stockQuantity, product.unit), product.name),
                       kWarning, 4000);
}

namespace {

// The picture gives way when the box is too short for it; the words always show.
class EmptyState final : public QWidget
{
public:
    EmptyState(QWidget *parent, AppIcon icon, const QString &text)
        : QWidget(parent)
        , _image(new QLabel(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->addStretch(1);
        _image->setPixmap(AppIcons::pixmap(icon, QColor(0xBD, 0xBD, 0xBD), 72));
        layout->addWidget(_image, 0, Qt::AlignCenter);
        _text = AppTheme::label(text, 12, QFont::Medium, AppTheme::grey, this);
        layout->addWidget(_text, 0, Qt::AlignCenter);
        layout->addStretch(1);
    }

    // As short as the words: the picture is left out below its full height.
    QSize minimumSizeHint() const override
    {
        // Measured from the words alone, so a parent layout may squeeze the box below the
        // picture's height.
        const QMargins m = layout()->contentsMargins();
        return QSize(_text->sizeHint().width() + m.left() + m.right(),
                     _text->sizeHint().height() + m.top() + m.bottom());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const QMargins m = layout()->contentsMargins();
        // Size hints stay the same while the picture is hidden, so hiding it cannot change the
        // answer and make it flicker. If the parts come to 116 pixels, the picture shows at a
        // height of 116 and goes at 115.
        const int whole =
            _image->sizeHint().height() + layout()->spacing() + _text->sizeHint().height() + m.top() + m.bottom();
        _image->setVisible(height() >= whole);
    }

private:
    QLabel *_image;
    QLabel *_text = nullptr;
};

} // namespace

QWidget *BillingParts::emptyState(QWidget *parent, AppIcon icon, const QString &text, const QString &name)
{
    auto *box = new EmptyState(parent, icon, text);
    box->setObjectName(name);
    return box;
}

QLabel *BillingParts::initialBadge(const QString &name, QWidget *parent, int size)
{
    auto *badge = new QLabel(parent);
    badge->setObjectName(QStringLiteral("initialBadge"));
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // At a ratio of 2 a badge of 48 gets 96 x 96 real pixels, while the painter still works in 0
    // to 48.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, which would show through the badge's translucent fill.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    BillingProductDelegate::paintInitial(p, QRectF(0, 0, size, size), name);
    p.end();
    badge->setPixmap(pixmap);
    badge->setFixedSize(size, size);
    badge->setProperty("initial", name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
    return badge;
}

BillingParts::PaymentTile::PaymentTile(const QString &text, AppIcon icon, QWidget *parent)
    : QAbstractButton(parent)
    , _icon(icon)
{
    setText(text);
    setObjectName(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(kTileHeight);
}

void BillingParts::PaymentTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    // The pen is centred on its path, so the path moves in by half its width; otherwise the outer
    // half would be cut at the widget's edge.
    const qreal border = on ? 2 : 1;
    p.setPen(QPen(on ? AppTheme::seed : QColor(0xE0, 0xE0, 0xE0), border));
    p.setBrush(on ? kSelectedFill : QColor(Qt::white));
    p.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 10, 10);
    if (hasFocus()) {
        p.setPen(QPen(AppTheme::primary, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 8, 8);
    }
    // The icon beside the mode's name, both centred: one row, so the cart keeps its lines.
    const QColor ink = on ? kSelectedInk : AppTheme::grey;
    const QFont font = AppTheme::font(10, on ? QFont::Bold : QFont::Medium);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    // A narrow tile (five modes in a small window) keeps the name and drops the icon; one too
    // narrow for the name shows the icon alone (the name stays its tooltip and accessible name).
    // Every tile of the row decides alike, by the widest mode's name, so that the row is even.
    const int widest =
        std::max(textWidth, QFontMetrics(AppTheme::font(10, QFont::Bold)).horizontalAdvance(Payments::kCredit));
    // 22 for the icon, 8 for the gap, 12 for the ends: a widest name of 60 needs a tile 102 wide.
    const bool withIcon = width() >= 22 + 8 + widest + 12;
    const bool withText = withIcon || width() >= textWidth + 8;
    // The 30 is the icon and its gap. In a tile 120 wide, a name of 40 makes the content 70, so
    // the icon starts at 25 and the name at 55.
    const int content = withIcon ? 30 + textWidth : withText ? textWidth : 22;
    const qreal left = (width() - content) / 2.0;
    if (withIcon || !withText)
        p.drawPixmap(QPointF(left, (height() - 22) / 2.0), AppIcons::pixmap(_icon, ink, 22));
    p.setPen(ink);
    p.setFont(font);
    if (withText)
        p.drawText(QRectF(left + (withIcon ? 30 : 0), 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
}
