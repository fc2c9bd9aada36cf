#pragma once

#include "core/database/pg_connection.h"
#include "core/providers/provider.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

class ProviderContainer;

// Keeps this counter's pages up with the shop server: a sale recorded at another counter and
// a product changed there (its stock too) are told through ShopEvents within a second. Listens on a thread and a
// connection of its own. While the server cannot be reached it is tried again every second; once it answers again,
// every page reads its data afresh. Lives on the UI thread.
class ServerFeed final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerFeed)

public:
    explicit ServerFeed(ProviderContainer &container);
    ~ServerFeed() override;

    // Follows whatever the data is now: the server the database thread uses, or nothing for
    // the file. Call it after switching.
    void followData();
    bool following() const { return _following; }

signals:
    // The server stopped answering (why), or could not be reached; it is tried again by itself
    // (after 1 s, then 2, 4, ... up to 30 s).
    void serverLost(const QString &why);
    // The server refused this counter's password: no more tries until it is typed again.
    void passwordRefused(const QString &why);
    // The server showed a certificate other than the one trusted (why, with both fingerprints):
    // no more tries until the new one is accepted in Settings.
    void serverDistrusted(const QString &why);
    // It answers again, and the pages are reading their data afresh.
    void serverBack();
    // Listening: from here on every change on the server is heard.
    void listening();
    // A notice from another counter was taken into the pages (for tests and benchmarks).
    void saleHeard(qint64 invoiceId);

private:
    void follow(const ServerSettings &server);
    void takeSale(qint64 invoiceId);
    // Every page reads the data afresh; the bill being keyed is the cashier's and stays.
    void rereadKeepingTheBill();

    ProviderContainer &_container;
    QThread _thread;
    QObject *_listener = nullptr; // lives on _thread
    QTimer _productsLater;
    bool _following = false;
    bool _lost = false;
};

extern const Provider<ServerFeed> serverFeedProvider;
