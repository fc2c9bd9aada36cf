#include "features/products/presentation/products_provider.h"

#include "core/database/database_thread.h"
#include "core/errors/app_error.h"
#include "core/providers/provider_container.h"
#include "features/products/data/products_repository.h"

ProductsState ProductsState::failed(std::exception_ptr exception)
{
    return {Status::Error, {}, describeException(exception), exception};
}

ProductsNotifier::ProductsNotifier(ProductsRepository &repository, DatabaseThread &databaseThread)
    : _repository(repository)
    , _databaseThread(databaseThread)
{
    loadProducts();
}

QFuture<void> ProductsNotifier::loadProducts()
{
    setState(ProductsState::loading());
    ProductsRepository *repository = &_repository;
    return _databaseThread.submit([repository] { return repository->getAllProducts(); })
        .then(this, [this](QFuture<QList<Product>> loaded) {
            try {
                setState(ProductsState::data(loaded.result()));
            } catch (...) {
                setState(ProductsState::failed(std::current_exception()));
            }
        });
}

template <typename Job> QFuture<qint64> ProductsNotifier::changeThenReload(Job job)
{
    return _databaseThread.submit(std::move(job)).then(this, [this](QFuture<qint64> done) {
        const qint64 result = done.result(); // rethrows: no reload after a failure
        loadProducts();
        return result;
    });
}

QFuture<qint64> ProductsNotifier::addProduct(const Product &product)
{
    return changeThenReload([repository = &_repository, product] { return repository->addProduct(product); });
}

QFuture<qint64> ProductsNotifier::updateProduct(const Product &product)
{
    return changeThenReload([repository = &_repository, product] { return repository->updateProduct(product); });
}

QFuture<qint64> ProductsNotifier::deleteProduct(qint64 id)
{
    return changeThenReload([repository = &_repository, id] { return repository->deleteProduct(id); });
}

void ProductsNotifier::setState(ProductsState state)
{
    _state = std::move(state);
    emit changed();
}

const Provider<ProductsNotifier> productsProvider{"productsProvider", [](ProviderContainer &container) {
                                                      return std::make_unique<ProductsNotifier>(
                                                          container.read(productsRepositoryProvider),
                                                          container.databaseThread());
                                                  }};
