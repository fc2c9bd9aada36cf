#pragma once

#include "core/database/server_address.h"
#include "core/providers/provider.h"
#include "services/server_check.h"

#include <QFuture>
#include <QString>

class DatabaseHelper;
class DatabaseThread;
class Preferences;
class SecretStore;

// Which data this counter works on: the file on this computer (the default), or the shop
// server the preferences name, with its password kept in the desktop keyring. Keyring and
// server calls run on the database thread, in order with every other job, so a job asked for
// after a switch already works on the new data.
class ShopServer
{
public:
    ShopServer(DatabaseThread &thread, DatabaseHelper &database, Preferences &preferences, SecretStore &secrets);

    // The server this counter is set to use, or an empty address for the file.
    ServerAddress saved() const { return savedIn(_preferences); }
    static ServerAddress savedIn(const Preferences &preferences);
    // Sets the counter to the server from the next connectSaved() or start on. Preferences
    // are written on the UI thread only.
    void remember(const ServerAddress &address);

    // Points the data at the saved server, with the password the keyring keeps for it (or the
    // given one, which is then kept there). Without a saved server, nothing changes. Only
    // fails when the password could not be kept; the counter then uses it until it is closed.
    QFuture<void> connectSaved(const QString &password = {});

    // What the server at the address answers. On the thread pool; never fails.
    static QFuture<ServerCheck> test(const ServerAddress &address, const QString &password);

    // Switches the counter to the server, once it was reached and holds this shop or nothing
    // (its tables are made then). With moveData, the file's whole shop is first copied into
    // the server's empty database and checked; the file stays as it was. The password is kept
    // in the keyring. The result is a note for the shop (empty, or why the keyring could not
    // keep the password). Call remember() once it succeeded, on the UI thread.
    QFuture<QString> use(const ServerAddress &address, const QString &password, bool moveData);
    // Back to the file on this computer. The server's data stays as it is. Call
    // rememberFile() once it is done, on the UI thread.
    QFuture<void> useFile();
    void rememberFile();

    static inline const QString kUriKey = QStringLiteral("server/uri");

private:
    DatabaseThread &_thread;
    DatabaseHelper &_database;
    Preferences &_preferences;
    SecretStore &_secrets;
};

extern const Provider<ShopServer> shopServerProvider;
