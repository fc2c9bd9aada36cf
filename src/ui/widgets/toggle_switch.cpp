/*
 * Paints a checkable button as a switch: the base class keeps the state and handles clicks and
 * keys, and paintEvent draws track, knob and focus ring from isChecked().
 */
#include "ui/widgets/toggle_switch.h"

#include "ui/theme/app_theme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    // At 52 by 32 the track is 48 by 24, starting at (2, 4).
    const QRectF track(2, 4, width() - 4, height() - 8);
    p.setPen(on ? Qt::NoPen : QPen(AppTheme::outline, 2));
    p.setBrush(on ? AppTheme::primary : QColor(0xE0, 0xE2, 0xEC));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // With that track the knob is 16 wide when on and 12 when off.
    const qreal knob = on ? track.height() - 8 : track.height() - 12;
    // Half the track's height in from either end: x is 38 when on, 14 when off.
    const QPointF centre(on ? track.right() - track.height() / 2 : track.left() + track.height() / 2,
                         track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(Qt::white) : AppTheme::outline);
    p.drawEllipse(centre, knob / 2, knob / 2);
    if (hasFocus()) {
        p.setPen(QPen(AppTheme::primary, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the one-pixel line inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }
}
