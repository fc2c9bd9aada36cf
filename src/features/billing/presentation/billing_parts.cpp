#include "features/billing/presentation/billing_parts.h"

#include "core/theme/app_theme.h"
#include "core/utils/number_format.h"

#include <QLabel>
#include <QVBoxLayout>

QString BillingParts::twoDecimals(double value)
{
    return QStringLiteral("₹") + NumberFormat::fixed2(value);
}

QString BillingParts::wholeRupees(double value)
{
    return QStringLiteral("₹") + NumberFormat::whole(value);
}

QWidget *BillingParts::emptyState(QWidget *parent, AppIcon icon, const QString &text, const QString &name)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->addStretch(1);
    auto *image = new QLabel(box);
    image->setPixmap(AppIcons::pixmap(icon, QColor(0xBD, 0xBD, 0xBD), 72));
    layout->addWidget(image, 0, Qt::AlignCenter);
    layout->addWidget(AppTheme::label(text, 12, QFont::Medium, AppTheme::grey, box), 0, Qt::AlignCenter);
    layout->addStretch(1);
    return box;
}
