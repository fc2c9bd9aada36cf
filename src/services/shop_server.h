#pragma once

#include "core/database/server_address.h"
#include "core/providers/provider.h"
#include "services/server_check.h"

#include <QFuture>
#include <QString>

#include <optional>

class DatabaseHelper;
class DatabaseThread;
class Preferences;
class SecretStore;

// What connectSaved() came to. The keyring is asked on a thread of its own: its answers come
// apart, so that a keyring that waits (asking for its own password) or never answers holds up
// no data work.
struct ServerStart
{
    QString note; // what the counter goes on without (a keyring not reached, or still waiting)
    QString learnedCertificate; // the certificate trusted on this first connection, to keep
    // The keyring's password when it answered too late for the first connection: the counter
    // has been working without it, and takes it with usePassword().
    QFuture<std::optional<QString>> latePassword;
    // A password given at the start being kept: empty, or why the keyring could not keep it.
    QFuture<QString> keyringNote;
};

// What a switch to the server came to.
struct ServerSwitch
{
    QString certificate; // the server's certificate trusted from now on (empty without TLS)
    QFuture<QString> keyringNote; // the password being kept: empty, or why it could not be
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
    // back, to keep with trust() and show. Never fails, and never waits long on the keyring:
    // one that is out or slow is said in the note, and the counter works without the password
    // (or with the given one, until it is closed).
    QFuture<ServerStart> connectSaved(const QString &password = {});
    // The longest the first connection waits for the keyring's password.
    static constexpr int kKeyringWaitMs = 3000;
    // The saved server from now on with this password (the keyring's late answer). Gives the
    // certificate trusted by then (learned while the counter worked without the password).
    QFuture<QString> usePassword(const QString &password);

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
