#include "core/database/pg_connection.h"

#include <libpq-fe.h>

#include <QByteArray>

#include <array>

namespace {

// The type numbers of pg_type that come back as something other than text.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

QString cleaned(const char *message)
{
    return QString::fromUtf8(message).trimmed();
}

// Throws for a result that is not a success, and owns it otherwise.
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Result checked(pg_conn *connection, PGresult *raw)
{
    Result result(raw, &PQclear);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    QString state = result ? QString::fromLatin1(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) : QString();
    if (PQstatus(connection) == CONNECTION_BAD && state.isEmpty())
        state = QStringLiteral("08006");
    const QString message = result ? cleaned(PQresultErrorMessage(result.get())) : cleaned(PQerrorMessage(connection));
    throw PgError(state, message);
}

SqlValue valueOf(const PGresult *result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return std::monostate();
    const char *text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case kInt2:
    case kInt4:
    case kInt8:
        return qint64(QByteArray(text).toLongLong());
    case kBool:
        return qint64(text[0] == 't' ? 1 : 0);
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QByteArray(text).toDouble();
    case kBytea: {
        size_t length = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
        QByteArray value(reinterpret_cast<const char *>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return value;
    }
    default:
        return QString::fromUtf8(text, PQgetlength(result, row, column));
    }
}

} // namespace

std::unique_ptr<PgConnection> PgConnection::open(const QString &uri, const QString &password)
{
    const QByteArray address = uri.toUtf8();
    const QByteArray secret = password.toUtf8();
    // The address is expanded as a URI; later keywords fill only what it leaves out.
    std::array<const char *, 5> keys{"dbname", "password", "application_name", "connect_timeout", nullptr};
    std::array<const char *, 5> values{address.constData(), password.isEmpty() ? nullptr : secret.constData(),
                                       "Quillmart", "10", nullptr};
    pg_conn *connection = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!connection)
        throw PgError(QString(), QStringLiteral("Could not start a connection to the shop server: out of memory."));
    if (PQstatus(connection) != CONNECTION_OK) {
        const QString cause = cleaned(PQerrorMessage(connection));
        PQfinish(connection);
        throw PgError(QString(), QStringLiteral("Could not reach the shop server (%1): %2").arg(uri, cause));
    }
    // Dates and texts are compared as the program writes them, whatever the server's settings.
    auto opened = std::unique_ptr<PgConnection>(new PgConnection(connection));
    opened->exec(QStringLiteral("SET client_encoding = 'UTF8'; SET extra_float_digits = 1; SET TIME ZONE 'UTC'"));
    return opened;
}

PgConnection::PgConnection(pg_conn *connection)
    : _connection(connection)
{
}

PgConnection::~PgConnection()
{
    PQfinish(_connection);
}

void PgConnection::exec(const QString &sql)
{
    checked(_connection, PQexec(_connection, sql.toUtf8().constData()));
}

namespace {

// Every parameter goes as text, but for bytes, which go as they are.
struct Parameters
{
    explicit Parameters(const std::vector<SqlValue> &params)
    {
        for (const SqlValue &value : params) {
            QByteArray bytes;
            bool isNull = false;
            int format = 0;
            if (std::holds_alternative<std::monostate>(value))
                isNull = true;
            else if (const auto *integer = std::get_if<qint64>(&value))
                bytes = QByteArray::number(*integer);
            else if (const auto *real = std::get_if<double>(&value))
                bytes = QByteArray::number(*real, 'g', 17);
            else if (const auto *text = std::get_if<QString>(&value))
                bytes = text->toUtf8();
            else {
                bytes = std::get<QByteArray>(value);
                format = 1;
            }
            kept.push_back(bytes);
            nulls.push_back(isNull);
            formats.push_back(format);
        }
        for (size_t i = 0; i < kept.size(); ++i) {
            pointers.push_back(nulls[i] ? nullptr : kept[i].constData());
            lengths.push_back(int(kept[i].size()));
        }
    }
    std::vector<QByteArray> kept;
    std::vector<bool> nulls;
    std::vector<const char *> pointers;
    std::vector<int> lengths;
    std::vector<int> formats;
};

Result run(pg_conn *connection, const QString &sql, const std::vector<SqlValue> &params)
{
    const Parameters bound(params);
    return checked(connection,
                   PQexecParams(connection, PgConnection::numbered(sql).toUtf8().constData(), int(params.size()),
                                nullptr, bound.pointers.data(), bound.lengths.data(), bound.formats.data(), 0));
}

} // namespace

std::vector<Row> PgConnection::query(const QString &sql, const std::vector<SqlValue> &params)
{
    const Result result = run(_connection, sql, params);
    const int rows = PQntuples(result.get());
    const int columns = PQnfields(result.get());
    std::vector<QString> names;
    for (int c = 0; c < columns; ++c)
        names.push_back(QString::fromUtf8(PQfname(result.get(), c)));
    std::vector<Row> read;
    read.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        Row row;
        for (int c = 0; c < columns; ++c)
            row.set(names[size_t(c)], valueOf(result.get(), r, c));
        read.push_back(std::move(row));
    }
    return read;
}

qint64 PgConnection::execute(const QString &sql, const std::vector<SqlValue> &params)
{
    return QByteArray(PQcmdTuples(run(_connection, sql, params).get())).toLongLong();
}

bool PgConnection::usesTls() const
{
    return PQsslInUse(_connection) == 1;
}

QString PgConnection::where() const
{
    return QStringLiteral("%1:%2/%3")
        .arg(QString::fromUtf8(PQhost(_connection)), QString::fromUtf8(PQport(_connection)),
             QString::fromUtf8(PQdb(_connection)));
}

QString PgConnection::numbered(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 8);
    int next = 1;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(next++);
        } else {
            out += c;
        }
    }
    return out;
}

PgTransaction::PgTransaction(PgConnection &connection, const QString &begin)
    : _connection(connection)
{
    _connection.exec(begin);
}

PgTransaction::~PgTransaction()
{
    if (_done)
        return;
    try {
        _connection.exec(QStringLiteral("ROLLBACK"));
    } catch (const PgError &) {
        // The connection is gone: the server rolls the transaction back itself.
    }
}

void PgTransaction::commit()
{
    _connection.exec(QStringLiteral("COMMIT"));
    _done = true;
}
