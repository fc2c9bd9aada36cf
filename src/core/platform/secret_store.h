#pragma once

#include <QString>

#include <optional>

// Where passwords are kept: the desktop's keyring. Its calls may wait on another process, so
// they are made on a worker thread, never on the UI thread. Each throws AppError saying why
// when the keyring cannot be reached.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // The password kept for the account (for example "shop@192.168.1.10:5432/quillmart").
    virtual std::optional<QString> password(const QString &account) = 0;
    virtual void store(const QString &account, const QString &label, const QString &password) = 0;
    virtual void forget(const QString &account) = 0;

    // The desktop's keyring through libsecret (the Secret Service: GNOME Keyring, KWallet).
    static SecretStore &system();
};
