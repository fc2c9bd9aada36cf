/*
 * Builds the card a dialog is made of: a header, a body layout that callers fill and a
 * right-aligned row of buttons, stacked in one vertical layout. addButton remembers which button
 * answers Enter and which answers Escape, and keyPressEvent later clicks those two, so the
 * keyboard runs the same clicked handlers as the mouse. confirmation assembles a ready-made
 * question from the same pieces and leaves showing it to the caller. Closing goes through the
 * overlay host found around the dialog.
 */
#include "ui/widgets/app_dialog.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/fitting_scroll_area.h"
#include "ui/widgets/overlay_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

AppDialog::AppDialog(int width, QWidget *parent)
    : QFrame(parent)
    , _icon(new QLabel(this))
    , _title(new QLabel(this))
    , _body(new QVBoxLayout)
    , _buttons(new QHBoxLayout)
{
    setObjectName(QStringLiteral("appDialog"));
    // A click on the dialog's blank space keeps the keys in the dialog (Escape, Enter).
    setFocusPolicy(Qt::ClickFocus);
    setStyleSheet(QStringLiteral("AppDialog { background: white; border-radius: 20px; }"));
    if (width > 0)
        setFixedWidth(width);
    // The widget owns its effect. With a blur of 24 and an offset of 6 downwards, the shadow can
    // reach 18 pixels above the card and 30 below it.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    // A hidden widget takes no room in a layout, so until setHeader gives it a picture the title
    // starts at the left edge.
    _icon->hide();
    _title->setFont(AppTheme::font(15, QFont::Bold));
    _title->setWordWrap(true);
    header->addWidget(_icon);
    header->addWidget(_title, 1);
    layout->addLayout(header);

    _body->setSpacing(12);
    layout->addLayout(_body);

    _buttons->setSpacing(8);
    _buttons->addStretch(1);
    layout->addLayout(_buttons);
}

// Moves the existing body layout into a scroll area put at the same place in the outer layout.
// _body stays the same object, so body() keeps working for callers.
void AppDialog::letBodyScroll()
{
    auto *outer = static_cast<QVBoxLayout *>(layout());
    const int at = outer->indexOf(_body);
    outer->removeItem(_body);
    // setLayout refuses a layout that still belongs to another layout, so it must be free of its
    // parent first.
    _body->setParent(nullptr);
    auto *scroll = new FittingScrollArea(this);
    scroll->setObjectName(QStringLiteral("dialogBody"));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("dialogBodyContent"));
    content->setLayout(_body);
    scroll->setWidget(content);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QWidget#qt_scrollarea_viewport, QWidget#dialogBodyContent { background: white; }"));
    outer->insertWidget(at, scroll, 1);
    // The signal reports focus changes in the whole application, hence the ancestor test. With
    // scroll as the context object, the connection ends when the scroll area is destroyed.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget *, QWidget *now) {
        if (now && scroll->widget()->isAncestorOf(now)) {
            // After the layouts settle: a reason shown or hidden as the focus moves shifts the rows.
            QMetaObject::invokeMethod(
                scroll,
                [scroll, now = QPointer<QWidget>(now)] {
                    // By the time the queued call runs, the field may have been deleted or the
                    // focus may have moved on.
                    if (!now || !now->hasFocus())
                        return;
                    // The whole field, not only its text cursor (as ensureWidgetVisible would).
                    const QRect shown(now->mapTo(scroll->widget(), QPoint(0, 0)), now->size());
                    // The margin is counted from the centre: a field 40 high gets 20 + 8 = 28 each
                    // way, which shows all of it and about 8 pixels around it.
                    scroll->ensureVisible(shown.center().x(), shown.center().y(), 0, shown.height() / 2 + 8);
                },
                Qt::QueuedConnection);
        }
    });
}

void AppDialog::setHeader(AppIcon icon, const QColor &color, const QString &title)
{
    _icon->setPixmap(AppIcons::pixmap(icon, color, 28));
    _icon->show();
    _title->setText(title);
}

QString AppDialog::title() const
{
    return _title->text();
}

// The dialog keeps one button for each key: a later primary button, or a later one with the text
// "Cancel", replaces the earlier.
QPushButton *AppDialog::addButton(const QString &text, bool primary, bool danger)
{
    auto *button = new QPushButton(text, this);
    button->setCursor(Qt::PointingHandCursor);
    if (!primary && !danger)
        button->setProperty("flat", true);
    if (danger)
        button->setProperty("danger", true);
    // Outside a QDialog this does not make Enter in a field press the button; _default is what
    // keyPressEvent uses for that.
    button->setDefault(primary);
    if (primary)
        _default = button;
    if (text == QStringLiteral("Cancel"))
        _cancel = button;
    _buttons->addWidget(button);
    return button;
}

// Receives the keys that the focused child left unhandled. A disabled main or Cancel button is not
// clicked, and the key goes on to the base class.
void AppDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button is pressed; from a field, the dialog's main button.
        if (auto *focused = qobject_cast<QAbstractButton *>(focusWidget()); focused && isAncestorOf(focused)) {
            focused->click();
            return;
        }
        if (_default && _default->isEnabled()) {
            _default->click();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (_cancel && _cancel->isEnabled()) {
            _cancel->click();
            return;
        }
        break;
    default:
        break;
    }
    QFrame::keyPressEvent(event);
}

// The returned box has no parent yet, so the caller must place it; the field becomes a child of
// the box.
QWidget *AppDialog::labelledField(const QString &label, QLineEdit *field, AppIcon icon)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(AppTheme::label(label, 9, QFont::Medium, AppTheme::onSurfaceVariant, box));
    field->setObjectName(label);
    AppIcons::iconField(field, icon, label, AppTheme::onSurfaceVariant);
    // The label above names the field; the same words again inside it would only be cut short
    // in a narrow column.
    field->setPlaceholderText(QString());
    field->setMinimumHeight(40);
    // A prefilled text longer than the field then shows its beginning, not its end.
    field->setCursorPosition(0);
    layout->addWidget(field);
    return box;
}

AppDialog::Confirmation AppDialog::confirmation(int width, const QString &objectName, AppIcon icon, const QColor &color,
                                                const QString &title, const QString &message,
                                                const QColor &messageColor, const QString &confirmText,
                                                const QString &confirmName, bool danger)
{
    auto *dialog = new AppDialog(width);
    dialog->setObjectName(objectName);
    dialog->setHeader(icon, color, title);
    QLabel *text = AppTheme::label(message, 10, QFont::Normal, messageColor, dialog);
    text->setWordWrap(true);
    dialog->body()->addWidget(text);
    QPushButton *cancel = dialog->addButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // A danger button is not primary, so _default stays null and Enter confirms only while that
    // button itself has the focus.
    QPushButton *confirm = dialog->addButton(confirmText, !danger, danger);
    confirm->setObjectName(confirmName);
    connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    if (danger) {
        // What cannot be undone starts on Cancel; the dialog says so, and how to go ahead.
        QLabel *safe = AppTheme::label(tr("Cancel is chosen, so Enter changes nothing. Tab to “%1” to go ahead.")
                                           .arg(QString(confirmText).remove(QLatin1Char('&'))),
                                       9, QFont::Normal, AppTheme::grey, dialog, QStringLiteral("safeChoiceHint"));
        safe->setWordWrap(true);
        dialog->body()->addWidget(safe);
    }
    return {dialog, cancel, confirm};
}

// Does nothing while the dialog is in no overlay host.
void AppDialog::dismiss()
{
    if (OverlayHost *host = OverlayHost::of(this))
        host->dismiss(this);
}
