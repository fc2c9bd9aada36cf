#pragma once

#include <QScrollArea>

// A scroll area that asks for the whole height of what it holds, so the dialog or sheet around it
// grows to fit its content and scrolls only when the window is too short for it.
class FittingScrollArea final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FittingScrollArea)

public:
    explicit FittingScrollArea(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
