/*
 * Draws a three-quarter arc that turns while the widget is shown: showEvent starts the timer, each
 * tick advances _angle and asks for a repaint, and hideEvent stops it.
 */
#include "ui/widgets/progress_spinner.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QTimer>

ProgressSpinner::ProgressSpinner(QWidget *parent)
    : QWidget(parent)
    , _timer(new QTimer(this))
{
    setFixedSize(40, 40);
    _timer->setInterval(16);
    connect(_timer, &QTimer::timeout, this, [this] {
        // 8 degrees every 16 ms make a full turn in 45 ticks, about 0.72 s.
        _angle = (_angle + 8) % 360;
        update();
    });
}

void ProgressSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::primary, 4, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree, anticlockwise; the minus sign makes it turn
    // clockwise.
    p.drawArc(QRectF(rect()).adjusted(4, 4, -4, -4), -_angle * 16, 270 * 16);
}

void ProgressSpinner::showEvent(QShowEvent *event)
{
    _timer->start();
    QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent *event)
{
    _timer->stop();
    QWidget::hideEvent(event);
}
