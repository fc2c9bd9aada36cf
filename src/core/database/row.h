#pragma once

#include "core/errors/app_error.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <utility>
#include <variant>
#include <vector>

// One SQLite value: NULL, 64-bit integer, double, text or blob.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

// A value of the wrong kind, or a missing column, met while reading a row.
class RowError : public AppError
{
public:
    using AppError::AppError;
};

// A database row: column names to values, in column order, read by name.
class Row
{
public:
    using Cell = std::pair<QString, SqlValue>;

    Row() = default;
    Row(std::initializer_list<Cell> cells);

    // Appends the column, or replaces its value when it is already there.
    void set(const QString &column, SqlValue value);

    bool contains(const QString &column) const { return find(column) != nullptr; }
    const SqlValue *find(const QString &column) const;
    // True when the column is missing or NULL.
    bool isNull(const QString &column) const;

    // Strict readers: they throw RowError when the column is missing or of another kind.
    qint64 integer(const QString &column) const;
    QString text(const QString &column) const;
    // Accepts an integer too, as SQLite hands back whole REAL values stored by others.
    double real(const QString &column) const;

    // Lenient readers for display: NULL, missing or another kind give the fallback.
    double realOr(const QString &column, double fallback) const;
    QString textOr(const QString &column, const QString &fallback = {}) const;

    const std::vector<Cell> &cells() const { return _cells; }
    bool operator==(const Row &other) const = default;

private:
    const SqlValue &require(const QString &column) const;

    std::vector<Cell> _cells;
};

// The name of a value's kind, for messages.
QString sqlValueKind(const SqlValue &value);
