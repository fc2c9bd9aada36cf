#pragma once

#include <QString>

// Where a counter finds the shop server: a PostgreSQL database named by host, port, database
// and user. The password is never part of it; it is kept in the desktop keyring.
struct ServerAddress
{
    static constexpr int kDefaultPort = 5432;

    QString host;
    int port = kDefaultPort;
    QString database;
    QString user;
    QString options; // further libpq settings from a URI's query ("sslmode=require"), kept as given

    bool isEmpty() const { return host.isEmpty(); }
    // The host is the folder of the server's socket on this computer ("/var/run/postgresql"):
    // nothing crosses a network, so there is no TLS.
    bool isLocalSocket() const { return host.startsWith(QLatin1Char('/')); }
    // The libpq URI, "postgresql://user@host:port/database", without a password.
    QString uri() const;
    // "user@host:port/database": how it is shown, and the keyring's name for its password.
    QString account() const;

    bool operator==(const ServerAddress &) const = default;

    // Reads a libpq URI (postgresql:// or postgres://), the host, port, user and database also
    // from its query (postgresql:///shop?host=/var/run/postgresql). A password written in it is put in
    // `password` (when given), never in the address. Throws AppError naming what is wrong.
    static ServerAddress fromUri(const QString &uri, QString *password = nullptr);
    // The address from the four fields of the settings. Throws AppError naming what is wrong.
    static ServerAddress fromFields(const QString &host, const QString &port, const QString &database,
                                    const QString &user);
};
