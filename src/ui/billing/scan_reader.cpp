#include "ui/billing/scan_reader.h"

#include <QApplication>
#include <QKeyEvent>

ScanReader::ScanReader(QWidget *scope, std::function<qint64()> nowMs, std::function<bool(const QString &)> isCode,
                       QObject *parent)
    : QObject(parent)
    , _scope(scope)
    , _nowMs(std::move(nowMs))
    , _isCode(std::move(isCode))
{
}

ScanReader::~ScanReader()
{
    setActive(false);
}

void ScanReader::setActive(bool active)
{
    if (active == _active)
        return;
    _active = active;
    _burst.clear();
    if (active)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool ScanReader::inScope(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && (widget == _scope || _scope->isAncestorOf(widget));
}

bool ScanReader::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !inScope(watched))
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const qint64 now = _nowMs();
    const bool quick = !_burst.isEmpty() && now - _lastKeyMs <= kScannerGapMs;
    const QString text = key->text();
    const bool printable = text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace()
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));

    if (printable) {
        if (!quick) {
            // A new burst: what the field holds before it.
            _burst.clear();
            _field = qobject_cast<QLineEdit *>(watched);
            if (_field) {
                _fieldText = _field->text();
                _fieldCursor = _field->cursorPosition();
            }
        }
        _burst += text;
        _lastKeyMs = now;
        return QObject::eventFilter(watched, event);
    }
    const QString burst = std::exchange(_burst, {});
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && quick && burst.size() >= kShortestCode
        && _isCode(burst)) {
        if (_field) {
            _field->setText(_fieldText);
            _field->setCursorPosition(_fieldCursor);
        }
        emit scanned(burst);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
