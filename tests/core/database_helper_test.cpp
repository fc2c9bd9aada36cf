#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"
#include "core/database/sql_error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

QStringList tables(SqlConnection &db)
{
    QStringList names;
    for (const Row &row : db.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")))
        names << row.text(QStringLiteral("name"));
    return names;
}

QStringList columns(SqlConnection &db, const QString &table)
{
    QStringList names;
    for (const Row &row : db.query(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
        names << row.text(QStringLiteral("name"));
    return names;
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Writes a file with the schema as it stood at version 1 or 2, with one sale in it.
void writeOldFile(const QString &path, int version)
{
    auto db = SqlConnection::open(path);
    db->exec(QStringLiteral(
        "CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, hsn_code TEXT, "
        "purchase_price REAL NOT NULL, selling_price REAL NOT NULL, discount_percentage REAL NOT NULL DEFAULT 0.0, "
        "gst_percentage REAL NOT NULL, stock_quantity INTEGER NOT NULL, created_at TEXT NOT NULL);"
        "CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, phone TEXT NOT NULL, "
        "address TEXT, gstin TEXT, created_at TEXT NOT NULL);"));
    const QString customerColumns =
        version >= 2 ? QStringLiteral("customer_name TEXT, customer_phone TEXT, ") : QString();
    db->exec(
        QStringLiteral("CREATE TABLE invoices (id INTEGER PRIMARY KEY AUTOINCREMENT, invoice_number TEXT NOT NULL, "
                       "customer_id INTEGER, ")
        + customerColumns
        + QStringLiteral(
            "subtotal REAL NOT NULL, cgst REAL NOT NULL, sgst REAL NOT NULL, total REAL NOT NULL, "
            "payment_mode TEXT NOT NULL, created_at TEXT NOT NULL, "
            "FOREIGN KEY (customer_id) REFERENCES customers (id) ON DELETE NO ACTION);"
            "CREATE TABLE invoice_items (id INTEGER PRIMARY KEY AUTOINCREMENT, invoice_id INTEGER NOT NULL, "
            "product_id INTEGER NOT NULL, quantity INTEGER NOT NULL, price REAL NOT NULL, "
            "discount REAL NOT NULL DEFAULT 0.0, gst_amount REAL NOT NULL, total REAL NOT NULL, "
            "FOREIGN KEY (invoice_id) REFERENCES invoices (id) ON DELETE CASCADE, "
            "FOREIGN KEY (product_id) REFERENCES products (id));"
            "INSERT INTO products VALUES (1, 'Toned Milk 1L', NULL, 0.0, 60.0, 0.0, 5.0, 10, "
            "'2024-01-01T10:00:00.000');"
            "INSERT INTO invoices (id, invoice_number, subtotal, cgst, sgst, total, payment_mode, created_at) "
            "VALUES (1, 'INV-1', 60.0, 1.5, 1.5, 63.0, 'Cash', '2024-01-01T10:05:00.000');"
            "INSERT INTO invoice_items VALUES (1, 1, 1, 1, 60.0, 0.0, 3.0, 63.0);"));
    db->setUserVersion(version);
}

class DatabaseHelperTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    DatabaseHelper helper{dir.path()};
};

} // namespace

TEST_F(DatabaseHelperTest, NewFileGetsFiveTablesAtVersionThree)
{
    SqlConnection &db = helper.database();
    EXPECT_EQ(tables(db),
              (QStringList{QStringLiteral("customers"), QStringLiteral("invoice_items"), QStringLiteral("invoices"),
                           QStringLiteral("products"), QStringLiteral("shop_profile")}));
    EXPECT_EQ(db.userVersion(), 3);
    EXPECT_EQ(columns(db, QStringLiteral("invoices")),
              (QStringList{QStringLiteral("id"), QStringLiteral("invoice_number"), QStringLiteral("customer_id"),
                           QStringLiteral("customer_name"), QStringLiteral("customer_phone"),
                           QStringLiteral("subtotal"), QStringLiteral("cgst"), QStringLiteral("sgst"),
                           QStringLiteral("total"), QStringLiteral("payment_mode"), QStringLiteral("created_at")}));
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("quillmart.db"))));
    // Only the primary keys' own indexes.
    EXPECT_TRUE(
        db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")).empty());
}

TEST_F(DatabaseHelperTest, OldFilesAreUpgradedAndKeepTheirRows)
{
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        helper.close();
        QFile::remove(helper.path());
        writeOldFile(helper.path(), version);

        SqlConnection &db = helper.database();
        EXPECT_EQ(db.userVersion(), 3);
        EXPECT_TRUE(tables(db).contains(QStringLiteral("shop_profile")));
        EXPECT_TRUE(columns(db, QStringLiteral("invoices")).contains(QStringLiteral("customer_name")));
        EXPECT_TRUE(columns(db, QStringLiteral("invoices")).contains(QStringLiteral("customer_phone")));
        EXPECT_EQ(db.query(QStringLiteral("SELECT * FROM products")).size(), 1u);
        const auto invoices = db.query(QStringLiteral("SELECT * FROM invoices"));
        ASSERT_EQ(invoices.size(), 1u);
        EXPECT_EQ(invoices[0].text(QStringLiteral("invoice_number")), QStringLiteral("INV-1"));
        EXPECT_TRUE(invoices[0].isNull(QStringLiteral("customer_name")));
        EXPECT_EQ(db.query(QStringLiteral("SELECT * FROM invoice_items")).size(), 1u);
    }
}

TEST_F(DatabaseHelperTest, NewerFileKeepsItsSchemaAndReadsBackVersionThree)
{
    {
        auto db = SqlConnection::open(helper.path());
        db->exec(QStringLiteral("CREATE TABLE future_things (id INTEGER PRIMARY KEY, label TEXT)"));
        db->setUserVersion(5);
    }
    SqlConnection &db = helper.database();
    EXPECT_EQ(tables(db), QStringList{QStringLiteral("future_things")});
    EXPECT_EQ(db.userVersion(), 3);
}

TEST_F(DatabaseHelperTest, ReopensAfterCloseWithForeignKeysOn)
{
    helper.database();
    helper.close();
    SqlConnection &db = helper.database();
    EXPECT_EQ(db.query(QStringLiteral("PRAGMA foreign_keys")).front().integer(QStringLiteral("foreign_keys")), 1);
}

TEST_F(DatabaseHelperTest, RefusesOrphanLinesAndSecondProfiles)
{
    SqlConnection &db = helper.database();
    db.exec(QStringLiteral(
        "INSERT INTO products VALUES (1, 'Soap', '', 0.0, 40.0, 0.0, 18.0, 5, 'x');"
        "INSERT INTO invoices (id, invoice_number, subtotal, cgst, sgst, total, payment_mode, created_at) "
        "VALUES (1, 'INV-1', 40.0, 3.6, 3.6, 47.2, 'Cash', 'x');"));
    const struct
    {
        const char *sql;
    } refused[] = {
        {"INSERT INTO invoice_items (invoice_id, product_id, quantity, price, gst_amount, total) VALUES (99, 1, 1, "
         "40.0, 7.2, 47.2)"},
        {"INSERT INTO invoice_items (invoice_id, product_id, quantity, price, gst_amount, total) VALUES (1, 99, 1, "
         "40.0, 7.2, 47.2)"},
        {"INSERT INTO shop_profile (id, name) VALUES (2, 'Other')"},
        {"DELETE FROM products WHERE id = 1; "
         "INSERT INTO invoice_items (invoice_id, product_id, quantity, price, gst_amount, total) VALUES (1, 1, 1, "
         "40.0, 7.2, 47.2)"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.sql);
        try {
            db.exec(QString::fromLatin1(c.sql));
            ADD_FAILURE() << "statement was accepted";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
        }
    }
    db.exec(QStringLiteral("INSERT INTO shop_profile (id, name) VALUES (1, 'Gupta Stores')"));
    EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO shop_profile (id, name) VALUES (1, 'Again')")), SqlError);
}

TEST_F(DatabaseHelperTest, BadFilesFailWithoutBeingTouchedAndAreRetried)
{
    const QByteArray garbage = QByteArray("this is not a database at all\n").repeated(200);
    QByteArray truncated;
    {
        QTemporaryDir other;
        DatabaseHelper good(other.path());
        good.database().exec(QStringLiteral("INSERT INTO shop_profile (id, name) VALUES (1, 'x')"));
        good.close();
        QFile file(good.path());
        file.open(QIODevice::ReadOnly);
        truncated = file.readAll().left(30);
    }
    for (const QByteArray &content : {garbage, truncated}) {
        helper.close();
        QFile file(helper.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        const QByteArray before = digest(helper.path());

        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_THROW(helper.database(), SqlError);
        EXPECT_EQ(digest(helper.path()), before);
        EXPECT_EQ(QFileInfo(helper.path()).size(), content.size());
    }
}

// The schema the restore check asks of each version is the one files of that version have.
TEST_F(DatabaseHelperTest, SchemaOfEachVersionIsWhatItsFilesHold)
{
    const auto schemaIn = [](SqlConnection &db) {
        std::map<QString, QStringList> schema;
        for (const QString &table : tables(db))
            schema[table] = columns(db, table);
        return schema;
    };
    for (const int version : {1, 2}) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("v%1.db").arg(version));
        writeOldFile(path, version);
        auto db = SqlConnection::open(path);
        EXPECT_EQ(schemaIn(*db), DatabaseHelper::schemaOf(version)) << version;
    }
    EXPECT_EQ(schemaIn(helper.database()), DatabaseHelper::schemaOf(DatabaseHelper::kVersion));
    EXPECT_FALSE(DatabaseHelper::schemaOf(2).contains(QStringLiteral("shop_profile")));
}
