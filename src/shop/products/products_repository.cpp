#include "shop/products/products_repository.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"

ProductsRepository::ProductsRepository(DatabaseHelper &database, const Clock &clock)
    : _database(database)
    , _clock(clock)
{
}

SharedList<Product> ProductsRepository::getAllProducts()
{
    std::vector<Product> products;
    _database.connection().read(QStringLiteral("SELECT * FROM products ORDER BY id DESC"), {}, [&](RowCursor &rows) {
        const Product::Columns columns(rows);
        while (rows.step())
            products.push_back(Product::fromStatement(rows, columns));
    });
    return SharedList<Product>(std::move(products));
}

qint64 ProductsRepository::addProduct(const Product &product)
{
    refuseImpossible(product, true);
    try {
        return _database.connection().insert(QStringLiteral("products"), product.toMap(_clock.now()));
    } catch (const DatabaseError &e) {
        refuseTakenBarcode(e, product);
        throw;
    }
}

qint64 ProductsRepository::updateProduct(const Product &product)
{
    refuseImpossible(product, false);
    try {
        return _database.connection().update(QStringLiteral("products"), product.toMap(_clock.now()),
                                             QStringLiteral("id = ?"),
                                             {product.id ? SqlValue(*product.id) : SqlValue()});
    } catch (const DatabaseError &e) {
        refuseTakenBarcode(e, product);
        throw;
    }
}

void ProductsRepository::refuseImpossible(const Product &product, bool adding)
{
    QString problem = product.valueProblem();
    // Stock goes below zero only through sales; a new product starts with what is there.
    if (problem.isEmpty() && adding)
        problem = ProductRules::stockProblem(product.stockQuantity);
    if (!problem.isEmpty())
        throw AppError(QObject::tr("%1 was not saved: %2").arg(product.name.trimmed(), problem));
}

void ProductsRepository::refuseTakenBarcode(const DatabaseError &error, const Product &product)
{
    if (error.kind() != DatabaseError::Kind::UniqueTaken || product.barcode.trimmed().isEmpty())
        return;
    const QString barcode = product.barcode.trimmed();
    const std::vector<Row> holders = _database.connection().query(
        QStringLiteral("SELECT name FROM products WHERE barcode = ? AND id IS DISTINCT FROM ?"),
        {barcode, product.id ? SqlValue(*product.id) : SqlValue()});
    if (!holders.empty())
        throw BarcodeTakenError(barcode, holders.front().text(QStringLiteral("name")));
}

qint64 ProductsRepository::deleteProduct(qint64 id)
{
    try {
        return _database.connection().execute(QStringLiteral("DELETE FROM products WHERE id = ?"), {id});
    } catch (const DatabaseError &e) {
        if (e.kind() == DatabaseError::Kind::StillReferenced)
            throw ProductInUseError();
        throw;
    }
}
