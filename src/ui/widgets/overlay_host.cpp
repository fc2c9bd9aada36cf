#include "ui/widgets/overlay_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace {

// Whether the person typed anything into the panel's fields.
bool hasTyping(const QWidget *panel)
{
    for (const QLineEdit *field : panel->findChildren<QLineEdit *>())
        if (field->isModified())
            return true;
    for (const QTextEdit *text : panel->findChildren<QTextEdit *>())
        if (text->document()->isModified())
            return true;
    for (const QPlainTextEdit *text : panel->findChildren<QPlainTextEdit *>())
        if (text->document()->isModified())
            return true;
    return false;
}

} // namespace

namespace {

const char *const kHostProperty = "quillmartOverlayHost";

class Backdrop final : public QWidget
{
public:
    explicit Backdrop(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
    }

    std::function<void()> onOutsideClick;
    std::function<void()> onEscape;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 0x8A));
    }
    // A click closes the overlay only when it is pressed and released on the backdrop itself:
    // presses on the panel's own labels, cells and blank space bubble up here and are kept, and
    // so is the second press of a double-click begun on whatever opened the overlay.
    void mousePressEvent(QMouseEvent *event) override
    {
        _pressedOutside = event->button() == Qt::LeftButton && !childAt(event->position().toPoint());
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        _pressedOutside = false;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        const bool outside =
            _pressedOutside && event->button() == Qt::LeftButton && rect().contains(at) && !childAt(at);
        _pressedOutside = false;
        event->accept();
        if (outside && onOutsideClick)
            onOutsideClick();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && onEscape) {
            onEscape();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    bool _pressedOutside = false;
};

} // namespace

OverlayHost::OverlayHost(QWidget *area)
    : QObject(area)
    , _area(area)
{
    _area->setProperty(kHostProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    _area->installEventFilter(this);
    // Keys and focus anywhere in the program pass here first, so an open overlay can keep them.
    qApp->installEventFilter(this);
}

OverlayHost *OverlayHost::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant host = w->property(kHostProperty);
        if (host.isValid())
            return qobject_cast<OverlayHost *>(host.value<QObject *>());
    }
    return nullptr;
}

void OverlayHost::showDialog(QWidget *panel, bool dismissible)
{
    show(panel, false, dismissible);
}

void OverlayHost::showBottomSheet(QWidget *panel)
{
    show(panel, true, true);
}

void OverlayHost::show(QWidget *panel, bool sheet, bool dismissible)
{
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    auto *backdrop = new Backdrop(_area);
    backdrop->setGeometry(_area->rect());
    panel->setParent(backdrop);
    const auto close = [this, panel = QPointer<QWidget>(panel)] {
        if (panel)
            dismiss(panel);
    };
    if (dismissible) {
        // One rule for every dialog: a click outside closes it only while nothing was typed
        // into it; what was typed is never lost to a stray click (Escape and Cancel still close).
        backdrop->onOutsideClick = [close, panel = QPointer<QWidget>(panel)] {
            if (panel && !hasTyping(panel))
                close();
        };
        backdrop->onEscape = close;
    }
    panel->installEventFilter(this);
    // However the panel goes (deleted, closed, hidden), its backdrop goes with it.
    connect(panel, &QObject::destroyed, this, [this, backdrop] {
        for (size_t i = 0; i < _layers.size(); ++i) {
            if (_layers[i].backdrop == backdrop) {
                remove(i);
                return;
            }
        }
    });
    _layers.push_back(Layer{backdrop, panel, sheet, dismissible, focusBefore});
    place(_layers.back());
    backdrop->show();
    backdrop->raise();
    panel->show();
    // Focus goes into the panel so that typing reaches it, not the page behind.
    cycleFocus(panel, true);
    QWidget *focused = panel->focusWidget();
    if (!focused || !(focused == panel || panel->isAncestorOf(focused)))
        backdrop->setFocus();
}

void OverlayHost::place(const Layer &layer)
{
    layer.backdrop->setGeometry(_area->rect());
    if (!layer.panel)
        return;
    QWidget *panel = layer.panel;
    const QSize area = _area->size();
    QSize size = panel->sizeHint().expandedTo(panel->minimumSize());
    if (panel->maximumWidth() < QWIDGETSIZE_MAX)
        size.setWidth(panel->maximumWidth());
    if (layer.sheet) {
        size.setWidth(qMin(area.width(), 640));
        // As tall as it needs, leaving a band of backdrop above it to click.
        size.setHeight(
            qMin(panel->heightForWidth(size.width()) > 0 ? panel->heightForWidth(size.width()) : size.height(),
                 area.height() - 48));
        panel->setGeometry((area.width() - size.width()) / 2, area.height() - size.height(), size.width(),
                           size.height());
    } else {
        // Up to 8 px of shade above and below, so a tall dialog uses the height there is.
        size = size.boundedTo(area - QSize(48, 16));
        panel->setGeometry((area.width() - size.width()) / 2, (area.height() - size.height()) / 2, size.width(),
                           size.height());
    }
}

void OverlayHost::dismiss(QWidget *panel)
{
    for (size_t i = 0; i < _layers.size(); ++i) {
        if (_layers[i].panel == panel) {
            remove(i);
            emit dismissed(panel);
            return;
        }
    }
}

void OverlayHost::remove(size_t index)
{
    Layer layer = _layers[index];
    _layers.erase(_layers.begin() + qsizetype(index));
    layer.backdrop->hide();
    layer.backdrop->deleteLater();
    if (!_layers.empty() && _layers.back().panel)
        cycleFocus(_layers.back().panel, true);
    else if (layer.focusBefore && layer.focusBefore->isVisible())
        layer.focusBefore->setFocus(Qt::OtherFocusReason);
}

QWidget *OverlayHost::topPanel() const
{
    return _layers.empty() ? nullptr : _layers.back().panel.data();
}

QWidget *OverlayHost::topBackdrop() const
{
    return _layers.empty() ? nullptr : _layers.back().backdrop;
}

void OverlayHost::cycleFocus(QWidget *panel, bool forward)
{
    QList<QWidget *> chain;
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        if (w->isVisibleTo(panel) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain.append(w);
    }
    if (chain.isEmpty()) {
        if (panel->focusPolicy() != Qt::NoFocus)
            panel->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Tab order as Qt keeps it: follow nextInFocusChain from the panel.
    QList<QWidget *> ordered;
    for (QWidget *w = panel->nextInFocusChain(); w && w != panel && ordered.size() < 10000; w = w->nextInFocusChain()) {
        if (chain.contains(w) && !ordered.contains(w))
            ordered.append(w);
    }
    for (QWidget *w : chain) {
        if (!ordered.contains(w))
            ordered.append(w);
    }
    QWidget *current = QApplication::focusWidget();
    if (!current || !panel->isAncestorOf(current))
        current = panel->window()->focusWidget();
    const qsizetype at = ordered.indexOf(current);
    qsizetype next = 0;
    if (at < 0)
        next = forward ? 0 : ordered.size() - 1;
    else
        next = (at + (forward ? 1 : ordered.size() - 1)) % ordered.size();
    ordered[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    if (!_layers.empty() && _layers.back().panel && watched->isWidgetType()) {
        QWidget *panel = _layers.back().panel;
        auto *widget = static_cast<QWidget *>(watched);
        const bool inArea = _area->isAncestorOf(widget) || widget == _area;
        const bool inPanel = panel == widget || panel->isAncestorOf(widget);
        if (event->type() == QEvent::KeyPress && inPanel) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                cycleFocus(panel, key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        // Nothing behind the backdrop takes the keyboard while an overlay is open.
        if (event->type() == QEvent::FocusIn && inArea && !inPanel && widget != _layers.back().backdrop) {
            QMetaObject::invokeMethod(
                panel,
                [panel = QPointer<QWidget>(panel)] {
                    if (panel)
                        cycleFocus(panel, true);
                },
                Qt::QueuedConnection);
        }
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && inArea && !inPanel
            && widget != _layers.back().backdrop)
            return event->type() == QEvent::KeyPress;
    }
    if (watched == _area && event->type() == QEvent::Resize) {
        for (const Layer &layer : _layers)
            place(layer);
    }
    if (event->type() == QEvent::Close || event->type() == QEvent::HideToParent) {
        for (const Layer &layer : _layers) {
            if (layer.panel == watched) {
                dismiss(layer.panel);
                break;
            }
        }
        return false;
    }
    if (event->type() == QEvent::LayoutRequest) {
        for (const Layer &layer : _layers) {
            if (layer.panel == watched)
                place(layer);
        }
    }
    return QObject::eventFilter(watched, event);
}
