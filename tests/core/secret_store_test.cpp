#include "core/errors/app_error.h"
#include "core/platform/secret_store.h"

#include <QUuid>

#include <gtest/gtest.h>

// The desktop's keyring, for real: tests/keyring/keyring_test.sh runs this against a private
// GNOME Keyring on a session bus of its own and sets QUILLMART_TEST_KEYRING.
TEST(SecretStoreTest, TheDesktopKeyringKeepsAndForgetsAPassword)
{
    if (!qEnvironmentVariableIsSet("QUILLMART_TEST_KEYRING"))
        GTEST_SKIP() << "run by tests/keyring/keyring_test.sh, with a keyring of its own";
    SecretStore &keyring = SecretStore::system();
    const QString account = QStringLiteral("test-%1@127.0.0.1:5432/quillmart").arg(QUuid::createUuid().toString());
    EXPECT_EQ(keyring.password(account), std::nullopt);
    keyring.store(account, QStringLiteral("Quillmart test"), QStringLiteral("पासवर्ड ₹ 🔑"));
    EXPECT_EQ(keyring.password(account), QStringLiteral("पासवर्ड ₹ 🔑"));
    keyring.store(account, QStringLiteral("Quillmart test"), QStringLiteral("second"));
    EXPECT_EQ(keyring.password(account), QStringLiteral("second")); // replaced, not added
    keyring.forget(account);
    EXPECT_EQ(keyring.password(account), std::nullopt);
}

// Without a Secret Service on the bus, each call says that the keyring could not be reached.
TEST(SecretStoreTest, AnAbsentKeyringIsSaid)
{
    if (!qEnvironmentVariableIsSet("QUILLMART_TEST_NO_KEYRING"))
        GTEST_SKIP() << "run by tests/keyring/keyring_test.sh, on a bus without a keyring";
    try {
        SecretStore::system().password(QStringLiteral("anyone@host:5432/db"));
        FAIL() << "a keyring answered";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The desktop keyring could not be reached (")))
            << e.message().toStdString();
    }
}
