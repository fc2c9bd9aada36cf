#include "core/database/database_helper.h"
#include "core/database/database_thread.h"
#include "core/database/sql_connection.h"
#include "core/database/sql_error.h"
#include "core/platform/replace_file.h"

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

// Writes a data file as the release of that version (1 to 4) left it, with its sales.
void writeOldFile(const QString &path, int version)
{
    QFile script(QStringLiteral(QUILLMART_TEST_FIXTURES "/data_v%1.sql").arg(version));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << script.fileName().toStdString();
    SqlConnection::open(path)->exec(QString::fromUtf8(script.readAll()));
}

// Every row of every table, in the given columns.
std::map<QString, std::vector<Row>> contents(SqlConnection &db, const std::map<QString, QStringList> &schema)
{
    std::map<QString, std::vector<Row>> all;
    for (const auto &[table, columns] : schema)
        all[table] = db.query(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                              + table + QStringLiteral(" ORDER BY 1"));
    return all;
}

class DatabaseHelperTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    DatabaseHelper helper{dir.path()};
};

} // namespace

TEST_F(DatabaseHelperTest, NewFileGetsItsTablesAtTheLatestVersion)
{
    SqlConnection &db = helper.database();
    EXPECT_EQ(tables(db),
              (QStringList{QStringLiteral("cash_movements"), QStringLiteral("credit_note_items"),
                           QStringLiteral("credit_notes"), QStringLiteral("customers"), QStringLiteral("days"),
                           QStringLiteral("invoice_items"), QStringLiteral("invoices"), QStringLiteral("payments"),
                           QStringLiteral("products"), QStringLiteral("receipts"), QStringLiteral("shop_profile")}));
    EXPECT_EQ(db.userVersion(), DatabaseHelper::kVersion);
    EXPECT_EQ(columns(db, QStringLiteral("invoices")),
              (QStringList{QStringLiteral("id"), QStringLiteral("invoice_number"), QStringLiteral("customer_id"),
                           QStringLiteral("customer_name"), QStringLiteral("customer_phone"),
                           QStringLiteral("subtotal"), QStringLiteral("cgst"), QStringLiteral("sgst"),
                           QStringLiteral("total"), QStringLiteral("payment_mode"), QStringLiteral("created_at"),
                           QStringLiteral("customer_gstin"), QStringLiteral("customer_address"),
                           QStringLiteral("customer_state"), QStringLiteral("place_of_supply"), QStringLiteral("igst"),
                           QStringLiteral("bill_of_supply"), QStringLiteral("day_id")}));
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("quillmart.db"))));
    QStringList indexes;
    for (const Row &row : db.query(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name")))
        indexes << row.text(QStringLiteral("name"));
    EXPECT_EQ(indexes,
              (QStringList{QStringLiteral("cash_movements_day"),
                           QStringLiteral("credit_note_items_line"),
                           QStringLiteral("credit_notes_created_at"),
                           QStringLiteral("credit_notes_day"),
                           QStringLiteral("credit_notes_invoice"),
                           QStringLiteral("credit_notes_number"),
                           QStringLiteral("days_open"),
                           QStringLiteral("invoice_items_invoice"),
                           QStringLiteral("invoices_created_at"),
                           QStringLiteral("invoices_customer"),
                           QStringLiteral("invoices_day"),
                           QStringLiteral("invoices_number"),
                           QStringLiteral("invoices_split"),
                           QStringLiteral("payments_credit"),
                           QStringLiteral("payments_invoice"),
                           QStringLiteral("products_barcode"),
                           QStringLiteral("products_scale_code"),
                           QStringLiteral("receipts_customer"),
                           QStringLiteral("receipts_day"),
                           QStringLiteral("receipts_number")}));
}

// Files of every earlier version keep every row, and their lines gain the product as sold:
// today's name and HSN code, once, and the rate each line was taxed at, worked back from its
// amounts (Toned Milk's catalogue rate has risen to 12 % since it was sold at 5 %).
TEST_F(DatabaseHelperTest, OldFilesAreUpgradedAndKeepTheirRows)
{
    for (const int version : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(version);
        helper.close();
        QFile::remove(helper.path());
        writeOldFile(helper.path(), version);
        std::map<QString, std::vector<Row>> before;
        {
            auto old = SqlConnection::open(helper.path());
            before = contents(*old, DatabaseHelper::schemaOf(version));
        }

        SqlConnection &db = helper.database();
        EXPECT_EQ(db.userVersion(), DatabaseHelper::kVersion);
        EXPECT_EQ(contents(db, DatabaseHelper::schemaOf(version)), before);
        // Everything so far was counted in pieces, and had no MRP nor scale code.
        EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM products WHERE unit = 'pcs' AND mrp IS NULL AND "
                                          "scale_code IS NULL"))
                      .front()
                      .integer(QStringLiteral("n")),
                  3);
        EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM invoice_items WHERE unit = 'pcs' AND mrp IS NULL"))
                      .front()
                      .integer(QStringLiteral("n")),
                  5);
        // A measured quantity is kept as it was sold, beside the whole ones.
        db.exec(QStringLiteral("UPDATE products SET unit = 'kg', stock_quantity = round((stock_quantity - 1.25) * "
                               "1000) / 1000 WHERE id = 2"));
        EXPECT_EQ(db.query(QStringLiteral("SELECT stock_quantity FROM products WHERE id = 2"))
                      .front()
                      .real(QStringLiteral("stock_quantity")),
                  98.75);
        EXPECT_EQ(before[QStringLiteral("invoice_items")].size(), 5u);
        if (version < 2) {
            EXPECT_TRUE(db.query(QStringLiteral("SELECT * FROM invoices WHERE customer_name IS NOT NULL")).empty());
        }
        EXPECT_TRUE(tables(db).contains(QStringLiteral("shop_profile")));

        const struct
        {
            qint64 id;
            SqlValue name, hsn;
            double rate;
        } lines[] = {
            {1, QStringLiteral("Toned Milk 1L (Amul)"), QStringLiteral("0401"), 5.0},
            {2, QString::fromUtf8("चीनी 1kg"), QStringLiteral(""), 5.0},
            {3, QStringLiteral("Surf Excel 1kg"), QStringLiteral("3402"), 18.0},
            {4, QString::fromUtf8("चीनी 1kg"), QStringLiteral(""), 5.0}, // nothing taxable: the catalogue's
            {5, SqlValue(), SqlValue(), 5.0}, // its product is gone
        };
        for (const auto &line : lines) {
            const Row row = db.query(QStringLiteral("SELECT product_name, hsn_code, gst_percentage FROM invoice_items "
                                                    "WHERE id = ?"),
                                     {line.id})
                                .front();
            EXPECT_EQ(*row.find(QStringLiteral("product_name")), line.name) << line.id;
            EXPECT_EQ(*row.find(QStringLiteral("hsn_code")), line.hsn) << line.id;
            EXPECT_EQ(row.real(QStringLiteral("gst_percentage")), line.rate) << line.id;
        }
        // From now on the catalogue can change without the sales changing.
        db.exec(QStringLiteral("UPDATE products SET name = 'Renamed', hsn_code = '9999', gst_percentage = 28.0"));
        EXPECT_EQ(db.query(QStringLiteral("SELECT product_name FROM invoice_items WHERE id = 1"))
                      .front()
                      .text(QStringLiteral("product_name")),
                  QStringLiteral("Toned Milk 1L (Amul)"));
        // A month's invoices are read through the index.
        const auto plan = db.query(QStringLiteral("EXPLAIN QUERY PLAN SELECT SUM(total) FROM invoices "
                                                  "WHERE created_at >= '2024-01' AND created_at < '2024-02'"));
        ASSERT_FALSE(plan.empty());
        EXPECT_TRUE(plan.front().text(QStringLiteral("detail")).contains(QStringLiteral("invoices_created_at")));
    }
}

TEST_F(DatabaseHelperTest, BarcodesAreUniqueAmongProductsThatHaveOne)
{
    SqlConnection &db = helper.database();
    const auto add = [&db](const SqlValue &barcode) {
        db.execute(QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, "
                                  "stock_quantity, created_at, barcode) VALUES ('x', 0.0, 1.0, 0.0, 1, 'x', ?)"),
                   {barcode});
    };
    add(QStringLiteral("8901030865278"));
    add(SqlValue());
    add(SqlValue());
    add(QStringLiteral(""));
    add(QStringLiteral(""));
    try {
        add(QStringLiteral("8901030865278"));
        ADD_FAILURE() << "a second product took the barcode";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
    }
}

// A file that is not this program's data, or was written by a newer release, is not opened and
// not changed by a single byte; each attempt says so again, naming the cause.
TEST_F(DatabaseHelperTest, FilesNotOursAreRefusedAndLeftUntouched)
{
    const struct
    {
        const char *what, *sql, *said;
    } cases[] = {
        {"a newer release's",
         "CREATE TABLE future_things (id INTEGER PRIMARY KEY, label TEXT); PRAGMA user_version = 99",
         "newer version of Quillmart (data version 99)"},
        {"another program's", "CREATE TABLE accounts (id INTEGER PRIMARY KEY, holder TEXT)",
         "not a Quillmart database (it holds another program's tables)"},
        {"one without its lines", "CREATE TABLE products (id INTEGER); PRAGMA user_version = 3",
         "not a Quillmart database (no customers)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        helper.close();
        QFile::remove(helper.path());
        SqlConnection::open(helper.path())->exec(QString::fromLatin1(c.sql));
        const QByteArray before = digest(helper.path());
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                helper.database();
                ADD_FAILURE() << "the file was opened";
            } catch (const AppError &e) {
                EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.said))) << e.message().toStdString();
            }
        }
        EXPECT_EQ(digest(helper.path()), before);
        for (const char *suffix : {"-journal", "-wal"})
            EXPECT_FALSE(QFile::exists(helper.path() + QLatin1String(suffix)));
    }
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
        "INSERT INTO products VALUES (1, 'Soap', '', 0.0, 40.0, 0.0, 18.0, 5, 'x', NULL, 'pcs', NULL, NULL);"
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
    for (const int version : {1, 2, 3, 4, 5, 6}) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("v%1.db").arg(version));
        writeOldFile(path, version);
        auto db = SqlConnection::open(path);
        EXPECT_EQ(schemaIn(*db), DatabaseHelper::schemaOf(version)) << version;
    }
    EXPECT_EQ(schemaIn(helper.database()), DatabaseHelper::schemaOf(DatabaseHelper::kVersion));
    EXPECT_FALSE(DatabaseHelper::schemaOf(2).contains(QStringLiteral("shop_profile")));
    EXPECT_FALSE(DatabaseHelper::schemaOf(3).at(QStringLiteral("products")).contains(QStringLiteral("barcode")));
    EXPECT_FALSE(DatabaseHelper::schemaOf(4).at(QStringLiteral("products")).contains(QStringLiteral("unit")));
    EXPECT_FALSE(DatabaseHelper::schemaOf(5).at(QStringLiteral("invoice_items")).contains(QStringLiteral("amount")));
    EXPECT_FALSE(
        DatabaseHelper::schemaOf(6).at(QStringLiteral("shop_profile")).contains(QStringLiteral("turnover_above_5cr")));
}

// Another copy put in the file's place while the program runs (a file manager, another
// program's restore) is opened again, and the shop's writes go to the file in the folder;
// a file moved or deleted is never made anew as a blank shop.
TEST_F(DatabaseHelperTest, AFileReplacedWhileOpenIsOpenedAgainAndOneGoneIsNotMadeAnew)
{
    int replaced = 0;
    helper.setOnReplaced([&] { ++replaced; });
    const auto add = [](SqlConnection &db, const QString &name) {
        db.execute(QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, "
                                  "stock_quantity, created_at) VALUES (?, 1, 2, 5, 3, 'x')"),
                   {name});
    };
    const auto names = [](SqlConnection &db) {
        QStringList all;
        for (const Row &row : db.query(QStringLiteral("SELECT name FROM products ORDER BY id")))
            all << row.text(QStringLiteral("name"));
        return all.join(QLatin1Char(','));
    };
    add(helper.database(), QStringLiteral("Old"));

    QTemporaryDir elsewhere;
    {
        DatabaseHelper other(elsewhere.path());
        add(other.database(), QStringLiteral("New"));
    }
    replaceFile(QDir(elsewhere.path()).filePath(DatabaseHelper::kFileName), helper.path());
    EXPECT_EQ(names(helper.database()), QStringLiteral("New"));
    EXPECT_EQ(replaced, 1);
    add(helper.database(), QStringLiteral("Sold"));
    EXPECT_EQ(replaced, 1);
    {
        DatabaseHelper reader(dir.path());
        EXPECT_EQ(names(reader.database()), QStringLiteral("New,Sold"));
    }

    ASSERT_TRUE(QFile::remove(helper.path()));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            helper.database();
            ADD_FAILURE() << "a deleted file was opened";
        } catch (const DataFileGoneError &e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(helper.path()))) << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(helper.path()));
    }
    EXPECT_EQ(replaced, 1);
}

namespace {

// A file of the program's with a few thousand customers, one of its middle pages then
// overwritten with noise (and its change counter moved on, so an open connection reads the
// page again).
void damageMiddlePage(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    const qint64 pages = file.size() / pageSize;
    ASSERT_GT(pages, 8);
    file.seek((pages / 2) * pageSize);
    file.write(QByteArray(int(pageSize), char(0xA5)));
    file.seek(24);
    QByteArray counter = file.read(4);
    counter[3] = char(counter[3] + 1);
    file.seek(24);
    file.write(counter);
}

// Enough customers that the file's middle page is one of theirs, whatever tables the schema has.
void fillWithCustomers(DatabaseHelper &helper)
{
    SqlConnection &db = helper.database();
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO customers (name, phone, created_at) SELECT 'Customer ' || i, 'phone ' || i, 'x' FROM n"));
}

} // namespace

// The check gives way when asked (a job is waiting), says it did not finish, and blames the file
// for nothing; run again without being asked, it finishes. A damaged file asked to give way only
// after the damage is found is still refused.
TEST_F(DatabaseHelperTest, TheCheckGivesWayWhenAskedAndBlamesNothing)
{
    fillWithCustomers(helper);
    int asked = 0;
    EXPECT_FALSE(helper.checkFile([&] { return ++asked >= 2; }));
    EXPECT_EQ(asked, 2);
    EXPECT_NO_THROW(helper.database().exec(
        QStringLiteral("INSERT INTO customers (name, phone, created_at) VALUES ('sale', '', 'x')")));
    asked = 0;
    EXPECT_TRUE(helper.checkFile([&] {
        ++asked;
        return false;
    }));
    EXPECT_GT(asked, 0) << "asked as it went";
    // The connection is left as it was: no handler asks during later work.
    asked = 0;
    fillWithCustomers(helper);
    EXPECT_EQ(asked, 0);

    helper.close();
    damageMiddlePage(helper.path());
    EXPECT_THROW(helper.checkFile([] { return false; }), DamagedDataError);
}

// A damaged file is found by its check at start: from then on it is not read, nothing is
// written into it, and the cause is said in the shop's words with SQLite's own under "Details".
TEST_F(DatabaseHelperTest, ADamagedFileIsRefusedAtStartAndLeftAsItIs)
{
    fillWithCustomers(helper);
    helper.close();
    damageMiddlePage(helper.path());
    const QByteArray before = digest(helper.path());
    EXPECT_THROW(helper.checkFile(), DamagedDataError);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            helper.database().exec(
                QStringLiteral("INSERT INTO customers (name, phone, created_at) VALUES ('sale', '', 'x')"));
            ADD_FAILURE() << "the damaged file was written";
        } catch (const DamagedDataError &e) {
            EXPECT_FALSE(e.details().isEmpty());
            const AppError::Worded worded = AppError::worded(e.message());
            EXPECT_TRUE(worded.words.startsWith(QStringLiteral("The shop's data file is damaged")));
            EXPECT_EQ(worded.details, e.details());
        }
    }
    EXPECT_EQ(digest(helper.path()), before);
}

// A file found damaged by a failed read while open: every later job fails, writes included,
// until it is closed (a restore), and the file is left as it is.
TEST_F(DatabaseHelperTest, ADamagedPageMetWhileOpenStopsEveryLaterWrite)
{
    fillWithCustomers(helper);
    helper.close();
    DatabaseThread thread;
    thread.confine(helper);
    auto opened = thread.submit([&] { helper.database(); });
    opened.waitForFinished();
    damageMiddlePage(helper.path());
    const QByteArray before = digest(helper.path());
    auto read = thread.submit(
        [&] { return helper.database().query(QStringLiteral("SELECT * FROM customers ORDER BY name")).size(); });
    EXPECT_THROW(read.waitForFinished(), DamagedDataError);
    auto write = thread.submit([&] {
        helper.database().exec(
            QStringLiteral("INSERT INTO customers (name, phone, created_at) VALUES ('sale', '', 'x')"));
    });
    EXPECT_THROW(write.waitForFinished(), DamagedDataError);
    thread.stop();
    EXPECT_EQ(digest(helper.path()), before);
}

// A failure whose check cannot itself run (the file moved away meanwhile) keeps the job's own
// error: the check never throws from under it.
TEST_F(DatabaseHelperTest, ACheckThatCannotRunLeavesTheFailureAsItWas)
{
    fillWithCustomers(helper);
    ASSERT_TRUE(QFile::rename(helper.path(), helper.path() + QStringLiteral(".moved")));
    bool damaged = true;
    EXPECT_NO_THROW(damaged = helper.checkAfterFailure(SQLITE_IOERR));
    EXPECT_FALSE(damaged);
    EXPECT_THROW(helper.database(), DataFileGoneError);
}
