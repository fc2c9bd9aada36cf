#include "services/shop_server.h"

#include "core/async/run_aside.h"
#include "core/async/run_in_pool.h"
#include "core/database/database_helper.h"
#include "core/database/database_thread.h"
#include "core/database/pg_connection.h"
#include "core/database/pg_schema.h"
#include "core/errors/app_error.h"
#include "core/platform/preferences.h"
#include "core/platform/secret_store.h"
#include "core/providers/provider_container.h"
#include "services/server_transfer.h"

#include <QDebug>
#include <QScopeGuard>

#include <future>

namespace {

QString keyringLabel(const ServerAddress &address)
{
    return QStringLiteral("Quillmart shop server %1").arg(address.account());
}

// Kept for the next start; a keyring that cannot keep it is said, not a failure.
QString keep(SecretStore &secrets, const ServerAddress &address, const QString &password)
{
    try {
        // An empty password removes the one stored for this account; an empty one is never stored.
        if (password.isEmpty())
            secrets.forget(address.account());
        else
            secrets.store(address.account(), keyringLabel(address), password);
        return {};
    } catch (const AppError &e) {
        qWarning().noquote() << QStringLiteral("Keyring: ") + e.message();
        return QStringLiteral("%1: the password is used until Quillmart is closed; after that, type it again "
                              "under Settings, Shop server.")
            .arg(e.message());
    }
}

} // namespace

ShopServer::ShopServer(DatabaseThread &thread, DatabaseHelper &database, Preferences &preferences, SecretStore &secrets)
    : _thread(thread)
    , _database(database)
    , _preferences(preferences)
    , _secrets(secrets)
{
}

// No saved address and one that cannot be parsed both give an empty address, which connectSaved()
// takes as no server. The preference itself is left as it was.
ServerAddress ShopServer::savedIn(const Preferences &preferences)
{
    const QString uri = preferences.value(kUriKey).toString();
    if (uri.isEmpty())
        return {};
    try {
        return ServerAddress::fromUri(uri);
    } catch (const AppError &e) {
        qWarning().noquote() << QStringLiteral("The saved shop server is not usable: ") + e.message();
        return {};
    }
}

ServerTrust ShopServer::savedTrust() const
{
    return {_preferences.value(kCertificateKey).toString(), _preferences.value(kAllowUnencryptedKey).toBool()};
}

void ShopServer::remember(const ServerAddress &address, const ServerTrust &trust)
{
    _preferences.setValue(kUriKey, address.uri());
    _preferences.setValue(kCertificateKey, trust.certificate);
    _preferences.setValue(kAllowUnencryptedKey, trust.allowUnencrypted);
}

// The preferences change at once, the connection later on the database thread, and there only if a
// server is in use and its trust differs. Accepting the same certificate again does not reset the
// connection.
QFuture<void> ShopServer::trust(const ServerTrust &trust)
{
    _preferences.setValue(kCertificateKey, trust.certificate);
    _preferences.setValue(kAllowUnencryptedKey, trust.allowUnencrypted);
    return _thread.submit([this, trust] {
        const ServerSettings current = _database.serverSettings();
        if (!current.uri.isEmpty() && !(current.trust == trust))
            _database.useServer(current.uri, current.password, trust);
    });
}

// A typed password is used straight away and stored aside. Without one, a single keyring lookup
// serves two readers: `answer` for the database task, which waits briefly, and latePassword for
// the caller if the lookup takes longer.
QFuture<ServerStart> ShopServer::connectSaved(const QString &password)
{
    const ServerAddress address = saved();
    if (address.isEmpty())
        return QtFuture::makeReadyFuture(ServerStart());
    ServerStart start;
    std::shared_future<std::optional<QString>> answer;
    if (!password.isEmpty()) {
        start.keyringNote =
            runAside([&secrets = _secrets, address, password] { return keep(secrets, address, password); });
    } else {
        // Asked on a thread of its own; the first connection waits for it a little, no more.
        auto value = std::make_shared<std::promise<std::optional<QString>>>();
        answer = value->get_future().share();
        start.latePassword = runAside([&secrets = _secrets, account = address.account(), value] {
            try {
                const std::optional<QString> found = secrets.password(account);
                value->set_value(found);
                return found;
            } catch (...) {
                // Hands the keyring's own error to the database task, which turns an AppError into
                // a note and goes on.
                value->set_exception(std::current_exception());
                throw;
            }
        });
    }
    return _thread.submit([this, address, password, trust = savedTrust(), start, answer]() mutable {
        QString secret = password;
        if (answer.valid()) {
            // The wait is bounded, the lookup is not. An answer in time clears latePassword, as
            // nothing more is to come; after a timeout it stays in `start`, and the server is set
            // with an empty password for now.
            if (answer.wait_for(std::chrono::milliseconds(kKeyringWaitMs)) == std::future_status::ready) {
                start.latePassword = {};
                try {
                    secret = answer.get().value_or(QString());
                } catch (const AppError &e) {
                    // libpq may still find one (~/.pgpass), or the server may ask for none.
                    qWarning().noquote() << QStringLiteral("Keyring: ") + e.message();
                    start.note = QStringLiteral("%1: the shop server is used without a kept password. If it asks "
                                                "for one, type it under Settings, Shop server; it is used until "
                                                "Quillmart is closed.")
                                     .arg(e.message());
                }
            } else {
                start.note = QStringLiteral(
                    "The desktop keyring has not given the shop server's password yet (it may be asking for its own "
                    "password on the screen). Quillmart goes on meanwhile and takes the password when the keyring "
                    "answers; without a keyring, type it under Settings, Shop server.");
            }
        }
        _database.useServer(address.uri(), secret, trust);
        // Skipped once a certificate is trusted. The one learned here is only handed back in
        // `start`; this task does not write it to the preferences.
        if (trust.certificate.isEmpty()) {
            // Reached now, so that the certificate trusted is the first one seen, kept at once.
            try {
                _database.connection();
                start.learnedCertificate = _database.serverSettings().trust.certificate;
            } catch (...) {
                // Said by the pages that read the data, and tried again at the next start.
                qWarning().noquote() << QStringLiteral("Shop server: ") + describeCurrentException();
            }
        }
        return start;
    });
}

// Takes a password that comes after connectSaved(). Nothing changes while the file is in use or
// when the password is already the current one.
QFuture<QString> ShopServer::usePassword(const QString &password)
{
    return _thread.submit([this, password] {
        const ServerSettings current = _database.serverSettings();
        if (!current.uri.isEmpty() && current.password != password)
            _database.useServer(current.uri, password, current.trust);
        return current.trust.certificate;
    });
}

QFuture<ServerCheck> ShopServer::test(const ServerAddress &address, const QString &password, const ServerTrust &trust)
{
    return runInPool([uri = address.uri(), password, trust] {
        // The pool's thread frees its TLS state before it is free for other work.
        const auto release = qScopeGuard([] { PgConnection::releaseThreadState(); });
        return ServerCheck::run(uri, password, trust);
    });
}

// Tries the new server on a connection of its own, moves the shop there or makes its tables, and
// only then points _database at it. A throw before that leaves the counter on the data it had. The
// result carries the certificate to remember and the keyring's note, which may come later.
QFuture<ServerSwitch> ShopServer::use(const ServerAddress &address, const QString &typed, bool moveData,
                                      const ServerTrust &trust)
{
    return _thread.submit([this, address, given = typed, moveData, trust] {
        // The same server again with no password typed: the one it has.
        const ServerSettings current = _database.serverSettings();
        // The current password is reused only for the same address; for another server an empty
        // one stays empty, so this server's password is not sent there.
        const QString password = given.isEmpty() && current.uri == address.uri() ? current.password : given;
        auto server = PgConnection::open(address.uri(), password, trust);
        // What is trusted from now on: the certificate this connection was made with.
        const ServerTrust trusted{trust.certificate.isEmpty() ? server->certificate() : trust.certificate,
                                  trust.allowUnencrypted};
        if (moveData) {
            // Whether the server holds this shop whole (a failed look is a no).
            const auto holdsTheShop = [this](PgConnection &on) {
                try {
                    return ServerTransfer::holdsTheShopOf(_database.database(), on);
                } catch (const DatabaseError &) {
                    return false;
                }
            };
            // Say 200 invoices were moved but the commit's answer was lost. The next try finds the
            // server not empty and compares totals: if they still match the file's, the move
            // counts as done; one more sale in the file makes them differ, and the refusal stands.
            try {
                ServerTransfer::moveToServer(_database.database(), *server);
            } catch (const ServerNotEmptyError &) {
                // A move again after one whose outcome was not known: the shop already there.
                if (!holdsTheShop(*server))
                    throw;
            } catch (const PgError &e) {
                if (!e.isConnectionLost())
                    throw;
                // The server's answer to the commit may be what was lost: what it holds now says
                // whether the move happened.
                try {
                    // Opened with `trusted`, so that the second look is held to the certificate
                    // the move began with.
                    server = PgConnection::open(address.uri(), password, trusted);
                } catch (const AppError &) {
                    throw MoveOutcomeUnknownError(address.account());
                }
                // Rethrows the lost connection caught above; the counter has not been switched and
                // still uses its earlier data.
                if (!holdsTheShop(*server))
                    throw;
                qInfo().noquote() << QStringLiteral("The move's answer was lost; the server holds the shop whole");
            }
        } else {
            PgSchema::ensure(*server);
        }
        server.reset();
        _database.useServer(address.uri(), password, trusted);
        // Setting the server does not prove it can be used, so a connection is asked for at once.
        // If that fails the earlier settings go back, where an empty uri means the file.
        try {
            _database.connection(); // reached, and its tables made or checked
        } catch (...) {
            // The counter goes on with what it had, as the card and the preferences say.
            _database.useServer(current.uri, current.password, current.trust);
            throw;
        }
        // The password came from the settings in use, so the keyring is left alone and the note is
        // ready and empty. Otherwise it goes to keep(), which forgets the account's entry if the
        // password is empty.
        if (given.isEmpty() && current.uri == address.uri())
            return ServerSwitch{trusted.certificate, QtFuture::makeReadyFuture(QString())}; // kept as it was
        return ServerSwitch{trusted.certificate, runAside([&secrets = _secrets, address, password] {
                                return keep(secrets, address, password);
                            })};
    });
}

QFuture<void> ShopServer::useFile()
{
    return _thread.submit([this] { _database.useServer({}); });
}

// Clears the trust with the address, so that a server chosen later does not inherit this one's
// certificate or its leave to go unencrypted. The password in the keyring is not touched.
void ShopServer::rememberFile()
{
    _preferences.setValue(kUriKey, QString());
    _preferences.setValue(kCertificateKey, QString());
    _preferences.setValue(kAllowUnencryptedKey, false);
}

// Both platform pointers are dereferenced here, so they must be set before the service is built.
const Provider<ShopServer> shopServerProvider{"shopServerProvider",
                                              [](ProviderContainer &container) {
                                                  return std::make_unique<ShopServer>(
                                                      container.databaseThread(), container.database(),
                                                      *container.platform().preferences, *container.platform().secrets);
                                              },
                                              false};
