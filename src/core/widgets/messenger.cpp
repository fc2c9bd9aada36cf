#include "core/widgets/messenger.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVariant>

namespace {
const char *const kMessengerProperty = "quillmartMessenger";
}

Messenger::Messenger(QWidget *area)
    : QObject(area)
    , _area(area)
    , _label(new QLabel(area))
    , _timer(new QTimer(this))
{
    _area->setProperty(kMessengerProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    _area->installEventFilter(this);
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

void Messenger::showMessage(const QString &text, const QColor &background, int durationMs)
{
    _queue.push_back(Message{text, background, durationMs});
    if (!_showing)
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
    _label->setText(message.text);
    _label->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; border-radius: 6px; padding: 14px 16px; }")
            .arg(message.background.name()));
    place();
    _label->show();
    _label->raise();
    _timer->start(message.durationMs);
    emit messageShown(message.text);
}

void Messenger::place()
{
    const int width = qMin(_area->width() - 32, 720);
    const int height = _label->heightForWidth(width);
    _label->setGeometry((_area->width() - width) / 2, _area->height() - height - 16, width, height);
}

bool Messenger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _area && event->type() == QEvent::Resize && _showing)
        place();
    // Keep the message above dialogs opened after it.
    if (watched == _area && event->type() == QEvent::ChildAdded && _showing)
        QTimer::singleShot(0, _label, [this] { _label->raise(); });
    return QObject::eventFilter(watched, event);
}
