#include "core/widgets/placeholder_page.h"

#include "core/theme/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &heading, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    auto *title = new QLabel(heading, this);
    title->setFont(AppTheme::font(20, QFont::Bold));
    layout->addWidget(title);
    layout->addStretch(1);
}
