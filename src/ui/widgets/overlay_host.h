#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

// Shows the program's own dialogs and bottom sheets inside one area of the window (the part
// below the title bar), each over a shaded backdrop that covers only that area.
class OverlayHost final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverlayHost)

public:
    explicit OverlayHost(QWidget *area);

    // The host of the area that holds the widget, or nullptr.
    static OverlayHost *of(const QWidget *widget);

    // Centres the panel over a backdrop; a click on the backdrop or Escape closes it when dismissible.
    void showDialog(QWidget *panel, bool dismissible);
    // Raises the panel from the bottom edge; a click on the backdrop or Escape closes it.
    void showBottomSheet(QWidget *panel);
    // Closes the overlay that holds the panel and deletes the panel.
    void dismiss(QWidget *panel);

    int count() const { return int(_layers.size()); }
    QWidget *topPanel() const;
    // The backdrop of the top overlay, for checks of what it covers.
    QWidget *topBackdrop() const;
    QWidget *area() const { return _area; }

signals:
    void dismissed(QWidget *panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Layer
    {
        QWidget *backdrop;
        QPointer<QWidget> panel;
        bool sheet;
        bool dismissible;
        QPointer<QWidget> focusBefore; // where the keyboard goes back to when it closes
    };

    // Moves the focus to the next (or previous) focusable widget inside the panel, wrapping.
    static void cycleFocus(QWidget *panel, bool forward);

    void show(QWidget *panel, bool sheet, bool dismissible);
    void place(const Layer &layer);
    void remove(size_t index);

    QWidget *_area;
    std::vector<Layer> _layers;
};
