#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

// The window's own title bar: drag to move, double click to maximise or restore, and the
// minimise, maximise/restore and close buttons.
class CustomTitleBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomTitleBar)

public:
    enum class Caption { Minimize, Maximize, Restore, Close };

    CustomTitleBar(int height, const QString &title, QWidget *parent = nullptr);

    bool isMaximized() const { return _isMaximized; }
    // What the middle button offers now: Maximize or Restore.
    Caption middleCaption() const;

    QAbstractButton *minimizeButton() const { return _minimize; }
    QAbstractButton *maximizeButton() const { return _maximize; }
    QAbstractButton *closeButton() const { return _close; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _initWindowState();
    void _toggleMaximized();
    static void maximizeWindow(QWidget *window);
    void setMaximizedFlag(bool maximized);

    QPoint _pressedAt;
    bool _pressed = false;
    bool _isMaximized = false;
    QWidget *_watchedWindow = nullptr;
    QAbstractButton *_minimize;
    QAbstractButton *_maximize;
    QAbstractButton *_close;
};
