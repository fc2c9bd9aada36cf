/*
 * Hears what other counters change on the shop server and passes it to this counter's pages.
 * Listener holds the notification connection and its retry timer on a thread of its own, and its
 * signals reach ServerFeed as queued calls on the feed's thread. A sale notice has its invoice
 * loaded and told through ShopEvents, while product notices are gathered into one catalogue
 * change. After an outage or a restore the data holders are rebuilt with the bill being keyed put
 * back. Nothing is listened to until followData has fetched the server's settings, and it must be
 * called again after each switch of data.
 */
#include "services/server_feed.h"

#include "core/async/deliver.h"
#include "core/database/database_helper.h"
#include "core/database/database_thread.h"
#include "core/database/pg_connection.h"
#include "core/database/pg_notifications.h"
#include "core/errors/app_error.h"
#include "core/providers/provider_container.h"
#include "services/data_service.h"
#include "services/shop_events.h"
#include "services/state_providers.h"
#include "shop/billing/cart_provider.h"

#include <QDebug>

#include <algorithm>

namespace {

// Tried again after 1 s, then 2, 4, ... up to 30 s while the server stays away.
constexpr int kFirstRetryMs = 1000;
constexpr int kLongestRetryMs = 30000;
// Notices of one sale's lines arrive together: the catalogue is read once for them.
constexpr int kProductsAfterMs = 50;

// On the listening thread: the connection, and trying it again while it is down.
class Listener final : public QObject
{
    Q_OBJECT

public:
    Listener()
    {
        _retry.setSingleShot(true);
        connect(&_retry, &QTimer::timeout, this, &Listener::tryListening);
    }

    // Runs on the listening thread, after stop has cleared the former server. It forgets any
    // earlier outage, so a first connection that succeeds at once is not reported as a return.
    void start(const ServerSettings &server)
    {
        _server = server;
        _down = false;
        _retryMs = kFirstRetryMs;
        tryListening();
    }

    void stop()
    {
        _retry.stop();
        // With the address emptied, tryListening returns at once and opens nothing until the next
        // start.
        _server = {};
        delete _notifications;
        _notifications = nullptr;
    }

signals:
    void sale(qint64 id);
    void product(qint64 id);
    void replaced();
    void listening();
    void lost(const QString &why);
    void refused(const QString &why, bool certificate);
    void back();

private:
    void tryListening()
    {
        if (_server.uri.isEmpty())
            return;
        // Each try begins with a new connection object. The old one can be deleted here because
        // this runs from start or the retry timer, not from within one of its own signals.
        delete _notifications;
        _notifications = new PgNotifications(this);
        connect(_notifications, &PgNotifications::saleRecorded, this, &Listener::sale);
        connect(_notifications, &PgNotifications::productChanged, this, &Listener::product);
        connect(_notifications, &PgNotifications::shopReplaced, this, &Listener::replaced);
        connect(_notifications, &PgNotifications::connectionLost, this,
                [this] { wentDown(QStringLiteral("The connection to the shop server broke")); });
        try {
            _notifications->listen(_server);
        } catch (const PgError &e) {
            if (e.isLoginRefused()) {
                // No more tries with a password the server refuses, or at a server that is not
                // the one trusted: a new password or certificate comes from Settings.
                _retry.stop();
                _down = true;
                // The pointer cast yields null for any other refusal, so the flag is true only for
                // a changed certificate.
                emit refused(e.message(), dynamic_cast<const CertificateChangedError *>(&e) != nullptr);
                return;
            }
            wentDown(e.message());
            return;
        } catch (const AppError &e) {
            wentDown(e.message());
            return;
        }
        // The next outage starts again from the one second wait, however long this one lasted.
        _retryMs = kFirstRetryMs;
        emit listening();
        // Reads and clears the flag in one step, so a return is told once per outage. Listening is
        // already under way by then, so a change made during the reread that follows is still
        // heard.
        if (std::exchange(_down, false))
            emit back();
    }

    // Only the first failure of an outage emits lost; later failed tries just set the timer again.
    // It leaves the broken connection object alone, since it may be running inside that object's
    // signal.
    void wentDown(const QString &why)
    {
        if (!std::exchange(_down, true))
            emit lost(why);
        _retry.start(_retryMs);
        // Doubled after the timer has started, so the waits are 1, 2, 4, 8 and 16 s, then 30 s
        // because 32 is capped.
        _retryMs = std::min(_retryMs * 2, kLongestRetryMs);
    }

    ServerSettings _server;
    PgNotifications *_notifications = nullptr;
    // A child of the listener, so moveToThread takes the timer along; a QTimer must be started and
    // stopped on its own thread.
    QTimer _retry{this};
    int _retryMs = kFirstRetryMs;
    bool _down = false;
};

} // namespace

ServerFeed::ServerFeed(ProviderContainer &container)
    : _container(container)
{
    _thread.setObjectName(QStringLiteral("server feed"));
    // Made without a parent, as Qt does not move an object that has one to another thread.
    auto *listener = new Listener;
    listener->moveToThread(&_thread);
    connect(&_thread, &QThread::finished, listener, &QObject::deleteLater);
    _listener = listener;
    _thread.start();

    // Connected after the thread has started, yet no signal is missed: the listener emits nothing
    // until follow has it start.
    connect(listener, &Listener::sale, this, &ServerFeed::takeSale);
    // A running timer is not restarted, so a steady stream of notices cannot put the reading off.
    // Notices at 0, 10 and 40 ms are covered by one reading at 50 ms; one at 60 ms starts a new
    // wait.
    connect(listener, &Listener::product, this, [this] {
        if (!_productsLater.isActive())
            _productsLater.start();
    });
    connect(listener, &Listener::listening, this, &ServerFeed::listening);
    connect(listener, &Listener::replaced, this, &ServerFeed::rereadKeepingTheBill);
    connect(listener, &Listener::lost, this, [this](const QString &why) {
        _lost = true;
        qWarning().noquote() << QStringLiteral("Shop server: ") + why;
        emit serverLost(why);
    });
    connect(listener, &Listener::refused, this, [this](const QString &why, bool certificate) {
        _lost = true;
        qWarning().noquote() << QStringLiteral("Shop server: ") + why;
        if (certificate)
            emit serverDistrusted(why);
        else
            emit passwordRefused(why);
    });
    connect(listener, &Listener::back, this, [this] {
        _lost = false;
        qInfo().noquote() << QStringLiteral("Shop server: answering again");
        // What other counters did meanwhile was not heard: every page reads afresh.
        rereadKeepingTheBill();
        emit serverBack();
    });

    _productsLater.setSingleShot(true);
    _productsLater.setInterval(kProductsAfterMs);
    connect(&_productsLater, &QTimer::timeout, this,
            [this] { emit _container.read(shopEventsProvider).catalogueChanged(); });
}

void ServerFeed::rereadKeepingTheBill()
{
    // Only a restore on this counter, or the program's restart, empties a bill being keyed; a
    // server that comes back, or another counter's restore, never does.
    const CartState bill = _container.read(cartProvider).state();
    // The bill was copied before the rebuild began and is put back only once that has finished.
    deliver(_container.rebuildDataHolders(), this, [this, bill] { _container.read(cartProvider).restore(bill); });
}

ServerFeed::~ServerFeed()
{
    // Posted to the listening thread, because the timer and the connection belong to it.
    QMetaObject::invokeMethod(_listener, [listener = static_cast<Listener *>(_listener)] {
        listener->stop();
        PgConnection::releaseThreadState();
    });
    _thread.quit();
    // Waits for the thread to end before the members go: destroying a QThread that is still
    // running aborts the program.
    _thread.wait();
}

void ServerFeed::followData()
{
    // The settings are read on the database thread, and follow runs back on this object's thread
    // with the result.
    DatabaseHelper *database = &_container.database();
    deliver(_container.databaseThread().submit([database] { return database->serverSettings(); }), this,
            [this](const ServerSettings &server) { follow(server); });
}

void ServerFeed::follow(const ServerSettings &server)
{
    // Tells that a server is set, not that it answers; an empty address means the data is not on a
    // server.
    _following = !server.uri.isEmpty();
    _lost = false;
    auto *listener = static_cast<Listener *>(_listener);
    // Stopping and starting in one call keeps the old connection and its retry from outliving the
    // switch. The settings are captured by copy, as the call runs later on the other thread.
    QMetaObject::invokeMethod(listener, [listener, server] {
        listener->stop();
        if (!server.uri.isEmpty())
            listener->start(server);
    });
}

void ServerFeed::takeSale(qint64 invoiceId)
{
    auto data = _container.share(dataServiceProvider);
    deliver(data->loadInvoice(invoiceId), this, [this, invoiceId](const QFuture<std::optional<Invoice>> &done) {
        // result() throws again whatever made the loading fail, so it has to be read inside the
        // try.
        try {
            if (const std::optional<Invoice> invoice = done.result())
                emit _container.read(shopEventsProvider).saleRecorded(*invoice);
            // Emitted even when no invoice was found for the id, in which case the pages are told
            // nothing.
            emit saleHeard(invoiceId);
        } catch (...) {
            // The server went away again: its return reads everything afresh.
            qWarning().noquote() << QStringLiteral("Shop server: a sale heard could not be read: ")
                    + describeCurrentException();
        }
    });
}

// Creating the feed starts its thread but connects to no server.
const Provider<ServerFeed> serverFeedProvider{
    "serverFeedProvider", [](ProviderContainer &container) { return std::make_unique<ServerFeed>(container); }, false};

#include "server_feed.moc"
