#include "shop/products/products_repository.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "core/database/sql_transaction.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "core/utils/shop_details_helper.h"
#include "shop/products/units.h"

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
        Database &db = _database.connection();
        SqlTransaction transaction(db);
        const qint64 rows = db.update(QStringLiteral("products"), product.toMap(_clock.now()), QStringLiteral("id = ?"),
                                      {product.id ? SqlValue(*product.id) : SqlValue()});
        if (rows > 0)
            fillBlankLineCodes(*product.id, product.hsnCode);
        transaction.commit();
        return rows;
    } catch (const DatabaseError &e) {
        refuseTakenBarcode(e, product);
        throw;
    }
}

qint64 ProductsRepository::editProduct(const Product &shown, const Product &edited)
{
    refuseImpossible(edited, false);
    const QDateTime now = _clock.now();
    const Row before = shown.toMap(now);
    const Row after = edited.toMap(now);
    Row changed;
    for (const auto &[column, value] : after.cells()) {
        if (column == QLatin1String("id") || column == QLatin1String("created_at")
            || column == QLatin1String("stock_quantity"))
            continue;
        const SqlValue *was = before.find(column);
        if (!was || *was != value)
            changed.set(column, value);
    }
    const qint64 stockMoved = Units::thousandths(edited.stockQuantity) - Units::thousandths(shown.stockQuantity);
    if (!edited.id)
        return 0; // never stored: nothing to edit
    const qint64 id = *edited.id;
    Database &db = _database.connection();
    try {
        SqlTransaction transaction(db);
        const qint64 rows = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM products WHERE id = ?"), {id})
                                .front()
                                .integer(QStringLiteral("n"));
        if (rows > 0 && !changed.cells().empty())
            db.update(QStringLiteral("products"), changed, QStringLiteral("id = ?"), {id});
        if (rows > 0 && stockMoved != 0)
            db.execute(QStringLiteral("UPDATE products SET stock_quantity = round(stock_quantity * 1000 + ?) / 1000 "
                                      "WHERE id = ?"),
                       {stockMoved, id});
        if (rows > 0 && changed.find(QStringLiteral("hsn_code")))
            fillBlankLineCodes(id, edited.hsnCode);
        transaction.commit();
        return rows;
    } catch (const DatabaseError &e) {
        refuseTakenBarcode(e, edited);
        throw;
    }
}

void ProductsRepository::fillBlankLineCodes(qint64 productId, const QString &hsnCode)
{
    // Lines sold before the product had a code take the one it is given now, so their month
    // can be filed; a code a line was sold with is what its bill said, and stays.
    const QString code = ProductRules::hsnNormalised(hsnCode);
    if (code.isEmpty())
        return;
    _database.connection().execute(QStringLiteral("UPDATE invoice_items SET hsn_code = ? WHERE product_id = ? AND "
                                                  "(hsn_code IS NULL OR TRIM(hsn_code) = '')"),
                                   {code, productId});
}

void ProductsRepository::refuseImpossible(const Product &product, bool adding)
{
    QString problem = product.valueProblem();
    if (problem.isEmpty() && !ProductRules::hsnNormalised(product.hsnCode).isEmpty())
        problem = ProductRules::hsnProblem(product.hsnCode, ShopDetailsHelper::hsnDigits(_database));
    // Stock goes below zero only through sales; a new product starts with what is there.
    if (problem.isEmpty() && adding)
        problem = ProductRules::stockProblem(product.stockQuantity, product.unit);
    // Whatever sales made it, stock of a counted unit is whole.
    if (const QString fraction = Units::problem(product.stockQuantity, product.unit);
        problem.isEmpty() && !fraction.isEmpty())
        problem = QObject::tr("Stock: %1").arg(fraction);
    if (!problem.isEmpty())
        throw AppError(QObject::tr("%1 was not saved: %2").arg(product.name.trimmed(), problem));
}

void ProductsRepository::refuseTakenBarcode(const DatabaseError &error, const Product &product)
{
    if (error.kind() != DatabaseError::Kind::UniqueTaken)
        return;
    if (const QString code = product.scaleCode.trimmed(); !code.isEmpty()) {
        const std::vector<Row> holders = _database.connection().query(
            QStringLiteral("SELECT name FROM products WHERE scale_code = ? AND id IS DISTINCT FROM ?"),
            {code, product.id ? SqlValue(*product.id) : SqlValue()});
        if (!holders.empty())
            throw AppError(QObject::tr("The scale code %1 is already %2's: each product has its own.")
                               .arg(code, holders.front().text(QStringLiteral("name"))));
    }
    if (product.barcode.trimmed().isEmpty())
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
