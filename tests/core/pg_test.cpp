#include "core/database/database_helper.h"
#include "core/database/pg_connection.h"
#include "core/database/pg_schema.h"

#include <QCoreApplication>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

// A database of its own on the test command's private server, dropped afterwards.
class PgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        admin = qEnvironmentVariable("QUILLMART_TEST_PG_URI");
        if (admin.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "no private PostgreSQL server (QUILLMART_TEST_PG_URI) under CI";
            GTEST_SKIP() << "no PostgreSQL server: QUILLMART_TEST_PG_URI is unset";
        }
        static int counter = 0;
        name = QStringLiteral("quillmart_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        PgConnection::open(admin)->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
        QUrl url(admin);
        url.setPath(QLatin1Char('/') + name);
        uri = url.toString();
    }
    void TearDown() override
    {
        if (!name.isEmpty())
            PgConnection::open(admin)->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }
    QString admin, name, uri;
};

} // namespace

// `?` becomes $n outside quoted text and names only.
TEST(PgNumbering, NumbersPlaceholdersOutsideQuotes)
{
    EXPECT_EQ(PgConnection::numbered(QStringLiteral("SELECT * FROM t WHERE a = ? AND b = '?' AND \"c?\" = ?")),
              QStringLiteral("SELECT * FROM t WHERE a = $1 AND b = '?' AND \"c?\" = $2"));
    EXPECT_EQ(PgConnection::numbered(QStringLiteral("SELECT 'it''s ?', ?")), QStringLiteral("SELECT 'it''s ?', $1"));
}

// The server gets the same tables and columns as the SQLite file, its version, and a unique
// invoice number; a second start finds them and changes nothing; the connection uses TLS
// because the server offers it.
TEST_F(PgTest, TheSchemaIsTheFilesOwnAndMadeOnce)
{
    auto db = PgConnection::open(uri);
    EXPECT_TRUE(db->usesTls());
    PgSchema::ensure(*db);
    EXPECT_EQ(PgSchema::version(*db), DatabaseHelper::kVersion);
    EXPECT_EQ(PgSchema::schemaOf(*db), DatabaseHelper::schemaOf(DatabaseHelper::kVersion));

    db->execute(QStringLiteral("INSERT INTO invoices (invoice_number, subtotal, cgst, sgst, total, payment_mode, "
                               "created_at) VALUES (?, 100, 2.5, 2.5, 105, 'Cash', '2026-12-15T10:00:00')"),
                {QStringLiteral("INV-1765792800000")});
    PgSchema::ensure(*PgConnection::open(uri));
    EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices")).front().integer(QStringLiteral("n")), 1);
    try {
        db->execute(QStringLiteral("INSERT INTO invoices (invoice_number, subtotal, cgst, sgst, total, payment_mode, "
                                   "created_at) VALUES (?, 1, 0, 0, 1, 'Cash', '2026-12-15T10:00:01')"),
                    {QStringLiteral("INV-1765792800000")});
        FAIL() << "a second invoice took the same number";
    } catch (const PgError &e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.sqlState().toStdString();
    }
}

// Counters starting together create the tables once between them.
TEST_F(PgTest, CountersStartingTogetherCreateTheTablesOnce)
{
    std::vector<std::thread> counters;
    std::atomic<int> failures = 0;
    for (int i = 0; i < 4; ++i)
        counters.emplace_back([&] {
            try {
                PgSchema::ensure(*PgConnection::open(uri));
            } catch (const std::exception &) {
                ++failures;
            }
        });
    for (std::thread &counter : counters)
        counter.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(PgSchema::version(*PgConnection::open(uri)), DatabaseHelper::kVersion);
}

// A database of something else, or of a newer Quillmart, is left as it is.
TEST_F(PgTest, ANewerOrForeignDatabaseIsLeftAlone)
{
    auto db = PgConnection::open(uri);
    db->exec(QStringLiteral("CREATE TABLE ledger (id int)"));
    EXPECT_THROW(PgSchema::ensure(*db), ForeignDatabaseError);
    EXPECT_EQ(PgSchema::schemaOf(*db).count(QStringLiteral("products")), 0u);

    db->exec(QStringLiteral("DROP TABLE ledger"));
    PgSchema::ensure(*db);
    db->execute(QStringLiteral("UPDATE quillmart_meta SET value = '9' WHERE key = 'schema_version'"));
    EXPECT_THROW(PgSchema::ensure(*db), NewerDataError);
}

// Values come back as they went in: texts in any script, doubles to the last bit, whole
// numbers, NULL and bytes; names sort byte by byte, as SQLite sorts them.
TEST_F(PgTest, ValuesComeBackExactly)
{
    auto db = PgConnection::open(uri);
    PgSchema::ensure(*db);
    const double prices[] = {0.1 + 0.2, 1.0 / 3.0, 99.995, 1e-9, 123456789.123456789};
    const QString names[] = {QStringLiteral("चाय पत्ती 250g"), QStringLiteral("Zed ₹ 🧼"), QStringLiteral("apple")};
    for (int i = 0; i < 3; ++i)
        db->execute(QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, "
                                   "stock_quantity, created_at, barcode) VALUES (?, ?, ?, 18, ?, ?, ?)"),
                    {names[i], prices[i], prices[i + 2], qint64(i - 1), QStringLiteral("2026-12-15T10:00:00"),
                     i == 0 ? SqlValue() : SqlValue(QStringLiteral("890%1").arg(i))});
    const auto rows = db->query(QStringLiteral("SELECT * FROM products ORDER BY name"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text(QStringLiteral("name")), QStringLiteral("Zed ₹ 🧼"));
    EXPECT_EQ(rows[1].text(QStringLiteral("name")), QStringLiteral("apple"));
    EXPECT_EQ(rows[2].text(QStringLiteral("name")), QStringLiteral("चाय पत्ती 250g"));
    EXPECT_EQ(rows[2].real(QStringLiteral("purchase_price")), prices[0]);
    EXPECT_EQ(rows[2].real(QStringLiteral("selling_price")), prices[2]);
    EXPECT_EQ(rows[0].real(QStringLiteral("selling_price")), prices[3]);
    EXPECT_EQ(rows[1].real(QStringLiteral("selling_price")), prices[4]);
    EXPECT_EQ(rows[2].integer(QStringLiteral("stock_quantity")), -1);
    EXPECT_TRUE(rows[2].isNull(QStringLiteral("barcode")));

    const QByteArray bytes("\0\x01\xff quillmart", 13);
    EXPECT_EQ(std::get<QByteArray>(
                  *db->query(QStringLiteral("SELECT ?::bytea AS b"), {bytes}).front().find(QStringLiteral("b"))),
              bytes);
}

// A server that is not there says where it looked and why.
TEST(PgConnect, AnUnreachableServerSaysWhereAndWhy)
{
    try {
        PgConnection::open(QStringLiteral("postgresql://quillmart@127.0.0.1:1/shop"));
        FAIL() << "connected to nothing";
    } catch (const PgError &e) {
        EXPECT_TRUE(e.isConnectionLost());
        const QString message = e.message();
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("Could not reach the shop server (postgresql://quillmart@127.0.0.1:1/shop): ")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("refused"))) << message.toStdString();
    }
}
