#include "shop/products/products_provider.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"

#include <QDebug>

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
    setState(ProductsState::loading());
    return deliver(_data->loadProducts(), this, [this](const QFuture<SharedList<Product>> &done) {
        try {
            setState(ProductsState::data(done.result()));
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
