#include "core/widgets/page_scaffold.h"

#include "core/theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace PageScaffold {

QVBoxLayout *scrollPage(QWidget *page)
{
    page->setObjectName(QStringLiteral("page"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *holder = new QWidget(scroll);
    holder->setObjectName(QStringLiteral("page"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(32, 24, 32, 24);
    scroll->setWidget(holder);
    outer->addWidget(scroll);
    return layout;
}

QVBoxLayout *fixedPage(QWidget *page)
{
    page->setObjectName(QStringLiteral("page"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(20);
    return layout;
}

QHBoxLayout *header(QWidget *parent, const QString &title, const QString &subtitle)
{
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(AppTheme::label(title, 20, QFont::Bold, AppTheme::onSurface, parent));
    titles->addWidget(AppTheme::label(subtitle, 10, QFont::Normal, AppTheme::grey, parent));
    header->addLayout(titles, 1);
    return header;
}

QFrame *card(QWidget *parent, const QString &name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E6E6E6; border-radius: 16px; }").arg(name));
    return frame;
}

} // namespace PageScaffold
