#include "features/products/data/products_repository.h"

#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"

ProductsRepository::ProductsRepository(DatabaseHelper &database, const Clock &clock)
    : _database(database)
    , _clock(clock)
{
}

QList<Product> ProductsRepository::getAllProducts()
{
    QList<Product> products;
    _database.database().forEach(QStringLiteral("SELECT * FROM products ORDER BY id DESC"), {},
                                 [&products](const Row &row) { products.append(Product::fromMap(row)); });
    return products;
}

qint64 ProductsRepository::addProduct(const Product &product)
{
    return _database.database().insert(QStringLiteral("products"), product.toMap(_clock.now()));
}

qint64 ProductsRepository::updateProduct(const Product &product)
{
    return _database.database().update(QStringLiteral("products"), product.toMap(_clock.now()),
                                       QStringLiteral("id = ?"), {product.id ? SqlValue(*product.id) : SqlValue()});
}

qint64 ProductsRepository::deleteProduct(qint64 id)
{
    return _database.database().execute(QStringLiteral("DELETE FROM products WHERE id = ?"), {id});
}

const Provider<ProductsRepository> productsRepositoryProvider{
    "productsRepositoryProvider", [](ProviderContainer &container) {
        return std::make_unique<ProductsRepository>(container.database(), *container.platform().clock);
    }};
