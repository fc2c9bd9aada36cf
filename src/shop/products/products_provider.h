#pragma once

#include "shop/products/catalogue_store.h"
#include "shop/products/products_state.h"

#include <QFuture>
#include <QObject>

#include <memory>

// Holds the catalogue state. Lives on the UI thread; the catalogue is read and changed
// through the store (the data service).
class ProductsNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductsNotifier)

public:
    // Starts the first load at once.
    explicit ProductsNotifier(std::shared_ptr<CatalogueStore> store);

    const ProductsState &state() const { return _state; }

    // Sets loading, then data or error. The returned future never fails.
    QFuture<void> loadProducts();
    // Reads the catalogue again while the screens keep showing the one they have (a change
    // heard from another counter, in the middle of a cashier's typing): the new list takes
    // its place when it comes. A failure keeps the list and is only logged. Never fails.
    QFuture<void> refreshQuietly();
    // Each reloads the catalogue after it succeeds; a failure goes back through the future
    // and leaves the state as it was.
    QFuture<qint64> addProduct(const Product &product);
    QFuture<qint64> updateProduct(const Product &product);
    QFuture<qint64> editProduct(const Product &shown, const Product &edited);
    QFuture<qint64> deleteProduct(qint64 id);

signals:
    void changed();

private:
    QFuture<qint64> reloadAfter(QFuture<qint64> change);
    void setState(ProductsState state);

    std::shared_ptr<CatalogueStore> _data;
    ProductsState _state;
};
