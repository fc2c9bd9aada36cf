#pragma once

#include "core/providers/provider.h"

#include <QObject>

// The index of the page the home screen shows, 0 (Home) to 5 (Settings).
class NavigationNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationNotifier)

public:
    static constexpr int kPageCount = 6;

    NavigationNotifier() = default;

    int index() const { return _index; }
    void setIndex(int index);

signals:
    void changed();

private:
    int _index = 0;
};

extern const Provider<NavigationNotifier> navigationProvider;
