#include "core/database/pg_connection.h"

#include <libpq-fe.h>

#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#include <sys/socket.h>
#endif

namespace {

// The type numbers of pg_type that come back as something other than text.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

QString cleaned(const char *message)
{
    // libpq breaks its longer messages over lines, indented: on the screen they are one.
    return QString::fromUtf8(message).simplified();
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

// Whether the socket is ready for reading (or broke), or for writing, within the limit.
bool ready(int socket, bool forWriting, std::chrono::milliseconds limit)
{
    if (limit.count() < 0)
        return false;
#ifdef _WIN32
    WSAPOLLFD watched{SOCKET(socket), short(forWriting ? POLLWRNORM : POLLRDNORM), 0};
    return WSAPoll(&watched, 1, int(limit.count())) > 0;
#else
    pollfd watched{socket, short(forWriting ? POLLOUT : POLLIN), 0};
    int result;
    do
        result = ::poll(&watched, 1, int(limit.count()));
    while (result < 0 && errno == EINTR);
    return result > 0;
#endif
}

bool readable(int socket, std::chrono::milliseconds limit)
{
    return ready(socket, false, limit);
}

// The answer to what was just sent, waited for with the server silent no longer than the limit;
// after that the connection is closed (its state unknown: a broken one, as the callers treat it).
// Of several statements' results, the first failure, or else the last.
PGresult *awaitAnswer(pg_conn *connection, bool sent, std::chrono::milliseconds limit)
{
    if (!sent)
        return nullptr;
    const int socket = PQsocket(connection);
    PGresult *answer = nullptr;
    bool failed = false;
    for (;;) {
        while (PQisBusy(connection)) {
            if (!readable(socket, limit)) {
#ifdef _WIN32
                ::shutdown(SOCKET(socket), SD_BOTH);
#else
                ::shutdown(socket, SHUT_RDWR);
#endif
                PQconsumeInput(connection); // libpq sees the end: the connection reads as broken
                PQclear(answer);
                throw PgError(QStringLiteral("08006"),
                              QStringLiteral("The shop server did not answer for %1 seconds.")
                                  .arg(QString::number(double(limit.count()) / 1000.0)));
            }
            if (!PQconsumeInput(connection)) {
                PQclear(answer);
                return nullptr;
            }
        }
        PGresult *next = PQgetResult(connection);
        if (!next)
            return answer;
        const ExecStatusType status = PQresultStatus(next);
        if (failed) {
            PQclear(next);
            continue;
        }
        PQclear(answer);
        answer = next;
        failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY;
    }
}

// A number as the server writes it, read in place: no copy, and the same whatever the
// program's locale. Text that is not one reads as 0, as Qt's conversions give it.
qint64 wholeIn(const PGresult *result, int row, int column)
{
    const char *text = PQgetvalue(result, row, column);
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text, text + PQgetlength(result, row, column), value);
    return error == std::errc() ? value : 0;
}

double realIn(const PGresult *result, int row, int column)
{
    const char *text = PQgetvalue(result, row, column);
    double value = 0;
    const auto [end, error] = std::from_chars(text, text + PQgetlength(result, row, column), value);
    return error == std::errc() ? value : 0;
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
        return wholeIn(result, row, column);
    case kBool:
        return qint64(text[0] == 't' ? 1 : 0);
    case kNumeric:
        // A whole sum of whole numbers stays whole, as SQLite gives it.
        if (!std::strpbrk(text, ".eEN"))
            return wholeIn(result, row, column);
        return realIn(result, row, column);
    case kFloat4:
    case kFloat8:
        return realIn(result, row, column);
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

DatabaseError::Kind kindOf(const QString &state)
{
    using Kind = DatabaseError::Kind;
    if (state == QLatin1String("23505"))
        return Kind::UniqueTaken;
    if (state == QLatin1String("23503"))
        return Kind::StillReferenced;
    // Never reached, the connection broken (class 08), or the server shutting down (57P).
    if (state.isEmpty() || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return Kind::ConnectionLost;
    return Kind::Other;
}

} // namespace

PgError::PgError(QString sqlState, const QString &message)
    : DatabaseError(kindOf(sqlState), message)
    , _sqlState(std::move(sqlState))
{
}

CertificateChangedError::CertificateChangedError(QString kept, QString shown, const QString &where)
    : PgError(QStringLiteral("28QM1"),
              QStringLiteral("The shop server at %1 shows a certificate other than the one this counter trusts: "
                             "trusted SHA-256 %2, shown SHA-256 %3. Nothing was sent to it. If the server was "
                             "given a new certificate, accept it under Settings, Shop server: Test connection, "
                             "then Trust the New Certificate. If not, another computer may be answering as the "
                             "server.")
                  .arg(where, kept, shown))
    , _kept(std::move(kept))
    , _shown(std::move(shown))
{
}

namespace {

QString peerFingerprint(pg_conn *connection)
{
    auto *tls = static_cast<SSL *>(PQsslStruct(connection, "OpenSSL"));
    if (!tls)
        return {};
    X509 *certificate = SSL_get1_peer_certificate(tls);
    if (!certificate)
        return {};
    unsigned char *der = nullptr;
    const int length = i2d_X509(certificate, &der);
    X509_free(certificate);
    if (length <= 0)
        return {};
    const QString fingerprint = PgConnection::fingerprintOf(QByteArray(reinterpret_cast<const char *>(der), length));
    OPENSSL_free(der);
    return fingerprint;
}

// The sslmode the address asks for, when it is to be kept: one stricter than required (a shop
// with its own certificate authority), or any while unencrypted connections are allowed.
QByteArray sslModeAsked(const QString &uri, bool plainAllowed)
{
    const QUrlQuery query(QUrl(uri).query());
    const QString mode = query.queryItemValue(QStringLiteral("sslmode"));
    if (mode == QLatin1String("verify-ca") || mode == QLatin1String("verify-full") || (plainAllowed && !mode.isEmpty()))
        return mode.toLatin1();
    return {};
}

} // namespace

void PgConnection::releaseThreadState()
{
    OPENSSL_thread_stop();
}

QString PgConnection::fingerprintOf(const QByteArray &der)
{
    const QByteArray hex = QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex(':').toUpper();
    return QString::fromLatin1(hex);
}

namespace {

// A connection made step by step, so that the certificate is looked at between the TLS
// handshake and the login (libpq stops there, its state CONNECTION_MADE, before it sends the
// startup message), and the whole takes no longer than ten seconds.
pg_conn *connectChecked(const QString &uri, const QString &password, const ServerTrust &trust, bool bindChannel,
                        bool noPasswordFile = false)
{
    const QByteArray address = uri.toUtf8();
    const QByteArray secret = password.toUtf8();
    // A server once seen with a certificate is never used without TLS again (a stand-in could
    // otherwise answer in plain text).
    const bool plainAllowed = trust.allowUnencrypted && trust.certificate.isEmpty();
    const QByteArray asked = sslModeAsked(uri, plainAllowed);
    const bool verifiedByLibpq = asked.startsWith("verify");
    const QByteArray sslMode = !asked.isEmpty() ? asked : QByteArray(plainAllowed ? "prefer" : "require");
    // The address is expanded as a URI; the keywords after it take precedence over its query.
    // A line gone quiet is found within about 15 s: keepalives probe an idle one, and data the
    // server has not acknowledged for 10 s ends it. Kerberos encryption is not tried: TLS is
    // what the server's certificate is checked over.
    std::array<const char *, 14> keys{"dbname",
                                      "password",
                                      "application_name",
                                      "keepalives",
                                      "keepalives_idle",
                                      "keepalives_interval",
                                      "keepalives_count",
                                      "tcp_user_timeout",
                                      "sslmode",
                                      "channel_binding",
                                      "gssencmode",
                                      "connect_timeout",
                                      noPasswordFile ? "passfile" : nullptr,
                                      nullptr};
    std::array<const char *, 14> values{address.constData(), password.isEmpty() ? nullptr : secret.constData(),
                                        "Quillmart", "1", "5", "2", "3", "10000", sslMode.constData(),
                                        bindChannel ? "require" : "prefer", "disable", "10",
                                        // A file that is never there: no password is taken from ~/.pgpass.
                                        noPasswordFile ? "/nonexistent/quillmart-no-passwords" : nullptr, nullptr};
    // A password written into the address is not repeated on the screen.
    const QUrl url(uri);
    const QString shown = url.isValid() && !url.scheme().isEmpty() ? url.toString(QUrl::RemovePassword) : uri;
    pg_conn *connection = PQconnectStartParams(keys.data(), values.data(), 1);
    if (!connection)
        throw PgError(QString(), QStringLiteral("Could not start a connection to the shop server: out of memory."));
    const auto fail = [&](const QString &cause) {
        // libpq gives no SQLSTATE for a failed login; its own words, or its asking for a
        // password, say it.
        const bool refused = PQconnectionNeedsPassword(connection) == 1
            || cause.contains(QLatin1String("password authentication failed"))
            || cause.contains(QLatin1String("no password supplied"));
        PQfinish(connection);
        throw PgError(refused ? QStringLiteral("28P01") : QString(),
                      QStringLiteral("Could not reach the shop server (%1): %2").arg(shown, cause));
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    PostgresPollingStatusType step =
        PQstatus(connection) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (step != PGRES_POLLING_OK && step != PGRES_POLLING_FAILED) {
        if (PQstatus(connection) == CONNECTION_MADE && PQsslInUse(connection) == 1 && !verifiedByLibpq
            && !trust.certificate.isEmpty()) {
            const QString seen = peerFingerprint(connection);
            if (seen.compare(trust.certificate, Qt::CaseInsensitive) != 0) {
                PQfinish(connection);
                throw CertificateChangedError(trust.certificate, seen.isEmpty() ? QStringLiteral("none") : seen, shown);
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ready(PQsocket(connection), step == PGRES_POLLING_WRITING, left))
            fail(QStringLiteral("timeout expired"));
        step = PQconnectPoll(connection);
    }
    if (step == PGRES_POLLING_FAILED)
        fail(cleaned(PQerrorMessage(connection)));
    return connection;
}

} // namespace

std::unique_ptr<PgConnection> PgConnection::open(const QString &uri, const QString &password, const ServerTrust &trust)
{
    // A password goes only in a SCRAM exchange bound to the TLS channel: never in clear, nor
    // as an MD5 hash a stand-in could replay. A server that lets the counter in without any
    // password (trust) is then met again without one, nor one from ~/.pgpass. A socket on this
    // computer has no TLS, and no network to cross.
    const QUrl url(uri);
    const QString host =
        url.host().isEmpty() ? QUrlQuery(url).queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded) : url.host();
    const bool local = host.isEmpty() || host.startsWith(QLatin1Char('/'));
    const bool bindChannel = !password.isEmpty() && !local && !(trust.allowUnencrypted && trust.certificate.isEmpty());
    pg_conn *connection = nullptr;
    try {
        connection = connectChecked(uri, password, trust, bindChannel);
    } catch (const PgError &e) {
        if (!bindChannel || !e.message().contains(QLatin1String("authenticated client without channel binding")))
            throw;
        connection = connectChecked(uri, QString(), trust, false, true);
    }
    // Dates and texts are compared as the program writes them, whatever the server's settings.
    auto opened = std::unique_ptr<PgConnection>(new PgConnection(connection));
    opened->exec(QStringLiteral("SET client_encoding = 'UTF8'; SET extra_float_digits = 1; SET TIME ZONE 'UTC'"));
    // No counter waits long behind another's locks, and a counter that went quiet in the middle
    // of a sale frees what it locked: the server ends its transaction. The server probes a quiet
    // line too.
    opened->exec(QStringLiteral("SET lock_timeout = '10s'; SET idle_in_transaction_session_timeout = '20s'; "
                                "SET statement_timeout = '120s'; SET tcp_keepalives_idle = 5; "
                                "SET tcp_keepalives_interval = 2; SET tcp_keepalives_count = 3"));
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
            else if (const auto *real = std::get_if<double>(&value)) {
                // The server would keep NaN and infinities, which no amount or quantity is;
                // refused as the counter's file refuses them.
                if (!std::isfinite(*real))
                    throw DatabaseError(DatabaseError::Kind::Other,
                                        QStringLiteral("A number that is not finite cannot be stored"));
                bytes = QByteArray::number(*real, 'g', 17);
            } else if (const auto *text = std::get_if<QString>(&value))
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

Result run(pg_conn *connection, const QString &sql, const std::vector<SqlValue> &params,
           std::chrono::milliseconds limit)
{
    const Parameters bound(params);
    const bool sent =
        PQsendQueryParams(connection, PgConnection::numbered(sql).toUtf8().constData(), int(params.size()), nullptr,
                          bound.pointers.data(), bound.lengths.data(), bound.formats.data(), 0)
        == 1;
    return checked(connection, awaitAnswer(connection, sent, limit));
}

Result runText(pg_conn *connection, const QByteArray &sql, std::chrono::milliseconds limit)
{
    const bool sent = PQsendQuery(connection, sql.constData()) == 1;
    return checked(connection, awaitAnswer(connection, sent, limit));
}

// A server-side cursor's rows, fetched a batch at a time: a long list never sits whole in
// the client's memory twice. The next batch is asked for as soon as one arrives, so that the
// server makes it while this one is read.
class PgCursor final : public RowCursor
{
public:
    PgCursor(pg_conn *connection, QByteArray name, std::chrono::milliseconds limit)
        : _connection(connection)
        , _fetch("FETCH " + QByteArray::number(kBatch) + " FROM " + name)
        , _limit(limit)
    {
        arrive(PQsendQuery(_connection, _fetch.constData()) == 1);
        for (int c = 0; c < PQnfields(_result.get()); ++c)
            _names.push_back(QString::fromUtf8(PQfname(_result.get(), c)));
    }
    PgCursor(const PgCursor &) = delete;
    PgCursor &operator=(const PgCursor &) = delete;

    // Takes the answer to a batch asked for and not read, so that the connection may be used
    // again. Throws what the server said.
    void finish()
    {
        if (_asked) {
            _asked = false;
            checked(_connection, awaitAnswer(_connection, true, _limit));
        }
    }

    bool step() override
    {
        if (++_row < PQntuples(_result.get()))
            return true;
        if (!_asked)
            return false;
        _asked = false;
        arrive(true);
        _row = 0;
        return PQntuples(_result.get()) > 0;
    }

    const std::vector<QString> &columnNames() override { return _names; }

    bool isNull(int column) const override { return PQgetisnull(_result.get(), _row, column); }

    qint64 integer(int column) const override
    {
        // The usual case read in place: a long list reads millions of these.
        const Oid type = PQftype(_result.get(), column);
        if ((type == kInt8 || type == kInt4 || type == kInt2) && !isNull(column))
            return wholeIn(_result.get(), _row, column);
        const SqlValue v = value(column);
        if (const auto *i = std::get_if<qint64>(&v))
            return *i;
        wrongKind(column, v, "an integer");
    }

    double real(int column) const override
    {
        const Oid type = PQftype(_result.get(), column);
        if ((type == kFloat8 || type == kFloat4) && !isNull(column))
            return realIn(_result.get(), _row, column);
        const SqlValue v = value(column);
        if (const auto *d = std::get_if<double>(&v))
            return *d;
        if (const auto *i = std::get_if<qint64>(&v))
            return double(*i);
        wrongKind(column, v, "a number");
    }

    double decimal(int column) const override
    {
        const Oid type = PQftype(_result.get(), column);
        if ((type == kFloat8 || type == kFloat4) && !isNull(column))
            return realIn(_result.get(), _row, column);
        const SqlValue v = value(column);
        if (const auto *d = std::get_if<double>(&v))
            return *d;
        wrongKind(column, v, "a decimal number");
    }

    QByteArrayView utf8(int column) const override
    {
        if (isNull(column) || PQftype(_result.get(), column) == kBytea)
            wrongKind(column, value(column), "text");
        return QByteArrayView(PQgetvalue(_result.get(), _row, column), PQgetlength(_result.get(), _row, column));
    }

    SqlValue value(int column) const override { return valueOf(_result.get(), _row, column); }

private:
    static constexpr int kBatch = 5000;

    // The batch asked for arrives (`sent` false: the asking failed, and libpq says why); a full
    // one means there may be more, asked for at once.
    void arrive(bool sent)
    {
        _result = checked(_connection, awaitAnswer(_connection, sent, _limit));
        if (PQntuples(_result.get()) == kBatch) {
            if (PQsendQuery(_connection, _fetch.constData()) != 1)
                checked(_connection, nullptr); // throws what libpq says
            _asked = true;
        }
    }

    [[noreturn]] void wrongKind(int column, const SqlValue &v, const char *wanted) const
    {
        throw RowError(QStringLiteral("Column \"%1\" holds %2 where %3 is expected")
                           .arg(_names[size_t(column)], sqlValueKind(v), QLatin1String(wanted)));
    }

    pg_conn *_connection;
    QByteArray _fetch;
    std::chrono::milliseconds _limit;
    Result _result{nullptr, &PQclear};
    bool _asked = false; // the next batch, asked for and not yet read
    int _row = -1;
    std::vector<QString> _names;
};

} // namespace

void PgConnection::exec(const QString &sql)
{
    runText(_connection, sql.toUtf8(), _silenceLimit);
}

std::vector<Row> PgConnection::query(const QString &sql, const std::vector<SqlValue> &params)
{
    const Result result = run(_connection, sql, params, _silenceLimit);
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
    return QByteArray(PQcmdTuples(run(_connection, sql, params, _silenceLimit).get())).toLongLong();
}

void PgConnection::read(const QString &sql, const std::vector<SqlValue> &params,
                        const std::function<void(RowCursor &)> &use)
{
    // A cursor lives in a transaction: the caller's, or one of its own, read-only.
    const bool own = PQtransactionStatus(_connection) == PQTRANS_IDLE;
    if (own)
        exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    try {
        const QByteArray name = "quillmart_rows_" + QByteArray::number(++_cursors);
        execute(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(QString::fromLatin1(name)) + sql, params);
        PgCursor cursor(_connection, name, _silenceLimit);
        try {
            use(cursor);
        } catch (...) {
            try {
                cursor.finish(); // the connection free for the rollback
            } catch (...) {
                // What the reader failed with is what is said.
            }
            throw;
        }
        cursor.finish();
        exec(QStringLiteral("CLOSE %1").arg(QString::fromLatin1(name)));
        if (own)
            exec(QStringLiteral("COMMIT"));
    } catch (...) {
        if (own)
            rollback();
        throw;
    }
}

qint64 PgConnection::insert(const QString &table, const Row &values, bool replace)
{
    QStringList columns, marks, updates;
    std::vector<SqlValue> params;
    for (const auto &[column, value] : values.cells()) {
        if (column == QLatin1String("id") && std::holds_alternative<std::monostate>(value))
            continue;
        columns << column;
        marks << QStringLiteral("?");
        params.push_back(value);
        if (column != QLatin1String("id"))
            updates << column + QStringLiteral(" = EXCLUDED.") + column;
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (replace)
        sql += QStringLiteral(" ON CONFLICT (id) DO UPDATE SET ") + updates.join(QStringLiteral(", "));
    return query(sql + QStringLiteral(" RETURNING id"), params).front().integer(QStringLiteral("id"));
}

void PgConnection::begin(TransactionMode mode)
{
    // Rows are locked as they are written; the modes of SQLite's file locks mean nothing here.
    exec(mode == TransactionMode::Snapshot ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")
                                           : QStringLiteral("BEGIN"));
}

void PgConnection::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void PgConnection::rollback() noexcept
{
    if (PQtransactionStatus(_connection) == PQTRANS_IDLE || PQstatus(_connection) != CONNECTION_OK)
        return;
    try {
        runText(_connection, QByteArrayLiteral("ROLLBACK"), _silenceLimit);
    } catch (...) {
        // A connection that broke has ended its transaction on the server's side too.
    }
}

void PgConnection::holdLock(const QString &name)
{
    // An advisory lock of the transaction, keyed by the name's hash: the same key on every
    // counter, whatever its build, so the key is taken from SHA-256 and not from qHash.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray("quillmart:" + name.toUtf8()), QCryptographicHash::Sha256);
    qint64 key = 0;
    for (int i = 0; i < 8; ++i)
        key = qint64((quint64(key) << 8) | quint8(digest[i]));
    query(QStringLiteral("SELECT pg_advisory_xact_lock(?::bigint)"), {key});
}

int PgConnection::socket() const
{
    return PQsocket(_connection);
}

std::vector<std::pair<QString, QString>> PgConnection::takeNotifications()
{
    if (!PQconsumeInput(_connection))
        throw PgError(QStringLiteral("08006"), cleaned(PQerrorMessage(_connection)));
    std::vector<std::pair<QString, QString>> arrived;
    while (PGnotify *notification = PQnotifies(_connection)) {
        arrived.emplace_back(QString::fromUtf8(notification->relname), QString::fromUtf8(notification->extra));
        PQfreemem(notification);
    }
    return arrived;
}

bool PgConnection::isOpen() const
{
    if (PQstatus(_connection) != CONNECTION_OK)
        return false;
    // An idle connection has nothing to read unless the server ended it (a restart, or an
    // administrator, says so before closing): read that now, so that the next action opens a
    // new connection instead of failing on this one. The server's last words and the end of
    // the line may come in separate reads.
    for (int read = 0; read < 4 && PQtransactionStatus(_connection) == PQTRANS_IDLE
         && readable(PQsocket(_connection), std::chrono::milliseconds(0));
         ++read) {
        if (!PQconsumeInput(_connection))
            return false;
    }
    return PQstatus(_connection) == CONNECTION_OK;
}

bool PgConnection::usesTls() const
{
    return PQsslInUse(_connection) == 1;
}

QString PgConnection::certificate() const
{
    return peerFingerprint(_connection);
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
