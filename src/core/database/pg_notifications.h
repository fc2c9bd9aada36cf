#pragma once

#include "core/database/pg_connection.h"

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// Hears what other counters change on the shop server as their transactions commit: a sale
// recorded, a product added, changed (its stock too) or deleted. Listens on a connection of
// its own, in the thread it lives in, without polling.
class PgNotifications final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PgNotifications)

public:
    explicit PgNotifications(QObject *parent = nullptr);
    ~PgNotifications() override;

    // Starts listening. Throws PgError when the server cannot be reached.
    void listen(const ServerSettings &server);

signals:
    void saleRecorded(qint64 invoiceId);
    void productChanged(qint64 productId);
    // The whole shop was replaced (a backup restored): everything is to be read again.
    void shopReplaced();
    // The connection broke: nothing more is heard until listen() is called again.
    void connectionLost();

private:
    void readArrived();

    std::unique_ptr<PgConnection> _connection;
    QSocketNotifier *_notifier = nullptr;
};
