#pragma once

#include "core/providers/provider.h"
#include "features/products/domain/product_model.h"

#include <QList>

class Clock;
class DatabaseHelper;

// The products table. Synchronous: runs only on the database thread.
class ProductsRepository
{
public:
    ProductsRepository(DatabaseHelper &database, const Clock &clock);

    // Every product, newest (highest id) first.
    QList<Product> getAllProducts();
    // Returns the new row id.
    qint64 addProduct(const Product &product);
    // Rewrites every column of the product's row, created_at included; returns rows changed.
    qint64 updateProduct(const Product &product);
    // Returns rows deleted; fails while an invoice line refers to the product.
    qint64 deleteProduct(qint64 id);

private:
    DatabaseHelper &_database;
    const Clock &_clock;
};

extern const Provider<ProductsRepository> productsRepositoryProvider;
