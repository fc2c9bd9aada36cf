#include "core/database/row.h"

Row::Row(std::initializer_list<Cell> cells)
    : _cells(cells)
{
}

void Row::set(const QString &column, SqlValue value)
{
    for (auto &cell : _cells) {
        if (cell.first == column) {
            cell.second = std::move(value);
            return;
        }
    }
    _cells.emplace_back(column, std::move(value));
}

const SqlValue *Row::find(const QString &column) const
{
    for (const auto &cell : _cells) {
        if (cell.first == column)
            return &cell.second;
    }
    return nullptr;
}

bool Row::isNull(const QString &column) const
{
    const SqlValue *value = find(column);
    return !value || std::holds_alternative<std::monostate>(*value);
}

const SqlValue &Row::require(const QString &column) const
{
    const SqlValue *value = find(column);
    if (!value)
        throw RowError(QStringLiteral("Column \"%1\" is missing").arg(column));
    return *value;
}

static RowError wrongKind(const QString &column, const SqlValue &value, const char *wanted)
{
    return RowError(QStringLiteral("Column \"%1\" holds %2 where %3 is expected")
                        .arg(column, sqlValueKind(value), QLatin1String(wanted)));
}

qint64 Row::integer(const QString &column) const
{
    const SqlValue &value = require(column);
    if (const auto *i = std::get_if<qint64>(&value))
        return *i;
    throw wrongKind(column, value, "an integer");
}

double Row::real(const QString &column) const
{
    const SqlValue &value = require(column);
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    if (const auto *i = std::get_if<qint64>(&value))
        return double(*i);
    throw wrongKind(column, value, "a number");
}

QString Row::text(const QString &column) const
{
    const SqlValue &value = require(column);
    if (const auto *s = std::get_if<QString>(&value))
        return *s;
    throw wrongKind(column, value, "text");
}

double Row::realOr(const QString &column, double fallback) const
{
    const SqlValue *value = find(column);
    if (!value)
        return fallback;
    if (const auto *d = std::get_if<double>(value))
        return *d;
    if (const auto *i = std::get_if<qint64>(value))
        return double(*i);
    return fallback;
}

QString Row::textOr(const QString &column, const QString &fallback) const
{
    const SqlValue *value = find(column);
    if (const auto *s = value ? std::get_if<QString>(value) : nullptr)
        return *s;
    return fallback;
}

QString sqlValueKind(const SqlValue &value)
{
    switch (value.index()) {
    case 0:
        return QStringLiteral("NULL");
    case 1:
        return QStringLiteral("an integer");
    case 2:
        return QStringLiteral("a decimal number");
    case 3:
        return QStringLiteral("text");
    default:
        return QStringLiteral("a blob");
    }
}
