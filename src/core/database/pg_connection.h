#pragma once

#include "core/database/database.h"

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

struct pg_conn;

// A failure reported by the shop server, with its SQLSTATE ("23505" for a unique value
// taken, "08006" for a lost connection; empty when the server was never reached).
class PgError : public DatabaseError
{
public:
    PgError(QString sqlState, const QString &message);
    const QString &sqlState() const { return _sqlState; }
    bool isUniqueViolation() const { return kind() == Kind::UniqueTaken; }
    bool isConnectionLost() const { return kind() == Kind::ConnectionLost; }
    // The server refused the login (a wrong or missing password), or the counter refused the
    // server (a certificate not the one trusted): trying again the same way is no use, and may
    // lock the user out.
    bool isLoginRefused() const { return _sqlState.startsWith(QLatin1String("28")); }

private:
    QString _sqlState;
};

// Whom a counter takes to be its shop server. A shop has no certificate authority, so the
// server's own certificate is trusted on first use and kept, as SSH keeps a host's key.
struct ServerTrust
{
    // The SHA-256 fingerprint of the server's certificate ("AB:CD:…", as openssl prints it);
    // empty: whatever certificate answers first (then kept).
    QString certificate;
    // A server that offers no TLS is used all the same: the password and the sales then cross
    // the network readable. Off, such a server is refused before anything is sent.
    bool allowUnencrypted = false;

    bool operator==(const ServerTrust &) const = default;
};

// How a counter reaches its shop server.
struct ServerSettings
{
    QString uri; // a libpq URI without the password
    QString password;
    ServerTrust trust;

    bool operator==(const ServerSettings &) const = default;
};

// The server showed a certificate other than the one trusted: another computer may be
// answering as the server. Nothing (no user name, no password) was sent to it.
class CertificateChangedError final : public PgError
{
public:
    CertificateChangedError(QString kept, QString shown, const QString &where);
    const QString &kept() const { return _kept; }
    const QString &shown() const { return _shown; }

private:
    QString _kept, _shown;
};

// Owns one connection to a PostgreSQL server through libpq. Rows come back with the same
// kinds of values SQLite gives: integers (a whole numeric, as a sum of integers is, too),
// doubles (exact: the server sends the shortest text that reads back to the same double),
// text and bytes. Long lists are read through a server-side cursor, a batch at a time.
class PgConnection final : public Database
{
public:
    // `uri` is a libpq connection URI (postgresql://user@host:port/database). The password, if
    // any, is passed apart from it so that it is never written down with the address. TLS is
    // required unless the trust allows a server without it, and the server's certificate is
    // checked against the trusted one after the handshake, before the login is sent. With a
    // password over TLS, the login must be SCRAM bound to that channel, so that a stand-in
    // server can neither read the password nor pass the login on.
    static std::unique_ptr<PgConnection> open(const QString &uri, const QString &password = {},
                                              const ServerTrust &trust = {});
    ~PgConnection() override;

    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    void exec(const QString &sql) override;
    std::vector<Row> query(const QString &sql, const std::vector<SqlValue> &params = {}) override;
    void read(const QString &sql, const std::vector<SqlValue> &params,
              const std::function<void(RowCursor &)> &use) override;
    qint64 execute(const QString &sql, const std::vector<SqlValue> &params = {}) override;
    // A NULL id is left out, so that the server numbers the row (as SQLite does).
    qint64 insert(const QString &table, const Row &values, bool replace = false) override;

    // Every mode is a plain transaction on the server: its rows are locked as they are written.
    void begin(TransactionMode mode) override;
    void commit() override;
    void rollback() noexcept override;
    void holdLock(const QString &name) override;

    // The longest the server may stay silent while an answer is awaited: then the connection is
    // taken as broken (PgError, connection lost) instead of the counter waiting without end.
    // Every byte that arrives starts the wait again, so a long answer that flows is never cut.
    static constexpr std::chrono::milliseconds kSilenceLimit{15000};
    void setSilenceLimit(std::chrono::milliseconds limit) { _silenceLimit = limit; }

    bool usesTls() const;
    // The SHA-256 fingerprint of the server's certificate, as ServerTrust keeps it; empty
    // without TLS.
    QString certificate() const;
    static QString fingerprintOf(const QByteArray &der);
    // Frees what the TLS library keeps for the calling thread (its random generators, its
    // error queue); used again, the library makes it anew. A thread that spoke to a server
    // calls it as its work ends: a Qt thread is said to have finished before its own exit
    // handlers run, and a program that ends then runs the library's exit cleanup first, after
    // which that thread's state is never freed.
    static void releaseThreadState();
    // False once the connection broke (the server went away), or the server ended it while it
    // was idle (read at this call). Only for a connection that does not listen for notices.
    bool isOpen() const;
    // host:port/database, for messages.
    QString where() const;

    // For listening: the connection's socket, and what arrived on it. NOTIFY messages are
    // taken as (channel, payload); throws PgError when the connection broke.
    int socket() const;
    std::vector<std::pair<QString, QString>> takeNotifications();

    // `?` placeholders numbered as PostgreSQL writes them ($1, $2, ...); quoted text and
    // identifiers are left as they are.
    static QString numbered(const QString &sql);

private:
    explicit PgConnection(pg_conn *connection);

    pg_conn *_connection;
    int _cursors = 0; // names each cursor apart
    std::chrono::milliseconds _silenceLimit = kSilenceLimit;
};
