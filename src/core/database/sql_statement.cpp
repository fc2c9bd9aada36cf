#include "core/database/sql_statement.h"

#include "core/database/sql_error.h"

#include <sqlite3.h>

#include <cmath>

namespace {

// QString::toUtf8 would turn an unpaired surrogate into "?" without a word.
void requireWellFormed(const QString &text)
{
    const qsizetype size = text.size();
    const QChar *data = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (!data[i].isSurrogate())
            continue;
        if (data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        throw SqlError(SQLITE_MISMATCH,
                       QStringLiteral("The text holds a broken character (an unpaired UTF-16 surrogate at "
                                      "position %1) and cannot be stored")
                           .arg(i + 1));
    }
}

} // namespace

SqlStatement::SqlStatement(sqlite3 *db, const QByteArray &sql)
    : _db(db)
{
    const int rc = sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(_stmt);
}

void SqlStatement::fail(int code) const
{
    const char *message = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(code);
    const int extended = _db ? sqlite3_extended_errcode(_db) : code;
    throw SqlError(extended, QString::fromUtf8(message));
}

void SqlStatement::wrongKind(int column, const char *wanted) const
{
    throw RowError(QStringLiteral("Column \"%1\" holds %2 where %3 is expected")
                       .arg(QString::fromUtf8(sqlite3_column_name(_stmt, column)), sqlValueKind(value(column)),
                            QLatin1String(wanted)));
}

void SqlStatement::bind(const std::vector<SqlValue> &params)
{
    for (int i = 0; i < int(params.size()); ++i)
        bind(i + 1, params[size_t(i)]);
}

void SqlStatement::bind(int index, const SqlValue &value)
{
    int rc = SQLITE_OK;
    if (const auto *i = std::get_if<qint64>(&value)) {
        rc = sqlite3_bind_int64(_stmt, index, *i);
    } else if (const auto *d = std::get_if<double>(&value)) {
        // SQLite would store a NaN as NULL; refuse it instead of losing the value.
        if (!std::isfinite(*d))
            throw SqlError(SQLITE_MISMATCH, QStringLiteral("A number that is not finite cannot be stored"));
        rc = sqlite3_bind_double(_stmt, index, *d);
    } else if (const auto *s = std::get_if<QString>(&value)) {
        requireWellFormed(*s);
        const QByteArray utf8 = s->toUtf8();
        rc = sqlite3_bind_text64(_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    } else if (const auto *b = std::get_if<QByteArray>(&value)) {
        rc = sqlite3_bind_blob64(_stmt, index, b->constData(), sqlite3_uint64(b->size()), SQLITE_TRANSIENT);
    } else {
        rc = sqlite3_bind_null(_stmt, index);
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

bool SqlStatement::step()
{
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc);
}

void SqlStatement::reset()
{
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

const std::vector<QString> &SqlStatement::columnNames()
{
    if (_names.empty()) {
        const int count = sqlite3_column_count(_stmt);
        _names.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            _names.push_back(QString::fromUtf8(sqlite3_column_name(_stmt, i)));
    }
    return _names;
}

bool SqlStatement::isNull(int column) const
{
    return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

qint64 SqlStatement::integer(int column) const
{
    if (sqlite3_column_type(_stmt, column) != SQLITE_INTEGER)
        wrongKind(column, "an integer");
    return sqlite3_column_int64(_stmt, column);
}

double SqlStatement::real(int column) const
{
    const int type = sqlite3_column_type(_stmt, column);
    if (type == SQLITE_FLOAT)
        return sqlite3_column_double(_stmt, column);
    if (type == SQLITE_INTEGER)
        return double(sqlite3_column_int64(_stmt, column));
    wrongKind(column, "a number");
}

double SqlStatement::decimal(int column) const
{
    if (sqlite3_column_type(_stmt, column) != SQLITE_FLOAT)
        wrongKind(column, "a decimal number");
    return sqlite3_column_double(_stmt, column);
}

QByteArrayView SqlStatement::utf8(int column) const
{
    if (sqlite3_column_type(_stmt, column) != SQLITE_TEXT)
        wrongKind(column, "text");
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(_stmt, column));
}

SqlValue SqlStatement::value(int column) const
{
    switch (sqlite3_column_type(_stmt, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(_stmt, column);
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(_stmt, column));
        return QByteArray(data, sqlite3_column_bytes(_stmt, column));
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(_stmt, column));
    }
    }
}
