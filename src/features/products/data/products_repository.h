#pragma once

#include "core/errors/app_error.h"
#include "core/utils/shared_list.h"
#include "features/products/domain/product_model.h"

class Clock;
class DatabaseHelper;

// A product that saved invoice lines refer to, so it cannot be deleted.
class ProductInUseError : public AppError
{
public:
    ProductInUseError()
        : AppError(QStringLiteral("This product is on saved invoices, so it cannot be deleted."))
    {
    }
};

// The products table. Synchronous: runs only on the database thread.
class ProductsRepository
{
public:
    ProductsRepository(DatabaseHelper &database, const Clock &clock);

    // Every product, newest (highest id) first.
    SharedList<Product> getAllProducts();
    // Returns the new row id.
    qint64 addProduct(const Product &product);
    // Rewrites every column of the product's row, created_at included; returns rows changed.
    qint64 updateProduct(const Product &product);
    // Returns rows deleted; throws ProductInUseError while an invoice line refers to it.
    qint64 deleteProduct(qint64 id);

private:
    DatabaseHelper &_database;
    const Clock &_clock;
};
