#pragma once

#include "core/database/row.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A catalogue entry. Immutable: edits build a new Product.
struct Product
{
    std::optional<qint64> id;
    QString name;
    QString hsnCode;
    double purchasePrice = 0;
    double sellingPrice = 0;
    double discountPercentage = 0;
    double gstPercentage = 0;
    qint64 stockQuantity = 0;

    // Reads a products row strictly: REAL columns must hold decimals and stock an integer.
    // Throws RowError on a value of the wrong kind.
    static Product fromMap(const Row &row);
    // The row for insert and update; created_at is the given moment.
    Row toMap(const QDateTime &now) const;

    bool operator==(const Product &other) const = default;
};
