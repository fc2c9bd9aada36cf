#pragma once

#include <QWidget>

class QTimer;

// An indeterminate circular progress indicator; it only animates while visible.
class ProgressSpinner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressSpinner)

public:
    explicit ProgressSpinner(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *_timer;
    int _angle = 0;
};
