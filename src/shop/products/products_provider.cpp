#include "shop/products/products_provider.h"

#include "core/async/deliver.h"
#include "core/database/database.h"
#include "core/errors/app_error.h"

#include <QDebug>

#include <optional>

ProductsState ProductsState::failed(std::exception_ptr exception)
{
    return {Status::Error, {}, describeException(exception), exception};
}

ProductsNotifier::ProductsNotifier(std::shared_ptr<CatalogueStore> store)
    : _data(std::move(store))
{
    loadProducts();
}

QFuture<void> ProductsNotifier::loadProducts()
{
    // A catalogue read before stays on screen while the shop server is away: the cashier goes
    // on building the bill from it, and the next load once the server answers brings it up to
    // date. Any other failure is shown.
    std::optional<SharedList<Product>> before;
    if (_state.hasData())
        before = _state.products;
    setState(ProductsState::loading());
    return deliver(_data->loadProducts(), this, [this, before](const QFuture<SharedList<Product>> &done) {
        try {
            setState(ProductsState::data(done.result()));
        } catch (const DatabaseError &e) {
            if (before && e.kind() == DatabaseError::Kind::ConnectionLost) {
                qWarning().noquote() << QStringLiteral("Products kept as they were read: ") + e.message();
                setState(ProductsState::data(*before));
                return;
            }
            setState(ProductsState::failed(std::current_exception()));
        } catch (...) {
            setState(ProductsState::failed(std::current_exception()));
        }
    });
}

QFuture<void> ProductsNotifier::refreshQuietly()
{
    if (!_state.hasData())
        return loadProducts();
    return deliver(_data->loadProducts(), this, [this](const QFuture<SharedList<Product>> &done) {
        try {
            if (_state.hasData()) // a full load since would have its own result
                setState(ProductsState::data(done.result()));
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Products Error: ") + describeCurrentException();
        }
    });
}

QFuture<qint64> ProductsNotifier::reloadAfter(QFuture<qint64> change)
{
    return deliver(change, this, [this](qint64 result) {
        // Only reached after success: a failure goes back through the future as it is.
        loadProducts();
        return result;
    });
}

QFuture<qint64> ProductsNotifier::addProduct(const Product &product)
{
    return reloadAfter(_data->addProduct(product));
}

QFuture<qint64> ProductsNotifier::updateProduct(const Product &product)
{
    return reloadAfter(_data->updateProduct(product));
}

QFuture<qint64> ProductsNotifier::editProduct(const Product &shown, const Product &edited)
{
    return reloadAfter(_data->editProduct(shown, edited));
}

QFuture<qint64> ProductsNotifier::deleteProduct(qint64 id)
{
    return reloadAfter(_data->deleteProduct(id));
}

void ProductsNotifier::setState(ProductsState state)
{
    _state = std::move(state);
    emit changed();
}
