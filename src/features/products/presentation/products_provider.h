#pragma once

#include "core/providers/provider.h"
#include "features/products/presentation/products_state.h"

#include <QFuture>
#include <QObject>

#include <memory>

class DatabaseThread;
class ProductsRepository;

// Holds the catalogue state. Lives on the UI thread; the repository runs on the database thread.
class ProductsNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductsNotifier)

public:
    // Starts the first load at once.
    ProductsNotifier(std::shared_ptr<ProductsRepository> repository, DatabaseThread &databaseThread);

    const ProductsState &state() const { return _state; }

    // Sets loading, then data or error. The returned future never fails.
    QFuture<void> loadProducts();
    // Each reloads the catalogue after it succeeds; a failure goes back through the future
    // and leaves the state as it was.
    QFuture<qint64> addProduct(const Product &product);
    QFuture<qint64> updateProduct(const Product &product);
    QFuture<qint64> deleteProduct(qint64 id);

signals:
    void changed();

private:
    template <typename Job> QFuture<qint64> changeThenReload(Job job);
    void setState(ProductsState state);

    // Shared with the jobs in flight, which may outlive this holder.
    std::shared_ptr<ProductsRepository> _repository;
    DatabaseThread &_databaseThread;
    ProductsState _state;
};

extern const Provider<ProductsNotifier> productsProvider;
