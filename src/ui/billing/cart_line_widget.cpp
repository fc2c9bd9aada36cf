#include "ui/billing/cart_line_widget.h"

#include "core/utils/number_format.h"
#include "services/invoice_document.h"
#include "shop/billing/invoice_figures.h"
#include "shop/products/units.h"
#include "ui/billing/billing_parts.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/messenger.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using AppTheme::label;
using BillingParts::twoDecimals;

QWidget *CartLineWidget::build(const InvoiceItem &line, bool current, QWidget *parent, std::function<void(int)> onStep,
                               std::function<void(double)> onQuantity)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("cartLine"));
    row->setProperty("productId", line.productId);
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(current ? QStringLiteral("QWidget#cartLine { background: #E3F2FD; border-radius: 8px; }")
                               : QStringLiteral("QWidget#cartLine { background: transparent; }"));
    auto *layout = new QHBoxLayout(row);
    // Compact, so four lines and more show in a 600-pixel window.
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(6);
    layout->addWidget(BillingParts::initialBadge(line.productName, row, 32));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The name gives way first, ending in "…", whole in its tooltip and for screen readers.
    auto *name = new ElidedLabel(line.productName, row);
    name->setFont(AppTheme::font(10, QFont::Bold));
    name->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppTheme::onSurface.name()));
    name->setObjectName(QStringLiteral("lineName"));
    name->setAccessibleName(line.productName);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The unit price, per unit when the unit is not pieces, and the MRP where the product has one.
    QString priceText = twoDecimals(line.price);
    if (line.unit != Units::kDefault)
        priceText += QStringLiteral(" / ") + line.unit;
    if (line.mrp)
        priceText += QStringLiteral("  ·  ") + InvoiceDocument::mrpText(line);
    auto *price = label(priceText, 9, QFont::Normal, AppTheme::grey, row);
    price->setObjectName(QStringLiteral("linePrice"));
    // Like the name, the price and MRP give way before the quantity and the amount.
    price->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    price->setToolTip(priceText);
    texts->addWidget(name);
    texts->addWidget(price);
    layout->addLayout(texts, 1);

    auto *quantityBox = new QFrame(row);
    quantityBox->setObjectName(QStringLiteral("quantityBox"));
    quantityBox->setStyleSheet(
        QStringLiteral("QFrame#quantityBox { border: 1px solid #E0E0E0; border-radius: 8px; background: white; }"));
    auto *qty = new QHBoxLayout(quantityBox);
    qty->setContentsMargins(2, 2, 2, 2);
    qty->setSpacing(2);
    const auto button = [quantityBox](AppIcon icon, const QString &objectName, const QString &tip) {
        auto *b = new QToolButton(quantityBox);
        b->setObjectName(objectName);
        b->setIcon(AppIcons::icon(icon, AppTheme::primary, 16));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(tip);
        return b;
    };
    QToolButton *minus = button(AppIcon::Remove, QStringLiteral("minus"), QObject::tr("One less (Ctrl+-)"));
    QToolButton *plus = button(AppIcon::Add, QStringLiteral("plus"), QObject::tr("One more (Ctrl+=)"));
    minus->setAccessibleName(QObject::tr("One less %1").arg(line.productName));
    plus->setAccessibleName(QObject::tr("One more %1").arg(line.productName));
    // The quantity takes a typed number: 24 units are two keys, not 23 presses of +; 1.25 or
    // 750g for a line sold by the kilogram.
    const QString shown = Units::figure(line.quantity, line.unit);
    auto *count = new QLineEdit(shown, quantityBox);
    count->setObjectName(QStringLiteral("lineQuantity"));
    count->setAccessibleName(QObject::tr("Quantity of %1").arg(line.productName));
    count->setFont(AppTheme::font(10, QFont::Bold));
    count->setFrame(false);
    // The box around it is the frame: the whole quantity shows inside (1.250, not 250).
    count->setStyleSheet(QStringLiteral("QLineEdit, QLineEdit:focus { border: none; padding: 0px 2px; }"));
    count->setAlignment(Qt::AlignCenter);
    count->setMaxLength(12);
    count->setToolTip(Units::isCounted(line.unit) ? QObject::tr("Quantity in %1").arg(line.unit)
                                                  : QObject::tr("Quantity in %1: 1.25, or 750g").arg(line.unit));
    count->setMinimumWidth(qMax(28,
                                count->fontMetrics().horizontalAdvance(
                                    Units::isCounted(line.unit) ? QStringLiteral("9999") : QStringLiteral("99.999"))
                                    + 6));
    count->setMaximumWidth(count->minimumWidth());
    QObject::connect(count, &QLineEdit::editingFinished, row, [count, onQuantity, line, shown] {
        if (count->text().trimmed() == shown)
            return;
        QString why;
        const std::optional<double> typed = count->text().trimmed() == QLatin1String("0")
            ? std::optional<double>(0.0)
            : Units::readTyped(count->text(), line.unit, &why);
        if (typed && Units::thousandths(*typed) != Units::thousandths(line.quantity)) {
            onQuantity(*typed);
            return;
        }
        count->setText(shown);
        if (!typed) {
            if (Messenger *messenger = Messenger::of(count))
                messenger->showNow(QStringLiteral("⚠️ ") + why, BillingParts::kWarning, 4000);
        }
    });
    qty->addWidget(minus);
    qty->addWidget(count);
    qty->addWidget(plus);
    layout->addWidget(quantityBox);
    // A measured line is not stepped by a whole kilogram: its buttons open the quantity.
    const bool counted = Units::isCounted(line.unit);
    const auto step = [onStep, count, counted](int by) {
        if (counted) {
            onStep(by);
            return;
        }
        count->setFocus(Qt::OtherFocusReason);
        count->selectAll();
    };
    QObject::connect(minus, &QToolButton::clicked, row, [step] { step(-1); });
    QObject::connect(plus, &QToolButton::clicked, row, [step] { step(+1); });

    auto *total =
        label(NumberFormat::rupeesFromPaisa(LineFigures::of(line).total()), 10, QFont::Bold, AppTheme::onSurface, row);
    total->setObjectName(QStringLiteral("lineTotal"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Never cut: the amount takes the room it needs, and at least that of a four-figure one,
    // so the quantity boxes of the lines stand in one column.
    total->setMinimumWidth(qMax(total->fontMetrics().horizontalAdvance(total->text()),
                                total->fontMetrics().horizontalAdvance(QStringLiteral("₹9,999.99")))
                           + 2);
    total->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    layout->addWidget(total);
    return row;
}
