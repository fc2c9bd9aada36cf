#include "core/database/pg_notifications.h"

#include "core/database/pg_connection.h"

#include <QSocketNotifier>

PgNotifications::PgNotifications(QObject *parent)
    : QObject(parent)
{
}

PgNotifications::~PgNotifications() = default;

void PgNotifications::listen(const ServerSettings &server)
{
    delete _notifier;
    _notifier = nullptr;
    _connection = PgConnection::open(server.uri, server.password, server.trust);
    _connection->exec(QStringLiteral("LISTEN quillmart_sales; LISTEN quillmart_products; LISTEN quillmart_shop"));
    _notifier = new QSocketNotifier(_connection->socket(), QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &PgNotifications::readArrived);
}

void PgNotifications::readArrived()
{
    std::vector<std::pair<QString, QString>> arrived;
    try {
        arrived = _connection->takeNotifications();
    } catch (const PgError &) {
        _notifier->setEnabled(false);
        _notifier->deleteLater();
        _notifier = nullptr;
        emit connectionLost();
        return;
    }
    for (const auto &[channel, payload] : arrived) {
        if (channel == QLatin1String("quillmart_sales"))
            emit saleRecorded(payload.toLongLong());
        else if (channel == QLatin1String("quillmart_products"))
            emit productChanged(payload.toLongLong());
        else if (channel == QLatin1String("quillmart_shop"))
            emit shopReplaced();
    }
}
