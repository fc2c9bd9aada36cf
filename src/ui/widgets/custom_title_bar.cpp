/*
 * Draws a window's title bar and does the work of a native one: dragging, double click to maximize
 * or restore, and three caption buttons. Mouse handlers share _pressed and _pressedAt to tell a
 * drag from a click. Buttons and double clicks only ask the window to change; the bar then learns
 * the result through an event filter on that window, which updates _isMaximized and the middle
 * button's glyph together. The filter is installed when the bar is shown, and the state is read
 * once at that point.
 */
#include "ui/widgets/custom_title_bar.h"

#include <QApplication>

#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

// A caption button in the style of the desktop's own: white glyph, faint hover, red close.
class CaptionButton final : public QAbstractButton
{
public:
    CaptionButton(CustomTitleBar::Caption caption, QWidget *parent)
        : QAbstractButton(parent)
        , _caption(caption)
    {
        setMinimumWidth(46);
        // The width stays at the hinted 46 while the height stretches to fill the bar.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // Clicking a caption button leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

    void setCaption(CustomTitleBar::Caption caption)
    {
        _caption = caption;
        update();
    }
    CustomTitleBar::Caption caption() const { return _caption; }
    QSize sizeHint() const override { return {46, 40}; }

protected:
    // Glyphs are placed around the centre, so they follow the bar's height. At 46 by 40 the centre
    // is (23, 20), and the Maximize square runs from (18.5, 15.5) to (27.5, 24.5).
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool close = _caption == CustomTitleBar::Caption::Close;
        if (underMouse() || isDown()) {
            // White is laid over the bar at 0x1A of 255, about 10%, on hover and 0x33, 20%, while
            // pressed. Close uses the same red for both.
            QColor hover = close ? QColor(0xE8, 0x11, 0x23) : QColor(255, 255, 255, isDown() ? 0x33 : 0x1A);
            p.fillRect(rect(), hover);
        }
        // Only the diagonals of the close cross need smoothing; the straight lines of the other
        // glyphs stay sharp without it.
        p.setRenderHint(QPainter::Antialiasing, close);
        p.setPen(QPen(Qt::white, 1.0));
        const QPointF c = QRectF(rect()).center();
        switch (_caption) {
        case CustomTitleBar::Caption::Minimize:
            p.drawLine(QPointF(c.x() - 5, c.y() + 0.5), QPointF(c.x() + 5, c.y() + 0.5));
            break;
        case CustomTitleBar::Caption::Maximize:
            p.drawRect(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9));
            break;
        case CustomTitleBar::Caption::Restore:
            p.drawRect(QRectF(c.x() - 4.5, c.y() - 2.5, 7, 7));
            // The visible part of a second square behind the first, shifted 2 right and 2 up. Both
            // together fill the same 9 by 9 area as the Maximize glyph.
            p.drawPolyline(QPolygonF({QPointF(c.x() - 2.5, c.y() - 2.5), QPointF(c.x() - 2.5, c.y() - 4.5),
                                      QPointF(c.x() + 4.5, c.y() - 4.5), QPointF(c.x() + 4.5, c.y() + 2.5),
                                      QPointF(c.x() + 2.5, c.y() + 2.5)}));
            break;
        case CustomTitleBar::Caption::Close:
            p.drawLine(QPointF(c.x() - 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 5));
            p.drawLine(QPointF(c.x() + 5, c.y() - 5), QPointF(c.x() - 5, c.y() + 5));
            break;
        }
    }
    void enterEvent(QEnterEvent *event) override
    {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    CustomTitleBar::Caption _caption;
};

} // namespace

CustomTitleBar::CustomTitleBar(int height, const QString &title, QWidget *parent)
    : QWidget(parent)
    , _minimize(new CaptionButton(Caption::Minimize, this))
    , _maximize(new CaptionButton(Caption::Maximize, this))
    , _close(new CaptionButton(Caption::Close, this))
{
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(height);
    _minimize->setObjectName(QStringLiteral("minimizeButton"));
    _maximize->setObjectName(QStringLiteral("maximizeButton"));
    _close->setObjectName(QStringLiteral("closeButton"));
    _minimize->setAccessibleName(tr("Minimize"));
    _maximize->setAccessibleName(tr("Maximize or restore"));
    _close->setAccessibleName(tr("Close"));
    _minimize->setToolTip(tr("Minimize"));
    _maximize->setToolTip(tr("Maximize or restore"));
    _close->setToolTip(tr("Close"));

    auto *layout = new QHBoxLayout(this);
    // No margin at the right, top or bottom, so the close button reaches the corner of the bar.
    layout->setContentsMargins(12, 0, 0, 0);
    layout->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(AppIcon::Storefront, Qt::white, 18));
    // Presses on the icon, and on the title text below, pass through to the bar, so a drag or
    // double click can start there too.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *text = new QLabel(title, this);
    text->setObjectName(QStringLiteral("titleText"));
    text->setFont(AppTheme::font(10, QFont::DemiBold));
    text->setStyleSheet(QStringLiteral("color: white;"));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
    layout->addWidget(text);
    layout->addStretch(1);
    layout->setSpacing(0);
    layout->addWidget(_minimize);
    layout->addWidget(_maximize);
    layout->addWidget(_close);

    // window() is looked up at the click, so the buttons act on whichever window holds the bar
    // then.
    connect(_minimize, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(_maximize, &QAbstractButton::clicked, this, [this] {
        // The flag follows the window's state events, not the click.
        if (_isMaximized)
            window()->showNormal();
        else
            maximizeWindow(window());
    });
    connect(_close, &QAbstractButton::clicked, this, [this] { window()->close(); });
}

// The cast holds because the constructor makes _maximize a CaptionButton.
CustomTitleBar::Caption CustomTitleBar::middleCaption() const
{
    return static_cast<CaptionButton *>(_maximize)->caption();
}

// The bar may be placed in its final window only after construction, so the window to watch is
// settled here. Showing it again in the same window changes nothing; in another one, the filter
// moves over.
void CustomTitleBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_watchedWindow != window()) {
        if (_watchedWindow)
            _watchedWindow->removeEventFilter(this);
        _watchedWindow = window();
        _watchedWindow->installEventFilter(this);
        _initWindowState();
    }
}

void CustomTitleBar::_initWindowState()
{
    setMaximizedFlag(window()->isMaximized());
}

void CustomTitleBar::setMaximizedFlag(bool maximized)
{
    _isMaximized = maximized;
    static_cast<CaptionButton *>(_maximize)->setCaption(maximized ? Caption::Restore : Caption::Maximize);
}

// Only observes: the result comes from the base class, so the window still handles its own event.
bool CustomTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _watchedWindow && event->type() == QEvent::WindowStateChange) {
        // A maximized window that is minimized carries both flags, so the check below leaves the
        // Restore glyph in place for when it comes back.
        const bool maximized = _watchedWindow->windowState() & Qt::WindowMaximized;
        // Minimising is not a restore: keep the flag as it was.
        if (!(_watchedWindow->windowState() & Qt::WindowMinimized))
            setMaximizedFlag(maximized);
    }
    return QWidget::eventFilter(watched, event);
}

void CustomTitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, AppTheme::titleBarStart);
    gradient.setColorAt(1, AppTheme::titleBarEnd);
    p.fillRect(rect(), gradient);
}

void CustomTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The move starts once the mouse is dragged: handing the pointer to the window
        // manager on the press would swallow the second click of a double click.
        _pressedAt = event->globalPosition().toPoint();
        _pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// The distance is the sum of both axes: with a start distance of 10, moving 6 across and 4 down
// starts the move, 5 and 4 does not.
void CustomTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (_pressed && (event->buttons() & Qt::LeftButton)
        && (event->globalPosition().toPoint() - _pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the hand-over, so one press asks for one move at most, even if the
        // release never reaches this widget.
        _pressed = false;
        // The handle is null until the native window has been created.
        if (QWindow *handle = window()->windowHandle())
            handle->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CustomTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    _pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void CustomTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Qt delivers the second press as this event, not as a press; with the flag down, moving
        // the mouse before the release starts no drag.
        _pressed = false;
        _toggleMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// Asks the window itself, not _isMaximized; the flag and glyph follow through eventFilter.
void CustomTitleBar::_toggleMaximized()
{
    if (window()->isMaximized())
        window()->showNormal();
    else
        maximizeWindow(window());
}

void CustomTitleBar::maximizeWindow(QWidget *window)
{
    // A window of fixed size cannot be maximised: lift the limits first; the window sets
    // them again when it is restored.
    window->setMinimumSize(0, 0);
    // QWIDGETSIZE_MAX is Qt's default maximum, which means no limit.
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->showMaximized();
}
