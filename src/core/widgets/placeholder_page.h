#pragma once

#include <QWidget>

// A page whose feature is not built yet: its heading only.
class PlaceholderPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderPage)

public:
    explicit PlaceholderPage(const QString &heading, QWidget *parent = nullptr);
};
