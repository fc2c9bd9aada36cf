#pragma once

#include "core/utils/shared_list.h"
#include "shop/products/product_model.h"

#include <QFuture>

// Where the catalogue is read and changed. Each call is one job on the database thread whose
// result comes back as a future; take it to the UI thread with deliver().
class CatalogueStore
{
public:
    virtual ~CatalogueStore() = default;

    // The catalogue, newest first.
    virtual QFuture<SharedList<Product>> loadProducts() = 0;
    // The new row id; rows changed; rows deleted (ProductInUseError while a sale refers to it).
    virtual QFuture<qint64> addProduct(const Product &product) = 0;
    virtual QFuture<qint64> updateProduct(const Product &product) = 0;
    virtual QFuture<qint64> deleteProduct(qint64 id) = 0;
};
