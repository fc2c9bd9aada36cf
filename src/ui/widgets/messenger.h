#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <vector>

class QLabel;
class QTimer;
class QWidget;

// The short messages at the bottom of the window. They queue: each shows for its own
// duration, then the next one follows; an outcome the user must see now (showNow) takes the
// place of whatever is shown and waiting.
class Messenger final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Messenger)

public:
    static constexpr int kDefaultDurationMs = 4000;

    explicit Messenger(QWidget *area);

    // The messenger of the area that holds the widget, or nullptr.
    static Messenger *of(const QWidget *widget);

    // Floating: a rounded card above the bottom edge; AtEdge: a bar along the bottom edge.
    enum class Placement { Floating, AtEdge };

    void showMessage(const QString &text, const QColor &background = QColor(0x32, 0x32, 0x32),
                     int durationMs = kDefaultDurationMs, Placement placement = Placement::Floating);
    // Shows the message at once, in place of the one on screen, and drops those waiting. With
    // kUntilDismissed it stays until the next message of any kind, or hideCurrent().
    static constexpr int kUntilDismissed = 0;
    void showNow(const QString &text, const QColor &background, int durationMs,
                 Placement placement = Placement::Floating);
    // Floating messages stay off the widget (a page's action buttons, its hint line) while it
    // shows: beside it when it stands at the right, above it when it lies along the bottom.
    void keepClear(QWidget *widget);

    // Removes the message on screen at once; the next one in the queue follows.
    void hideCurrent();

    // The message on screen, or an empty text.
    QString currentText() const;
    int pendingCount() const { return int(_queue.size()); }

signals:
    void messageShown(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Message
    {
        QString text;
        QColor background;
        int durationMs;
        Placement placement;
    };

    void showNext();
    void place();

    QWidget *_area;
    QLabel *_label;
    QTimer *_timer;
    std::deque<Message> _queue;
    std::vector<QPointer<QWidget>> _keepClear;
    bool _showing = false;
    bool _untilDismissed = false;
    Placement _placement = Placement::Floating;
};
