#pragma once

#include "ui/theme/app_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

class CartNotifier;
class QLabel;
class QWidget;
struct Product;

// What the counter's product picker and order panel share.
namespace BillingParts {

inline const QColor kWarning{0xEF, 0x6C, 0x00};
inline const QColor kSelectedFill{0xE3, 0xF2, 0xFD};
inline const QColor kSelectedInk{0x0D, 0x47, 0xA1};

// The amount as money is written everywhere (NumberFormat::rupees).
QString twoDecimals(double value);
// A large grey icon over a short text, centred: what an empty list shows.
QWidget *emptyState(QWidget *parent, AppIcon icon, const QString &text, const QString &name);
// A product's coloured initial, 48 pixels square, as its cards show it.
QLabel *initialBadge(const QString &name, QWidget *parent, int size = 48);

// One payment mode: icon over label, marked when it is the cart's mode.
class PaymentTile final : public QAbstractButton
{
public:
    PaymentTile(const QString &text, AppIcon icon, QWidget *parent);
    static constexpr int kTileHeight = 44;
    QSize sizeHint() const override { return {66, kTileHeight}; }
    QSize minimumSizeHint() const override { return {48, kTileHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon _icon;
};

// Adds a unit of the product to the cart and says on the page when it has no stock ("added
// anyway") or when the order already holds all there is (nothing added, with a beep).
void addToCart(QWidget *page, CartNotifier &cart, const Product &product);

} // namespace BillingParts
