#pragma once

#include <QString>

// A database of its own on the test command's private PostgreSQL server
// (QUILLMART_TEST_PG_URI), made empty here and dropped when this goes. Without the server it
// is not ready: a test then skips, except under CI, where the server must be there.
class TestServerDatabase
{
public:
    TestServerDatabase();
    ~TestServerDatabase();
    TestServerDatabase(const TestServerDatabase &) = delete;
    TestServerDatabase &operator=(const TestServerDatabase &) = delete;

    bool isReady() const { return !_uri.isEmpty(); }
    const QString &uri() const { return _uri; }
    static bool isRequired() { return qEnvironmentVariableIsSet("CI"); }
    // The SHA-256 fingerprint of the server's certificate, read from its file
    // (QUILLMART_TEST_PG_CERT) as an owner would compare it.
    static QString certificate();

private:
    QString _admin, _name, _uri;
};

// In a fixture's SetUp: fails under CI, skips elsewhere, when the server is not there.
#define QUILLMART_REQUIRE_SERVER(database)                                                                             \
    if (!(database).isReady()) {                                                                                       \
        if (TestServerDatabase::isRequired())                                                                          \
            FAIL() << "no private PostgreSQL server (QUILLMART_TEST_PG_URI) under CI";                                 \
        GTEST_SKIP() << "no PostgreSQL server: QUILLMART_TEST_PG_URI is unset";                                        \
    }

// In a test's body: the value of one of the private server's variables (QUILLMART_TEST_PG_*),
// failing under CI and skipping elsewhere when it is unset.
#define QUILLMART_SERVER_VARIABLE(into, name)                                                                          \
    const QString into = qEnvironmentVariable(name);                                                                   \
    if (into.isEmpty()) {                                                                                              \
        if (TestServerDatabase::isRequired())                                                                          \
            FAIL() << "no private PostgreSQL server (" name ") under CI";                                              \
        GTEST_SKIP() << name " is unset";                                                                              \
    }
