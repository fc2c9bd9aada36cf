#pragma once

#include "ui/theme/app_icons.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The white rounded card of the program's dialogs: a header, a body and a row of buttons.
class AppDialog final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDialog)

public:
    explicit AppDialog(int width = -1, QWidget *parent = nullptr);

    void setHeader(AppIcon icon, const QColor &color, const QString &title);
    QVBoxLayout *body() const { return _body; }
    // The body scrolls under the header, above the buttons, when the window is too short for it
    // (a long form); the field given the focus scrolls into sight. Called before the body is filled.
    void letBodyScroll();
    // Buttons line up at the right, in the order they are added. Enter in a field presses the
    // primary one; Escape presses one whose text is "Cancel".
    QPushButton *addButton(const QString &text, bool primary = false, bool danger = false);

    QString title() const;

    // A form field under its label; the label also names the field for screen readers.
    static QWidget *labelledField(const QString &label, QLineEdit *field, AppIcon icon);

    // A question: the message, then "Cancel" (named "cancel", which closes it) and the
    // confirming button (named confirmName). The caller connects the confirming button. A danger
    // question says that Cancel is chosen (the caller gives Cancel the focus).
    struct Confirmation
    {
        AppDialog *dialog;
        QPushButton *cancel;
        QPushButton *confirm;
    };
    static Confirmation confirmation(int width, const QString &objectName, AppIcon icon, const QColor &color,
                                     const QString &title, const QString &message, const QColor &messageColor,
                                     const QString &confirmText, const QString &confirmName, bool danger);

    // Closes the dialog through its overlay host (QWidget::close() does the same).
    void dismiss();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *_default = nullptr;
    QPushButton *_cancel = nullptr;
    QLabel *_icon;
    QLabel *_title;
    QVBoxLayout *_body;
    QHBoxLayout *_buttons;
};
