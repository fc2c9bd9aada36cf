#pragma once

#include "core/providers/provider.h"

#include <QObject>

#include <optional>

// The index of the page the home screen shows, 0 (Home) to 6 (Settings).
class NavigationNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationNotifier)

public:
    static constexpr int kPageCount = 7;
    static constexpr int kStockPage = 3;

    NavigationNotifier() = default;

    int index() const { return _index; }
    void setIndex(int index);

    // Shows the Stock page with the product's form open (from a page that found something to
    // mend in it). The page takes the request once it can: built, shown, its catalogue read.
    void openProduct(qint64 id);
    std::optional<qint64> askedProduct() const { return _productAsked; }
    void clearProductAsked() { _productAsked.reset(); }

signals:
    void changed();
    void productAsked(qint64 id);

private:
    int _index = 0;
    std::optional<qint64> _productAsked;
};

extern const Provider<NavigationNotifier> navigationProvider;
