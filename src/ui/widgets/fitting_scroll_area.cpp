#include "ui/widgets/fitting_scroll_area.h"

#include <QScrollBar>

FittingScrollArea::FittingScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard goes to what it holds; the wheel and the bar scroll it.
    setFocusPolicy(Qt::NoFocus);
}

QSize FittingScrollArea::sizeHint() const
{
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const QSize hint = content->sizeHint();
    // Wrapped text is as tall as the width it gets decides.
    const int width = viewport()->width() > 0 && isVisible() ? viewport()->width() : hint.width();
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : hint.height();
    const int frame = 2 * frameWidth();
    return QSize(hint.width() + frame, height + frame);
}

QSize FittingScrollArea::minimumSizeHint() const
{
    // However short the window, the area can shrink and scroll.
    return QSize(QScrollArea::minimumSizeHint().width(), 48);
}
