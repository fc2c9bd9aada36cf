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

// What connectSaved() came to.
struct ServerStart
{
    QString note; // why the keyring could not keep the password; empty when it could
    QString learnedCertificate; // the certificate trusted on this first connection, to keep
};

// What a switch to the server came to.
struct ServerSwitch
{
    QString note; // as ServerStart's
    QString certificate; // the server's certificate trusted from now on (empty without TLS)
};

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
    // The certificate trusted for the saved server, and whether it may be used unencrypted.
    ServerTrust savedTrust() const;
    // Sets the counter to the server from the next connectSaved() or start on, with what is
    // trusted of it (a new address without a certificate: the first one seen). Preferences
    // are written on the UI thread only.
    void remember(const ServerAddress &address, const ServerTrust &trust = {});
    // Trusts the saved server as said from now on: kept in the preferences (call it on the UI
    // thread), and the next connection uses it.
    QFuture<void> trust(const ServerTrust &trust);

    // Points the data at the saved server, with the password the keyring keeps for it (or the
    // given one, which is then kept there). Without a saved server, nothing changes. With no
    // certificate kept yet, the server is reached now and the certificate it shows is given
    // back, to keep with trust() and show. Never fails: a keyring that could not keep the
    // password is said in the note (the counter uses it until it is closed).
    QFuture<ServerStart> connectSaved(const QString &password = {});

    // What the server at the address answers. On the thread pool; never fails.
    static QFuture<ServerCheck> test(const ServerAddress &address, const QString &password,
                                     const ServerTrust &trust = {});

    // Switches the counter to the server, once it was reached and holds this shop or nothing
    // (its tables are made then). With moveData, the file's whole shop is first copied into
    // the server's empty database and checked; the file stays as it was. The password is kept
    // in the keyring. Call remember() with the certificate given back once it succeeded, on
    // the UI thread.
    QFuture<ServerSwitch> use(const ServerAddress &address, const QString &password, bool moveData,
                              const ServerTrust &trust = {});
    // Back to the file on this computer. The server's data stays as it is. Call
    // rememberFile() once it is done, on the UI thread.
    QFuture<void> useFile();
    void rememberFile();

    static inline const QString kUriKey = QStringLiteral("server/uri");
    static inline const QString kCertificateKey = QStringLiteral("server/certificate");
    static inline const QString kAllowUnencryptedKey = QStringLiteral("server/allowUnencrypted");

private:
    DatabaseThread &_thread;
    DatabaseHelper &_database;
    Preferences &_preferences;
    SecretStore &_secrets;
};

extern const Provider<ShopServer> shopServerProvider;
