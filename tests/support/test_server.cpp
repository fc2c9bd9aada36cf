/*
 * Creates a PostgreSQL database under a fresh name for one object, derives its address from the
 * admin one and drops it in the destructor. With no admin address, all three strings stay empty. A
 * separate static function fingerprints a PEM certificate.
 */
#include "support/test_server.h"

#include "core/database/pg_connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <atomic>

TestServerDatabase::TestServerDatabase()
    : _admin(qEnvironmentVariable("QUILLMART_TEST_PG_URI"))
{
    if (_admin.isEmpty())
        return;
    static std::atomic<int> counter = 0;
    // The process id keeps test processes that run side by side apart; the counter separates
    // objects within one process.
    _name = QStringLiteral("quillmart_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    PgConnection::open(_admin)->exec(QStringLiteral("CREATE DATABASE %1").arg(_name));
    QUrl url(_admin);
    url.setPath(QLatin1Char('/') + _name);
    _uri = url.toString();
}

TestServerDatabase::~TestServerDatabase()
{
    if (!_name.isEmpty())
        PgConnection::open(_admin)->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(_name));
}

QString TestServerDatabase::certificate()
{
    QFile pem(qEnvironmentVariable("QUILLMART_TEST_PG_CERT"));
    if (!pem.open(QIODevice::ReadOnly))
        return {};
    QByteArray body;
    for (const QByteArray &line : pem.readAll().split('\n')) {
        if (!line.startsWith("-----"))
            body += line.trimmed();
    }
    return PgConnection::fingerprintOf(QByteArray::fromBase64(body));
}
