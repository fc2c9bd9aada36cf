#pragma once

#include <QWidget>

class CustomTitleBar;
class HomeScreen;
class Messenger;
class OverlayHost;
class ProviderContainer;

// The program's window: the title bar on top and, below it, the home screen, with the
// dialogs, sheets and messages that show over it.
class MyApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyApp)

public:
    static constexpr int kTitleBarHeight = 40;
    static constexpr QSize kWindowSize{1280, 720};

    explicit MyApp(ProviderContainer &container, QWidget *parent = nullptr);

    // Brings the window to its start state (normal, 1280 x 720, centred on the screen under
    // the mouse pointer) and shows it with the input focus.
    void prepareAndShow();

    CustomTitleBar *titleBar() const { return _titleBar; }
    QWidget *contentArea() const { return _content; }
    HomeScreen *homeScreen() const { return _home; }
    OverlayHost *overlays() const { return _overlays; }
    Messenger *messenger() const { return _messenger; }

    // Where a window of the wanted size goes on a screen's work area: centred when the area
    // holds it, otherwise shrunk to the area, so the title bar is always on screen.
    static QRect fittedGeometry(const QRect &workArea, QSize wanted);

protected:
    void changeEvent(QEvent *event) override;

private:
    void centre();

    QSize _normalSize = kWindowSize;

    CustomTitleBar *_titleBar;
    QWidget *_content;
    HomeScreen *_home;
    OverlayHost *_overlays;
    Messenger *_messenger;
};
