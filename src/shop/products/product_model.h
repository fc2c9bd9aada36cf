#pragma once

#include "core/database/row.h"
#include "core/database/sql_statement.h"
#include "core/utils/scale_barcode.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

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
    double stockQuantity = 0; // in the unit, to the thousandth
    QString barcode; // empty: none; stored as NULL
    QString unit = QStringLiteral("pcs"); // one of Units::codes()
    std::optional<double> mrp; // the most a customer may be charged, tax included
    QString scaleCode; // the item code a weighing scale prints; empty: none; stored as NULL

    // Reads a products row strictly: REAL columns must hold decimals and stock a number.
    // Throws RowError on a value of the wrong kind.
    static Product fromMap(const Row &row);
    // Column positions of a products statement, resolved once for all its rows.
    struct Columns
    {
        explicit Columns(RowCursor &statement);
        int id, name, hsnCode, purchasePrice, sellingPrice, discountPercentage, gstPercentage, stockQuantity, barcode,
            unit, mrp, scaleCode;
    };
    // The same strict reading straight from a statement's current row.
    static Product fromStatement(const RowCursor &statement, const Columns &columns);

    // The row for insert and update; created_at is the given moment.
    Row toMap(const QDateTime &now) const;

    // What is impossible in the product's figures (a price below zero or not finite, a GST
    // rate that is not one, a discount outside 0-100 %, an unknown unit, a price to the
    // customer above the MRP, a scale code that is not five digits), said for the owner;
    // empty when nothing is. Stock is not judged: sales may take it below zero.
    QString valueProblem() const;
    // What the customer pays for one unit: the selling price less its discount, tax included,
    // to the paisa.
    qint64 customerPricePaisa() const;
    // Below the low-stock mark of its unit.
    bool isLowStock() const;
    // The quantity a weighing scale's code stands for: its grams in the product's unit, or its
    // price over the price to the customer of one unit, to the thousandth. Nothing, with the
    // reason in why, for a product counted in whole units or one without a price.
    std::optional<double> scaledQuantity(const ScaleBarcode::Read &read, QString *why) const;

    bool operator==(const Product &other) const = default;
};

// What a product's figures may be. Each says what is wrong with a value, or nothing.
namespace ProductRules {

// The most a product's price may be, in rupees.
inline constexpr double kMaxPrice = 10'00'00'000;
// The most a stock figure may be.
inline constexpr qint64 kMaxStock = 1'000'000'000;

// The GST rates in force, in per cent (40 % since 22 September 2025).
const std::vector<double> &gstRates();
// The rates as the owner reads them: "0, 0.1, 0.25, 1.5, 3, 5, 12, 18, 28 or 40".
QString gstRatesText();

QString priceProblem(double price);
QString gstProblem(double rate);
QString discountProblem(double percent);
// Stock below zero or above the most, or a fraction of a counted unit.
QString stockProblem(double stock, const QString &unit = QStringLiteral("pcs"));
// An MRP below zero, or below what the customer would pay (saying by how much).
QString mrpProblem(const Product &product);
// A scale code is five digits, or none.
QString scaleCodeProblem(const QString &code);
// The digits of a weighing scale's item code.
inline constexpr int kScaleCodeDigits = 5;
// An HSN (or SAC) code is 4, 6 or 8 digits, at least minDigits of them (6 for a shop whose
// turnover was above five crore); blank is no code. Spaces inside are dropped first.
QString hsnProblem(const QString &code, int minDigits = 4);
// The code as stored: trimmed, spaces inside dropped.
QString hsnNormalised(const QString &code);

} // namespace ProductRules
