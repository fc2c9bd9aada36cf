#pragma once

#include "core/utils/shared_list.h"
#include "shop/products/product_model.h"

#include <QString>

#include <exception>

// The catalogue as the screens see it: loading, the list (newest first), or the load's error.
struct ProductsState
{
    enum class Status { Loading, Data, Error };

    Status status = Status::Loading;
    SharedList<Product> products;
    QString error;
    std::exception_ptr exception;

    static ProductsState loading() { return {}; }
    static ProductsState data(SharedList<Product> products) { return {Status::Data, std::move(products), {}, {}}; }
    static ProductsState failed(std::exception_ptr exception);

    bool isLoading() const { return status == Status::Loading; }
    bool hasData() const { return status == Status::Data; }
    bool hasError() const { return status == Status::Error; }
};
