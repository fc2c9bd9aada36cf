/*
 * Shows one message at a time in a label laid over the bottom of the area. Messages wait in
 * _queue; showNext takes the front one, sets its style and place, and starts the timer, whose
 * timeout calls showNext again. _showing has to be cleared before that call, because showNext
 * returns at once on an empty queue and would leave it set. An event filter on the area places the
 * label anew on resize.
 */
#include "ui/widgets/messenger.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {
const char *const kMessengerProperty = "quillmartMessenger";
}

Messenger::Messenger(QWidget *area)
    : QObject(area)
    , _area(area)
    , _label(new QLabel(area))
    , _timer(new QTimer(this))
{
    // Stored as QObject * so that of() can read back the same type and cast it to Messenger.
    _area->setProperty(kMessengerProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    _area->installEventFilter(this);
    _label->setObjectName(QStringLiteral("message"));
    _label->setWordWrap(true);
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    _label->hide();
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, [this] {
        _label->hide();
        _showing = false;
        showNext();
    });
}

Messenger *Messenger::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kMessengerProperty);
        if (value.isValid())
            return qobject_cast<Messenger *>(value.value<QObject *>());
    }
    return nullptr;
}

void Messenger::showMessage(const QString &text, const QColor &background, int durationMs, Placement placement)
{
    _queue.push_back(Message{text, background, durationMs, placement});
    if (!_showing)
        showNext();
    else if (_untilDismissed)
        hideCurrent(); // the user acted since: what they did next is said
}

void Messenger::showNow(const QString &text, const QColor &background, int durationMs, Placement placement)
{
    _queue.clear();
    // showNext starts no timer for a message kept until dismissed, so the old one left running
    // would hide it.
    _timer->stop();
    _showing = false;
    _queue.push_back(Message{text, background, durationMs, placement});
    showNext();
}

void Messenger::hideCurrent()
{
    if (!_showing)
        return;
    _timer->stop();
    _label->hide();
    _showing = false;
    showNext();
}

QString Messenger::currentText() const
{
    return _showing ? _label->text() : QString();
}

void Messenger::showNext()
{
    if (_queue.empty())
        return;
    const Message message = _queue.front();
    _queue.pop_front();
    _showing = true;
    _placement = message.placement;
    _label->setText(message.text);
    _label->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; border-radius: %2px; padding: 14px 16px; }")
            .arg(message.background.name())
            .arg(_placement == Placement::Floating ? 6 : 0));
    place();
    _label->show();
    _label->raise();
    _untilDismissed = message.durationMs <= 0;
    if (!_untilDismissed)
        _timer->start(message.durationMs);
    emit messageShown(message.text);
}

void Messenger::place()
{
    if (_placement == Placement::AtEdge) {
        const int height = _label->heightForWidth(_area->width());
        _label->setGeometry(0, _area->height() - height, _area->width(), height);
        return;
    }
    QRect free = _area->rect();
    for (const QPointer<QWidget> &widget : _keepClear) {
        if (!widget || !widget->isVisible() || !_area->isAncestorOf(widget))
            continue;
        const QRect taken(widget->mapTo(_area, QPoint(0, 0)), widget->size());
        // Each widget is tested against the room left by those before it. In an area 1000 wide the
        // centre is x = 499, so a button whose left edge is at 800 moves the right edge to 799. A
        // widget that fits none of the three cases takes no room.
        if (taken.left() > free.center().x())
            free.setRight(qMin(free.right(), taken.left() - 1));
        else if (taken.right() < free.center().x() && taken.height() > free.height() / 2)
            free.setLeft(qMax(free.left(), taken.right() + 1)); // a rail down the left side
        else if (taken.top() > free.center().y())
            free.setBottom(qMin(free.bottom(), taken.top() - 1));
    }
    // With 1000 by 600 free and a label 48 high, the width is 720, the left edge 140 and the top
    // 600 - 48 - 16 = 536. The floor of 120 holds even when less is free.
    const int width = qMax(120, qMin(free.width() - 32, 720));
    const int height = _label->heightForWidth(width);
    _label->setGeometry(free.left() + (free.width() - width) / 2, free.bottom() + 1 - height - 16, width, height);
}

void Messenger::keepClear(QWidget *widget)
{
    _keepClear.erase(
        std::remove_if(_keepClear.begin(), _keepClear.end(), [](const QPointer<QWidget> &w) { return w.isNull(); }),
        _keepClear.end());
    if (std::find(_keepClear.begin(), _keepClear.end(), widget) == _keepClear.end())
        _keepClear.emplace_back(widget);
}

// The raise waits for the event loop because ChildAdded arrives while the child is still being
// added, before it can be raised itself.
bool Messenger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _area && event->type() == QEvent::Resize && _showing)
        place();
    // Keep the message above dialogs opened after it.
    if (watched == _area && event->type() == QEvent::ChildAdded && _showing)
        QTimer::singleShot(0, _label, [this] { _label->raise(); });
    return QObject::eventFilter(watched, event);
}
