#include "core/database/server_address.h"

#include "core/errors/app_error.h"

#include <QUrl>
#include <QUrlQuery>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// Names libpq accepts for a database or a user are any text; a host is a name or an
// address, or the folder of the server's socket on this computer, never a list.
void check(const ServerAddress &address)
{
    if (address.host.isEmpty())
        throw AppError(QStringLiteral("The shop server's address has no host"));
    if ((address.host.contains(QLatin1Char('/')) && !address.isLocalSocket())
        || address.host.contains(QLatin1Char(',')))
        throw AppError(QStringLiteral("The host \"%1\" is not a computer's name or address").arg(address.host));
    if (address.port < 1 || address.port > 65535)
        throw AppError(QStringLiteral("The port must be a number from 1 to 65535"));
    if (address.database.isEmpty())
        throw AppError(QStringLiteral("The shop server's address names no database"));
    if (address.user.isEmpty())
        throw AppError(QStringLiteral("The shop server's address names no user"));
}

QString thisComputersUser()
{
    QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
#ifndef _WIN32
    if (user.isEmpty()) {
        if (const passwd *entry = ::getpwuid(::geteuid()))
            user = QString::fromLocal8Bit(entry->pw_name);
    }
#endif
    return user;
}

} // namespace

QString ServerAddress::uri() const
{
    if (isLocalSocket()) {
        // A socket folder cannot stand where a host name goes: libpq takes it in the query.
        const auto encoded = [](const QString &value) {
            return QString::fromLatin1(QUrl::toPercentEncoding(value, "/"));
        };
        QString uri = QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
                          .arg(encoded(database), encoded(host), QString::number(port), encoded(user));
        if (!options.isEmpty())
            uri += QLatin1Char('&') + options;
        return uri;
    }
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(host);
    url.setPort(port);
    url.setUserName(user);
    url.setPath(QLatin1Char('/') + database);
    if (!options.isEmpty())
        url.setQuery(options);
    return QString::fromUtf8(url.toEncoded());
}

QString ServerAddress::account() const
{
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

namespace {

// The address with no password left in it, in its user part or as a "password" option alike;
// the password, when asked for, goes to `password`.
QUrl withoutPasswords(QUrl url, QString *password)
{
    QString found = url.password();
    url.setPassword(QString());
    QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("password"))) {
        if (found.isEmpty())
            found = query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
        query.removeAllQueryItems(QStringLiteral("password"));
        url.setQuery(query);
    }
    if (password)
        *password = found;
    return url;
}

} // namespace

ServerAddress ServerAddress::fromUri(const QString &uri, QString *password)
{
    const QUrl given(uri.trimmed(), QUrl::StrictMode);
    const bool valid = given.isValid();
    const QUrl url = withoutPasswords(given, password);
    if (!valid || (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres")))
        throw AppError(QStringLiteral("\"%1\" is not a shop server's address: write it as "
                                      "postgresql://user@host:port/database")
                           .arg(valid ? url.toString() : QStringLiteral("that")));
    ServerAddress address;
    address.host = url.host();
    address.port = url.port(kDefaultPort);
    address.user = url.userName();
    address.database = url.path().mid(1);
    // libpq also takes the host (a socket folder, often), port, user and database in the query.
    QUrlQuery query(url);
    const auto take = [&query](const char *key, QString &into) {
        const QString name = QString::fromLatin1(key);
        if (!query.hasQueryItem(name))
            return;
        if (into.isEmpty())
            into = query.queryItemValue(name, QUrl::FullyDecoded);
        query.removeAllQueryItems(name);
    };
    take("host", address.host);
    take("user", address.user);
    take("dbname", address.database);
    QString port;
    take("port", port);
    if (!port.isEmpty() && url.port() == -1) {
        bool number = false;
        address.port = port.toInt(&number);
        if (!number)
            address.port = 0;
    }
    // As libpq does: the user is this computer's user unless the address names one.
    if (address.user.isEmpty())
        address.user = thisComputersUser();
    address.options = query.query(QUrl::FullyEncoded);
    check(address);
    return address;
}

ServerAddress ServerAddress::fromFields(const QString &host, const QString &port, const QString &database,
                                        const QString &user)
{
    ServerAddress address;
    address.host = host.trimmed();
    address.database = database.trimmed();
    address.user = user.trimmed();
    bool number = true;
    address.port = port.trimmed().isEmpty() ? kDefaultPort : port.trimmed().toInt(&number);
    if (!number)
        address.port = 0;
    check(address);
    return address;
}
