#include "core/database/server_address.h"

#include "core/errors/app_error.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// Names libpq accepts for a database or a user are any text; a host is a name or an
// address, never a path or a list here (a socket folder goes in the options).
void check(const ServerAddress &address)
{
    if (address.host.isEmpty())
        throw AppError(QStringLiteral("The shop server's address has no host"));
    if (address.host.contains(QLatin1Char('/')) || address.host.contains(QLatin1Char(',')))
        throw AppError(QStringLiteral("The host \"%1\" is not a computer's name or address").arg(address.host));
    if (address.port < 1 || address.port > 65535)
        throw AppError(QStringLiteral("The port must be a number from 1 to 65535"));
    if (address.database.isEmpty())
        throw AppError(QStringLiteral("The shop server's address names no database"));
    if (address.user.isEmpty())
        throw AppError(QStringLiteral("The shop server's address names no user"));
}

} // namespace

QString ServerAddress::uri() const
{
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
    address.options = url.query(QUrl::FullyEncoded);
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
