#pragma once

#include "ui/theme/app_icons.h"

#include <QColor>
#include <QString>

#include <functional>

class QFrame;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// The frame every page of the window shares: its background, margins, title block and cards.
namespace PageScaffold {

// Makes `page` a page whose content scrolls; returns the content's layout (margins 32, 24).
QVBoxLayout *scrollPage(QWidget *page);
// Makes `page` a page that fits the window; returns its layout (margins 32, 28, 32, 24).
QVBoxLayout *fixedPage(QWidget *page);
// The page's title over its subtitle, on the left of a row the page adds its actions to.
QHBoxLayout *header(QWidget *parent, const QString &title, const QString &subtitle);
// A white card with a thin border and round corners.
QFrame *card(QWidget *parent, const QString &name);
// A card with an icon tile, a title over a subtitle, an optional action at the right, a rule
// and the body. Named after its title without spaces ("Low Stock Alerts": "LowStockAlerts").
QWidget *section(QWidget *parent, const QString &title, const QString &subtitle, AppIcon icon, const QColor &colour,
                 QWidget *body, QWidget *headerAction = nullptr);
// Previous and next buttons around "page / pages" (counted from 1); a button that leads
// nowhere is disabled.
QWidget *pager(int page, int pages, std::function<void()> onNext, std::function<void()> onPrevious,
               const QString &name);

} // namespace PageScaffold
