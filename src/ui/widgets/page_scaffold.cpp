/*
 * Builds the widgets and layouts that pages are put together from, as free functions that keep no
 * state between calls. scrollPage and fixedPage install a layout on the page they are given and
 * return the one its content goes into. header returns a row that belongs to no layout yet, and
 * pager a widget without a parent, so the caller must place both. section builds on card and takes
 * over the body and action passed to it.
 */
#include "ui/widgets/page_scaffold.h"

#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/elided_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace PageScaffold {

QVBoxLayout *scrollPage(QWidget *page)
{
    page->setObjectName(QStringLiteral("page"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    page->setAttribute(Qt::WA_StyledBackground);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the holder follow the viewport's size; otherwise it would keep its own and the content
    // would not widen with the window.
    scroll->setWidgetResizable(true);
    auto *holder = new QWidget(scroll);
    holder->setObjectName(QStringLiteral("page"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(32, 24, 32, 24);
    scroll->setWidget(holder);
    outer->addWidget(scroll);
    // This is the holder's layout, not the page's own: what the caller adds here scrolls, while
    // anything added to page->layout() would stand still below the scroll area.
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
    // In a narrow window the title and subtitle end with an ellipsis and show whole as tooltips.
    const auto line = [parent](const QString &text, qreal size, QFont::Weight weight, const QColor &colour) {
        auto *label = new ElidedLabel(text, parent);
        label->setFont(AppTheme::font(size, weight));
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
        return label;
    };
    titles->addWidget(line(title, 20, QFont::Bold, AppTheme::onSurface));
    titles->addWidget(line(subtitle, 10, QFont::Normal, AppTheme::grey));
    // The stretch gives the titles all the spare width, so actions added later sit at the right
    // edge in their own size.
    header->addLayout(titles, 1);
    return header;
}

QFrame *card(QWidget *parent, const QString &name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    // The rule selects by name because QLabel and the divider are QFrames too: a bare QFrame rule
    // would draw a border around each of them inside the card. The name therefore has to be valid
    // in an ID selector.
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E6E6E6; border-radius: 16px; }").arg(name));
    return frame;
}

QWidget *section(QWidget *parent, const QString &title, const QString &subtitle, AppIcon icon, const QColor &colour,
                 QWidget *body, QWidget *headerAction)
{
    // The name ends up in card's style sheet selector, where a space would split it in two.
    const QString name = QString(title).remove(QLatin1Char(' '));
    QFrame *section = card(parent, name);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->addWidget(AppIcons::tile(icon, colour, 40, 22, 12, section));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        AppTheme::label(title, 12, QFont::Bold, AppTheme::onSurface, section, name + QStringLiteral("Title")));
    titles->addWidget(
        AppTheme::label(subtitle, 9, QFont::Normal, AppTheme::grey, section, name + QStringLiteral("Subtitle")));
    header->addLayout(titles, 1);
    if (headerAction) {
        // The header row joins the section's layout further down, so the action gets its parent
        // here; from now on the section deletes it.
        headerAction->setParent(section);
        header->addWidget(headerAction);
    }
    layout->addLayout(header);
    auto *divider = new QFrame(section);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    layout->addWidget(divider);
    body->setParent(section);
    layout->addWidget(body);
    return section;
}

// The page counts from 0: page 0 of 3 reads "1 / 3" with previous disabled, page 2 reads "3 / 3"
// with next disabled, as 2 + 1 < 3 fails. The widget does not update itself, so a page change
// needs a new pager.
QWidget *pager(int page, int pages, std::function<void()> onNext, std::function<void()> onPrevious, const QString &name)
{
    auto *pager = new QWidget;
    pager->setObjectName(name);
    auto *layout = new QHBoxLayout(pager);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto button = [pager](bool enabled, bool forward, std::function<void()> action) {
        auto *b = new QToolButton(pager);
        b->setObjectName(forward ? QStringLiteral("next") : QStringLiteral("previous"));
        QPixmap chevron =
            AppIcons::pixmap(AppIcon::ChevronRight, enabled ? AppTheme::primary : QColor(0xC8, 0xC8, 0xC8), 20);
        // One icon serves both directions: a horizontal scale of -1 mirrors the right chevron into
        // a left one.
        if (!forward)
            chevron = chevron.transformed(QTransform().scale(-1, 1));
        b->setIcon(QIcon(chevron));
        b->setEnabled(enabled);
        b->setToolTip(forward ? QObject::tr("Next page") : QObject::tr("Previous page"));
        QObject::connect(b, &QToolButton::clicked, pager, std::move(action));
        return b;
    };
    layout->addWidget(button(page >= 1, false, std::move(onPrevious)));
    layout->addWidget(AppTheme::label(QStringLiteral("%1 / %2").arg(page + 1).arg(pages), 9.5, QFont::Medium,
                                      AppTheme::onSurface, pager, name + QStringLiteral("Text")));
    layout->addWidget(button(page + 1 < pages, true, std::move(onNext)));
    return pager;
}
} // namespace PageScaffold
