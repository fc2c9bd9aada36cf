#pragma once

#include <QString>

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

} // namespace PageScaffold
