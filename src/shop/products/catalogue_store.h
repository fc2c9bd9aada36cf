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
    // The owner's edit of the product as `shown` in the form: only what was changed is written,
    // and a stock typed anew moves the stock by the difference (what other counters sold
    // meanwhile stays sold). Rows changed: 0 when the product is gone.
    virtual QFuture<qint64> editProduct(const Product &shown, const Product &edited) = 0;
    virtual QFuture<qint64> deleteProduct(qint64 id) = 0;
};
