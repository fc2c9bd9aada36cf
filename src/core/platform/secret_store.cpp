#include "core/platform/secret_store.h"

#include "core/errors/app_error.h"

// GLib's headers use the word Qt takes for its signal sections.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

const SecretSchema *schema()
{
    static const SecretSchema kSchema = {
        "in.quillmart.Quillmart.ShopServer",
        SECRET_SCHEMA_NONE,
        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &kSchema;
}

[[noreturn]] void fail(GError *error)
{
    const QString cause = error ? QString::fromUtf8(error->message) : QStringLiteral("no reason given");
    if (error)
        g_error_free(error);
    throw AppError(QStringLiteral("The desktop keyring could not be reached (%1)").arg(cause));
}

class DesktopKeyring final : public SecretStore
{
public:
    std::optional<QString> password(const QString &account) override
    {
        GError *error = nullptr;
        const QByteArray key = account.toUtf8();
        gchar *found = secret_password_lookup_sync(schema(), nullptr, &error, "account", key.constData(), nullptr);
        if (error)
            fail(error);
        if (!found)
            return std::nullopt;
        QString password = QString::fromUtf8(found);
        secret_password_free(found);
        return password;
    }

    void store(const QString &account, const QString &label, const QString &password) override
    {
        GError *error = nullptr;
        const QByteArray key = account.toUtf8();
        if (!secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(),
                                        password.toUtf8().constData(), nullptr, &error, "account", key.constData(),
                                        nullptr))
            fail(error);
    }

    void forget(const QString &account) override
    {
        GError *error = nullptr;
        const QByteArray key = account.toUtf8();
        secret_password_clear_sync(schema(), nullptr, &error, "account", key.constData(), nullptr);
        if (error)
            fail(error);
    }
};

} // namespace

SecretStore &SecretStore::system()
{
    static DesktopKeyring keyring;
    return keyring;
}
