#pragma once

#include "core/database/row.h"
#include "core/database/sql_statement.h"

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
    QString barcode; // empty: none; stored as NULL

    // Reads a products row strictly: REAL columns must hold decimals and stock an integer.
    // Throws RowError on a value of the wrong kind.
    static Product fromMap(const Row &row);
    // Column positions of a products statement, resolved once for all its rows.
    struct Columns
    {
        explicit Columns(RowCursor &statement);
        int id, name, hsnCode, purchasePrice, sellingPrice, discountPercentage, gstPercentage, stockQuantity, barcode;
    };
    // The same strict reading straight from a statement's current row.
    static Product fromStatement(const RowCursor &statement, const Columns &columns);

    // The row for insert and update; created_at is the given moment.
    Row toMap(const QDateTime &now) const;

    bool operator==(const Product &other) const = default;
};
