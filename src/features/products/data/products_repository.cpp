#include "features/products/data/products_repository.h"

#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"
#include "core/database/sql_error.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"

#include <sqlite3.h>

ProductsRepository::ProductsRepository(DatabaseHelper &database, const Clock &clock)
    : _database(database)
    , _clock(clock)
{
}

SharedList<Product> ProductsRepository::getAllProducts()
{
    SqlQuery query = _database.database().prepare(QStringLiteral("SELECT * FROM products ORDER BY id DESC"));
    const Product::Columns columns(*query);
    std::vector<Product> products;
    while (query->step())
        products.push_back(Product::fromStatement(*query, columns));
    return SharedList<Product>(std::move(products));
}

qint64 ProductsRepository::addProduct(const Product &product)
{
    try {
        return _database.database().insert(QStringLiteral("products"), product.toMap(_clock.now()));
    } catch (const SqlError &e) {
        refuseTakenBarcode(e, product);
        throw;
    }
}

qint64 ProductsRepository::updateProduct(const Product &product)
{
    try {
        return _database.database().update(QStringLiteral("products"), product.toMap(_clock.now()),
                                           QStringLiteral("id = ?"), {product.id ? SqlValue(*product.id) : SqlValue()});
    } catch (const SqlError &e) {
        refuseTakenBarcode(e, product);
        throw;
    }
}

void ProductsRepository::refuseTakenBarcode(const SqlError &error, const Product &product)
{
    if (error.extendedCode() != SQLITE_CONSTRAINT_UNIQUE || product.barcode.trimmed().isEmpty())
        return;
    const QString barcode = product.barcode.trimmed();
    const std::vector<Row> holders =
        _database.database().query(QStringLiteral("SELECT name FROM products WHERE barcode = ? AND id IS NOT ?"),
                                   {barcode, product.id ? SqlValue(*product.id) : SqlValue()});
    if (!holders.empty())
        throw BarcodeTakenError(barcode, holders.front().text(QStringLiteral("name")));
}

qint64 ProductsRepository::deleteProduct(qint64 id)
{
    try {
        return _database.database().execute(QStringLiteral("DELETE FROM products WHERE id = ?"), {id});
    } catch (const SqlError &e) {
        if (e.extendedCode() == SQLITE_CONSTRAINT_FOREIGNKEY)
            throw ProductInUseError();
        throw;
    }
}
