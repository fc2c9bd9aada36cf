#include "features/products/presentation/products_provider.h"

#include "core/async/deliver.h"
#include "core/database/database_thread.h"
#include "core/errors/app_error.h"
#include "core/providers/provider_container.h"
#include "features/products/data/products_repository.h"

ProductsState ProductsState::failed(std::exception_ptr exception)
{
    return {Status::Error, {}, describeException(exception), exception};
}

ProductsNotifier::ProductsNotifier(std::shared_ptr<ProductsRepository> repository, DatabaseThread &databaseThread)
    : _repository(std::move(repository))
    , _databaseThread(databaseThread)
{
    loadProducts();
}

QFuture<void> ProductsNotifier::loadProducts()
{
    setState(ProductsState::loading());
    auto loaded = _databaseThread.submit([repository = _repository] { return repository->getAllProducts(); });
    return deliver(loaded, this, [this](const QFuture<SharedList<Product>> &done) {
        try {
            setState(ProductsState::data(done.result()));
        } catch (...) {
            setState(ProductsState::failed(std::current_exception()));
        }
    });
}

template <typename Job> QFuture<qint64> ProductsNotifier::changeThenReload(Job job)
{
    return deliver(_databaseThread.submit(std::move(job)), this, [this](qint64 result) {
        // Only reached after success: a failure goes back through the future as it is.
        loadProducts();
        return result;
    });
}

QFuture<qint64> ProductsNotifier::addProduct(const Product &product)
{
    return changeThenReload([repository = _repository, product] { return repository->addProduct(product); });
}

QFuture<qint64> ProductsNotifier::updateProduct(const Product &product)
{
    return changeThenReload([repository = _repository, product] { return repository->updateProduct(product); });
}

QFuture<qint64> ProductsNotifier::deleteProduct(qint64 id)
{
    return changeThenReload([repository = _repository, id] { return repository->deleteProduct(id); });
}

void ProductsNotifier::setState(ProductsState state)
{
    _state = std::move(state);
    emit changed();
}

const Provider<ProductsNotifier> productsProvider{"productsProvider", [](ProviderContainer &container) {
                                                      return std::make_unique<ProductsNotifier>(
                                                          container.share(productsRepositoryProvider),
                                                          container.databaseThread());
                                                  }};
