#include "core/database/database_helper.h"
#include "core/database/pg_connection.h"
#include "core/database/pg_notifications.h"
#include "core/database/pg_schema.h"
#include "core/database/server_address.h"
#include "core/database/shop_copy.h"
#include "core/database/sql_connection.h"
#include "core/database/sql_transaction.h"
#include "core/errors/app_error.h"
#include "services/backup_service.h"
#include "services/checkout_service.h"
#include "services/server_check.h"
#include "services/server_transfer.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/cart_state.h"
#include "shop/billing/credit_note.h"
#include "shop/billing/invoice_series.h"
#include "shop/billing/returns_repository.h"
#include "support/cutting_proxy.h"
#include "support/refusing_server.h"
#include "support/test_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <thread>

namespace {

// A shop's data file as the release of that version (1 to 3) left it; opened once by a
// counter of this release (`upgrade`), it holds the current tables.
QString writeShopFile(const QString &folder, int version, bool upgrade)
{
    const QString path = QDir(folder).filePath(DatabaseHelper::kFileName);
    QFile script(QStringLiteral(QUILLMART_TEST_FIXTURES "/data_v%1.sql").arg(version));
    EXPECT_TRUE(script.open(QIODevice::ReadOnly)) << script.fileName().toStdString();
    SqlConnection::open(path)->exec(QString::fromUtf8(script.readAll()));
    if (upgrade)
        DatabaseHelper(folder).database();
    return path;
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Every row of every table, by id. A quantity is a number whichever way it is kept: a file
// upgraded from whole quantities keeps 5 as an integer where the server has 5.0.
template <class Db> std::map<QString, std::vector<Row>> contents(Db &db)
{
    std::map<QString, std::vector<Row>> all;
    for (const auto &[table, columns] : DatabaseHelper::schemaOf(DatabaseHelper::kVersion)) {
        QStringList read;
        for (const QString &column : columns)
            read << (column == QLatin1String("quantity") || column == QLatin1String("stock_quantity")
                         ? QStringLiteral("CAST(%1 AS DOUBLE PRECISION) AS %1").arg(column)
                         : column);
        all[table] =
            db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(read.join(QStringLiteral(", ")), table));
    }
    return all;
}

// A cart of the v3 shop's first product, as a counter sells it.
CartState teaCart(int quantity, const QString &name = QStringLiteral("Tea"))
{
    Product tea;
    tea.id = 1;
    tea.name = name;
    tea.sellingPrice = 100;
    tea.gstPercentage = 5;
    CartState cart;
    cart.items << InvoiceItem::priced(tea, quantity);
    return cart;
}

// A database of its own on the test command's private server, dropped afterwards.
class PgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUILLMART_REQUIRE_SERVER(database);
        uri = database.uri();
    }
    // The v3 shop's file, upgraded by this release, moved into the server.
    void moveOldShopIn()
    {
        QTemporaryDir shop;
        ServerTransfer::moveToServer(*SqlConnection::open(writeShopFile(shop.path(), 3, true)),
                                     *PgConnection::open(uri));
    }

    TestServerDatabase database;
    QString uri;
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
    db->execute(QStringLiteral("UPDATE quillmart_meta SET value = '99' WHERE key = 'schema_version'"));
    EXPECT_THROW(PgSchema::ensure(*db), NewerDataError);
}

// A server the fourth release made (whole quantities, no units) is brought to this version
// by the first counter that connects, in one transaction: every row kept, every product and
// line in pieces, the quantities able to hold thousandths; the counter then sells by weight.
TEST_F(PgTest, AnOlderServerIsUpgradedKeepingEveryRow)
{
    moveOldShopIn();
    {
        // Back to what the fourth release made.
        auto old = PgConnection::open(uri);
        old->exec(QStringLiteral(
            "DROP INDEX products_scale_code;"
            "ALTER TABLE products DROP COLUMN unit, DROP COLUMN mrp, DROP COLUMN scale_code, "
            "ALTER COLUMN stock_quantity TYPE bigint;"
            "ALTER TABLE shop_profile DROP COLUMN turnover_above_5cr, DROP COLUMN composition, DROP COLUMN upi_id, "
            "DROP COLUMN upi_name, DROP COLUMN round_to_rupee;"
            "DROP TABLE receipts; DROP INDEX invoices_customer; DROP INDEX payments_credit;"
            "ALTER TABLE customers DROP COLUMN state, DROP COLUMN credit_limit, DROP COLUMN opening_balance;"
            "DROP TABLE cash_movements; DROP TABLE days; ALTER TABLE invoices DROP COLUMN day_id;"
            "DROP INDEX invoices_split; DROP TABLE payments; DROP TABLE credit_note_items; DROP TABLE credit_notes;"
            "ALTER TABLE invoices DROP COLUMN customer_gstin, DROP COLUMN customer_address, "
            "DROP COLUMN customer_state, DROP COLUMN place_of_supply, DROP COLUMN igst, "
            "DROP COLUMN bill_of_supply;"
            "ALTER TABLE invoice_items DROP COLUMN unit, DROP COLUMN mrp, DROP COLUMN amount, "
            "DROP COLUMN igst, "
            "ALTER COLUMN quantity TYPE bigint;"
            "UPDATE quillmart_meta SET value = '4' WHERE key = 'schema_version'"));
    }
    auto before = PgConnection::open(uri);
    const auto rows = [](PgConnection &db, const QString &sql) {
        QStringList all;
        for (const Row &row : db.query(sql)) {
            QStringList cells;
            for (const auto &[column, value] : row.cells())
                cells << column + QLatin1Char('=') + QVariant::fromStdVariant(value).toString();
            all << cells.join(QLatin1Char(','));
        }
        return all;
    };
    const QString products = QStringLiteral("SELECT id, name, selling_price, CAST(stock_quantity AS DOUBLE PRECISION) "
                                            "AS stock FROM products ORDER BY id");
    const QString lines = QStringLiteral("SELECT id, invoice_id, product_name, CAST(quantity AS DOUBLE PRECISION) AS "
                                         "quantity, total FROM invoice_items ORDER BY id");
    const QStringList productsBefore = rows(*before, products), linesBefore = rows(*before, lines);
    ASSERT_EQ(PgSchema::version(*before), 4);

    QTemporaryDir folder;
    DatabaseHelper counter(folder.path());
    counter.useServer(uri);
    Database &db = counter.connection();
    auto after = PgConnection::open(uri);
    EXPECT_EQ(PgSchema::version(*after), DatabaseHelper::kVersion);
    EXPECT_EQ(rows(*after, products), productsBefore);
    EXPECT_EQ(rows(*after, lines), linesBefore);
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM products WHERE unit = 'pcs'"))
                  .front()
                  .integer(QStringLiteral("n")),
              3);
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM invoice_items WHERE unit = 'pcs'"))
                  .front()
                  .integer(QStringLiteral("n")),
              5);
    db.execute(QStringLiteral("UPDATE products SET unit = 'kg' WHERE id = 2"));
    db.execute(QStringLiteral("UPDATE products SET stock_quantity = round((stock_quantity - ?) * 1000) / 1000 WHERE "
                              "id = 2"),
               {1.25});
    EXPECT_EQ(db.query(QStringLiteral("SELECT stock_quantity FROM products WHERE id = 2"))
                  .front()
                  .real(QStringLiteral("stock_quantity")),
              98.75);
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
    EXPECT_EQ(rows[2].real(QStringLiteral("stock_quantity")), -1);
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
    try {
        PgConnection::open(QStringLiteral("postgresql://quillmart:s3cret@127.0.0.1:1/shop"));
        FAIL() << "connected to nothing";
    } catch (const PgError &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("s3cret"))) << e.message().toStdString();
    }
}

// A server without TLS is refused before anything is sent to it (not even the user name),
// unless the owner allowed unencrypted connections.
TEST(PgConnect, AServerWithoutTlsIsRefusedUnlessAllowed)
{
    RefusingServer plain; // declines TLS; counts the logins it is sent
    const QString at = QStringLiteral("postgresql://shop@127.0.0.1:%1/shop").arg(plain.port());
    for (const QString &address : {at, QString(at + QStringLiteral("?sslmode=disable"))}) {
        try {
            PgConnection::open(address, QStringLiteral("pw"));
            FAIL() << "a server without TLS was used";
        } catch (const PgError &e) {
            EXPECT_TRUE(ServerCheck::inShopWords(e.message()).startsWith(QStringLiteral("The server does not encrypt")))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(plain.logins(), 0);
    EXPECT_THROW(PgConnection::open(at, QStringLiteral("pw"), {QString(), true}), PgError);
    EXPECT_EQ(plain.logins(), 1); // allowed: the login is tried (and refused by this one)
}

// A shop's server asks for the password by SCRAM over TLS; the counter sends it only in such an
// exchange bound to the channel, and a wrong one is a refusal, not an outage.
TEST(PgConnect, APasswordGoesInALoginBoundToTheChannel)
{
    QUILLMART_SERVER_VARIABLE(scram, "QUILLMART_TEST_PG_SCRAM_URI");
    auto db = PgConnection::open(scram, QStringLiteral("counter-s3cret"));
    EXPECT_TRUE(db->usesTls());
    EXPECT_EQ(db->query(QStringLiteral("SELECT current_user AS u")).front().text(QStringLiteral("u")),
              QStringLiteral("shopclerk"));
    for (const QString &password : {QStringLiteral("wrong"), QString()}) {
        try {
            PgConnection::open(scram, password);
            FAIL() << "logged in with " << password.toStdString();
        } catch (const PgError &e) {
            EXPECT_TRUE(e.isLoginRefused()) << e.message().toStdString();
        }
    }
}

// A server on this computer is reached through its socket, named in the address's query; no
// TLS there, and none needed.
TEST(PgConnect, AServerOnThisComputerIsReachedThroughItsSocket)
{
    QUILLMART_SERVER_VARIABLE(socket, "QUILLMART_TEST_PG_SOCKET");
    const ServerAddress address = ServerAddress::fromUri(socket);
    ASSERT_TRUE(address.isLocalSocket());
    auto db = PgConnection::open(address.uri(), QStringLiteral("unused"));
    EXPECT_FALSE(db->usesTls());
    EXPECT_EQ(db->query(QStringLiteral("SELECT 1 AS one")).front().integer(QStringLiteral("one")), 1);
}

// The server is known by its certificate: the first one seen is given back to be kept; a kept
// one is checked after the handshake and before the login, and another is refused naming both.
// A kept certificate also means TLS, whatever the address or the box say.
TEST_F(PgTest, TheServerIsKnownByItsCertificate)
{
    const QString kept = TestServerDatabase::certificate();
    ASSERT_EQ(kept.size(), 95); // 32 bytes, as openssl x509 -fingerprint -sha256 prints them
    auto first = PgConnection::open(uri);
    EXPECT_TRUE(first->usesTls());
    EXPECT_EQ(first->certificate(), kept);
    QUrl plain(uri);
    plain.setQuery(QStringLiteral("sslmode=disable"));
    EXPECT_TRUE(PgConnection::open(plain.toString(), {}, {kept, true})->usesTls());

    QString other = kept;
    other.replace(0, 2, kept.startsWith(QLatin1String("00")) ? QStringLiteral("11") : QStringLiteral("00"));
    try {
        PgConnection::open(uri, QStringLiteral("pw"), {other, false});
        FAIL() << "a certificate other than the kept one was taken";
    } catch (const CertificateChangedError &e) {
        EXPECT_EQ(e.kept(), other);
        EXPECT_EQ(e.shown(), kept);
        EXPECT_TRUE(e.isLoginRefused()); // no retries
        EXPECT_TRUE(e.message().contains(other) && e.message().contains(kept)) << e.message().toStdString();
    }

    const ServerCheck changed = ServerCheck::run(uri, {}, {other, false});
    EXPECT_FALSE(changed.reached);
    EXPECT_EQ(changed.keptCertificate, other);
    EXPECT_EQ(changed.certificate, kept);
    EXPECT_TRUE(changed.summary().contains(QStringLiteral("Trust the New Certificate")));
    const ServerCheck fresh = ServerCheck::run(uri);
    EXPECT_TRUE(fresh.firstCertificate);
    EXPECT_TRUE(fresh.summary().contains(QStringLiteral("Connected (encrypted)")));
    EXPECT_TRUE(fresh.summary().contains(kept)) << fresh.summary().toStdString();
    EXPECT_FALSE(ServerCheck::run(uri, {}, {kept, false}).firstCertificate);
}

// An old shop's file (Devanagari names, a sale line whose product is gone) moves into an
// empty server whole: every row and id as it was, the file untouched, the next invoice after
// the last; deleting a product that was sold is still refused, and a second move is refused.
TEST_F(PgTest, AShopMovesIntoAnEmptyServerWholeAndOnce)
{
    QTemporaryDir folder;
    const QString path = writeShopFile(folder.path(), 3, true);
    {
        // Goods taken back move with their invoice.
        DatabaseHelper helper(folder.path());
        const qint64 line = CreditNotes::returnable(helper.connection(), 1).front().invoiceItemId;
        ReturnsRepository(helper).record({1,
                                          {{line, 1000}},
                                          QStringLiteral("Cash"),
                                          QStringLiteral("Spilt"),
                                          QDateTime(QDate(2024, 6, 1), QTime(9, 0)).toMSecsSinceEpoch() * 1000});
    }
    const QByteArray before = digest(path);
    auto server = PgConnection::open(uri);
    {
        auto local = SqlConnection::open(path);
        const ShopCopy::Totals moved = ServerTransfer::moveToServer(*local, *server);
        EXPECT_EQ(moved.invoices(), 2);
        EXPECT_EQ(moved.rows.at(QStringLiteral("invoice_items")), 5);
        EXPECT_EQ(moved.rows.at(QStringLiteral("credit_notes")), 1);
        EXPECT_EQ(moved.rows.at(QStringLiteral("credit_note_items")), 1);
        EXPECT_TRUE(ShopCopy::totalsOf(*server).matches(moved));
        EXPECT_EQ(contents(*server), contents(*local));
    }
    EXPECT_EQ(digest(path), before);

    const auto next = server->query(
        QStringLiteral("INSERT INTO invoices (invoice_number, subtotal, cgst, sgst, total, payment_mode, created_at) "
                       "VALUES ('INV-1765792800000', 1, 0, 0, 1, 'Cash', '2026-12-15T10:00:00.000') RETURNING id"));
    EXPECT_EQ(next.front().integer(QStringLiteral("id")), 3);
    try {
        server->execute(QStringLiteral("DELETE FROM products WHERE id = 1"));
        FAIL() << "a product that was sold was deleted";
    } catch (const PgError &e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("23503"));
    }

    auto again = SqlConnection::open(path);
    EXPECT_THROW(ServerTransfer::moveToServer(*again, *server), ServerNotEmptyError);
    EXPECT_EQ(ShopCopy::totalsOf(*server).invoices(), 3);
}

// A backup of the server is a Quillmart file like any other, and restores on a counter. A
// restore into the server keeps the server's data as a safety copy, then replaces it whole,
// an older backup upgraded on the way (the chosen file never changed); a backup the server
// cannot take leaves its data as it was.
TEST_F(PgTest, ServerBackupsAreShopFilesAndRestoresAreWhole)
{
    QTemporaryDir shop, backups, older;
    auto server = PgConnection::open(uri);
    ServerTransfer::moveToServer(*SqlConnection::open(writeShopFile(shop.path(), 3, true)), *server);
    server->execute(QStringLiteral("INSERT INTO invoices (invoice_number, subtotal, cgst, sgst, total, payment_mode, "
                                   "created_at) VALUES ('INV-1765792800000', 100, 2.5, 2.5, 105, 'UPI', "
                                   "'2026-12-15T10:00:00.000')"));
    const auto serverRows = contents(*server);

    const QString backup = QDir(backups.path()).filePath(QStringLiteral("backup_20261215_100500.db"));
    EXPECT_EQ(ServerTransfer::backupToFile(*server, backup).invoices(), 3);
    EXPECT_NO_THROW(BackupService::checkRestorable(backup));
    EXPECT_EQ(QDir(backups.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("backup_20261215_100500.db")});
    EXPECT_EQ(contents(*SqlConnection::open(backup, SqlConnection::Mode::ReadOnlyUntrusted)), serverRows);

    const QString v1 = writeShopFile(older.path(), 1, false);
    const QByteArray chosen = digest(v1);
    const QString safety = QDir(backups.path()).filePath(QStringLiteral("before_restore_20261215_101000.db"));
    EXPECT_EQ(ServerTransfer::restoreFromFile(*server, v1, safety).invoices(), 2);
    EXPECT_EQ(digest(v1), chosen);
    EXPECT_EQ(contents(*SqlConnection::open(safety, SqlConnection::Mode::ReadOnlyUntrusted)), serverRows);
    DatabaseHelper upgraded(older.path());
    EXPECT_EQ(contents(*server), contents(upgraded.database()));
    upgraded.close();

    // Two invoices of one number: the file takes them, the server does not.
    const auto restored = contents(*server);
    {
        auto doubled = SqlConnection::open(backup);
        doubled->exec(QStringLiteral("INSERT INTO invoices (invoice_number, subtotal, cgst, sgst, total, payment_mode, "
                                     "created_at) SELECT invoice_number, subtotal, cgst, sgst, total, payment_mode, "
                                     "created_at FROM invoices WHERE id = 1"));
    }
    try {
        ServerTransfer::restoreFromFile(*server, backup,
                                        QDir(backups.path()).filePath(QStringLiteral("before_restore_2.db")));
        FAIL() << "restored a backup the server cannot hold";
    } catch (const PgError &e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.message().toStdString();
    }
    EXPECT_EQ(contents(*server), restored);

    QFile foreign(QDir(older.path()).filePath(QStringLiteral("notes.db")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a database at all");
    foreign.close();
    EXPECT_THROW(ServerTransfer::restoreFromFile(*server, foreign.fileName(),
                                                 QDir(backups.path()).filePath(QStringLiteral("before_restore_3.db"))),
                 AppError);
    EXPECT_FALSE(QFileInfo::exists(QDir(backups.path()).filePath(QStringLiteral("before_restore_3.db"))));
    EXPECT_EQ(contents(*server), restored);
}

// Counters selling in the same millisecond: each sale is recorded once, under a number of its
// own (the later one takes the next millisecond), and the stock is lowered exactly.
TEST_F(PgTest, CountersSellingAtOnceTakeNumbersOfTheirOwn)
{
    QTemporaryDir folder;
    DatabaseHelper counter(folder.path());
    counter.useServer(uri);
    Database &db = counter.connection();
    const qint64 productId = db.insert(QStringLiteral("products"),
                                       Row{{QStringLiteral("name"), QStringLiteral("चाय")},
                                           {QStringLiteral("purchase_price"), 80.0},
                                           {QStringLiteral("selling_price"), 100.0},
                                           {QStringLiteral("gst_percentage"), 5.0},
                                           {QStringLiteral("stock_quantity"), qint64(1000)},
                                           {QStringLiteral("created_at"), QStringLiteral("2025-12-01T09:00:00.000")}});
    Product tea;
    tea.id = productId;
    tea.name = QStringLiteral("चाय");
    tea.sellingPrice = 100;
    tea.gstPercentage = 5;
    CartState cart;
    cart.items << InvoiceItem::priced(tea, 2);
    const qint64 at = QDateTime(QDate(2025, 12, 14), QTime(21, 5)).toMSecsSinceEpoch();

    const Invoice first = BillingRepository(counter).record(CheckoutService::invoiceFor(cart, at * 1000));
    const Invoice second = BillingRepository(counter).record(CheckoutService::invoiceFor(cart, at * 1000 + 400));
    EXPECT_EQ(first.invoiceNumber, QStringLiteral("INV-%1").arg(at));
    EXPECT_EQ(second.invoiceNumber, QStringLiteral("INV-%1").arg(at + 1));
    EXPECT_EQ(second.createdAt.toMSecsSinceEpoch(), at + 1);

    // Two more counters, fifty sales each, all stamped with one moment.
    std::atomic<int> failures = 0;
    std::vector<std::thread> counters;
    for (int c = 0; c < 2; ++c)
        counters.emplace_back([&] {
            QTemporaryDir own;
            DatabaseHelper other(own.path());
            other.useServer(uri);
            for (int i = 0; i < 50; ++i) {
                try {
                    BillingRepository(other).record(CheckoutService::invoiceFor(cart, (at + 10) * 1000));
                } catch (const std::exception &) {
                    ++failures;
                }
            }
        });
    for (std::thread &t : counters)
        t.join();
    EXPECT_EQ(failures, 0);
    const Row counts = db.query(QStringLiteral("SELECT COUNT(*) AS n, COUNT(DISTINCT invoice_number) AS numbers, "
                                               "(SELECT stock_quantity FROM products WHERE id = ?) AS stock, "
                                               "(SELECT COUNT(*) FROM invoice_items) AS lines FROM invoices"),
                                {productId})
                           .front();
    EXPECT_EQ(counts.integer(QStringLiteral("n")), 102);
    EXPECT_EQ(counts.integer(QStringLiteral("numbers")), 102);
    EXPECT_EQ(counts.integer(QStringLiteral("lines")), 102);
    EXPECT_EQ(counts.real(QStringLiteral("stock")), 1000 - 2 * 102);

    // In a series, two counters selling at once take its numbers one after the other: 1 to 50,
    // none twice, none skipped.
    counters.clear();
    for (int c = 0; c < 2; ++c)
        counters.emplace_back([&] {
            QTemporaryDir own;
            DatabaseHelper other(own.path());
            other.useServer(uri);
            for (int i = 0; i < 25; ++i) {
                try {
                    BillingRepository(other).record(
                        CheckoutService::invoiceFor(cart, (at + 20) * 1000, QStringLiteral("QM")));
                } catch (const std::exception &) {
                    ++failures;
                }
            }
        });
    for (std::thread &t : counters)
        t.join();
    EXPECT_EQ(failures, 0);
    QStringList numbers, expected;
    for (const Row &row : db.query(QStringLiteral("SELECT invoice_number FROM invoices WHERE invoice_number LIKE "
                                                  "'QM/%' ORDER BY invoice_number")))
        numbers << row.text(QStringLiteral("invoice_number"));
    for (int n = 1; n <= 50; ++n)
        expected << QStringLiteral("QM/25-26/%1").arg(n, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(numbers, expected);
}

namespace {

// Two products on the server, "चाय" before "कॉफ़ी" by id, 100 of each in stock.
std::pair<Product, Product> twoProducts(Database &db)
{
    std::vector<Product> made;
    for (const char *name : {"चाय", "कॉफ़ी"}) {
        Product p;
        p.name = QString::fromUtf8(name);
        p.sellingPrice = 100;
        p.gstPercentage = 5;
        p.id = db.insert(QStringLiteral("products"),
                         Row{{QStringLiteral("name"), p.name},
                             {QStringLiteral("purchase_price"), 80.0},
                             {QStringLiteral("selling_price"), 100.0},
                             {QStringLiteral("gst_percentage"), 5.0},
                             {QStringLiteral("stock_quantity"), qint64(100)},
                             {QStringLiteral("created_at"), QStringLiteral("2025-12-01T09:00:00.000")}});
        made.push_back(p);
    }
    return {made[0], made[1]};
}

// What became of a sale recorded at a counter of its own: empty when it was recorded.
std::future<QString> sellAtAnotherCounter(const QString &uri, const Invoice &sale)
{
    return std::async(std::launch::async, [uri, sale] {
        try {
            QTemporaryDir own;
            DatabaseHelper counter(own.path());
            counter.useServer(uri);
            BillingRepository(counter).record(sale);
            return QString();
        } catch (...) {
            return describeCurrentException();
        }
    });
}

} // namespace

// A long list comes through the cursor whole and in order, batch after batch; a reader that
// stops early, or fails, leaves the connection ready for the next statement.
TEST_F(PgTest, ALongListIsReadWholeAndAReaderMayStopEarly)
{
    auto db = PgConnection::open(uri);
    const QString numbers = QStringLiteral("SELECT n, n * 0.5::float8 AS half, 'नंबर ' || n AS name FROM "
                                           "generate_series(1, 12345) AS n ORDER BY n");
    qint64 count = 0;
    bool inOrder = true;
    db->read(numbers, {}, [&](RowCursor &rows) {
        while (rows.step()) {
            ++count;
            inOrder = inOrder && rows.integer(0) == count && rows.real(1) == double(count) / 2
                && QString::fromUtf8(rows.utf8(2)) == QStringLiteral("नंबर %1").arg(count);
        }
    });
    EXPECT_EQ(count, 12345);
    EXPECT_TRUE(inOrder);

    db->read(numbers, {}, [](RowCursor &rows) {
        for (int i = 0; i < 6000 && rows.step(); ++i) { }
    });
    EXPECT_EQ(db->query(QStringLiteral("SELECT 7 AS seven")).front().integer(QStringLiteral("seven")), 7);
    EXPECT_THROW(db->read(numbers, {},
                          [](RowCursor &rows) {
                              rows.step();
                              throw AppError(QStringLiteral("the reader failed"));
                          }),
                 AppError);
    EXPECT_EQ(db->query(QStringLiteral("SELECT 7 AS seven")).front().integer(QStringLiteral("seven")), 7);
}

// Two counters sell the same two products, their lines in the opposite order, while a third
// holds the first product's row: when it lets go, both sales go through, where one of them used
// to meet the other in a deadlock and fail.
TEST_F(PgTest, SalesOfTheSameProductsInAnotherOrderWaitForEachOther)
{
    QTemporaryDir folder;
    DatabaseHelper setup(folder.path());
    setup.useServer(uri);
    const auto [tea, coffee] = twoProducts(setup.connection());
    const auto saleOf = [](const Product &first, const Product &second, qint64 micros) {
        CartState cart;
        cart.items << InvoiceItem::priced(first, 1) << InvoiceItem::priced(second, 1);
        return CheckoutService::invoiceFor(cart, micros);
    };
    auto holder = PgConnection::open(uri);
    holder->begin(Database::TransactionMode::Immediate);
    // As another sale's stock change holds it.
    holder->query(QStringLiteral("SELECT id FROM products WHERE id = ? FOR NO KEY UPDATE"), {*tea.id});
    auto watcher = PgConnection::open(uri);
    const auto waiting = [&](qint64 count) {
        return QTest::qWaitFor(
            [&] {
                return watcher->query(QStringLiteral("SELECT COUNT(*) AS n FROM pg_locks WHERE NOT granted"))
                           .front()
                           .integer(QStringLiteral("n"))
                    >= count;
            },
            10000);
    };
    std::future<QString> first = sellAtAnotherCounter(uri, saleOf(tea, coffee, 1765726500000000));
    ASSERT_TRUE(waiting(1));
    std::future<QString> second = sellAtAnotherCounter(uri, saleOf(coffee, tea, 1765726600000000));
    ASSERT_TRUE(waiting(2));
    holder->commit();
    for (std::future<QString> *sale : {&first, &second}) {
        ASSERT_EQ(sale->wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(sale->get(), QString());
    }
    for (const Row &row : watcher->query(QStringLiteral("SELECT stock_quantity FROM products")))
        EXPECT_EQ(row.real(QStringLiteral("stock_quantity")), 98);
}

// A counter numbering in a series waits for its turn while another has taken the next number
// and not yet committed, and then takes the number after it: it no longer meets the other at
// the unique index and starts its sale again.
TEST_F(PgTest, ACounterWaitsItsTurnInTheSeries)
{
    QTemporaryDir folder;
    DatabaseHelper setup(folder.path());
    setup.useServer(uri);
    const Product tea = twoProducts(setup.connection()).first;
    CartState cart;
    cart.items << InvoiceItem::priced(tea, 1);
    const qint64 at = QDateTime(QDate(2026, 12, 18), QTime(10, 0)).toMSecsSinceEpoch() * 1000;

    auto first = PgConnection::open(uri);
    first->begin(Database::TransactionMode::Immediate);
    const QString stem = InvoiceSeries::stem(QStringLiteral("QM"), QDate(2026, 12, 18));
    const QString taken = InvoiceSeries::next(*first, stem);
    EXPECT_EQ(taken, QStringLiteral("QM/26-27/000001"));
    std::future<QString> second =
        sellAtAnotherCounter(uri, CheckoutService::invoiceFor(cart, at, QStringLiteral("QM")));
    auto watcher = PgConnection::open(uri);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return watcher
                       ->query(QStringLiteral("SELECT COUNT(*) AS n FROM pg_locks WHERE NOT granted AND locktype = "
                                              "'advisory'"))
                       .front()
                       .integer(QStringLiteral("n"))
                > 0;
        },
        10000))
        << "the second counter did not wait for its turn";
    first->execute(QStringLiteral("INSERT INTO invoices (invoice_number, subtotal, cgst, sgst, total, payment_mode, "
                                  "created_at) VALUES (?, 100, 2.5, 2.5, 105, 'Cash', '2026-12-18T10:00:00.000')"),
                   {taken});
    first->commit();
    ASSERT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(second.get(), QString());
    QStringList numbers;
    for (const Row &row : watcher->query(QStringLiteral("SELECT invoice_number FROM invoices ORDER BY invoice_number")))
        numbers << row.text(QStringLiteral("invoice_number"));
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("QM/26-27/000001"), QStringLiteral("QM/26-27/000002")}));
}

// A counter hears of a sale and of a stock change made at another as they commit (the time
// it takes is a benchmark's to measure),
// and of nothing that was rolled back; a shop copied in whole tells it nothing.
TEST_F(PgTest, AnotherCountersSalesAndStockAreHeardAtOnce)
{
    PgSchema::ensure(*PgConnection::open(uri));
    PgNotifications heard;
    heard.listen({uri, {}, {}});
    QSignalSpy sales(&heard, &PgNotifications::saleRecorded);
    QSignalSpy products(&heard, &PgNotifications::productChanged);
    moveOldShopIn();

    QTemporaryDir folder;
    DatabaseHelper other(folder.path());
    other.useServer(uri);
    Database &db = other.connection();
    {
        SqlTransaction undone(db);
        db.execute(QStringLiteral("UPDATE products SET stock_quantity = 0 WHERE id = 1"));
    }
    const CartState cart = teaCart(1, QStringLiteral("चाय"));
    const Invoice sold = BillingRepository(other).record(CheckoutService::invoiceFor(cart, 1765726500000000));
    ASSERT_TRUE(sales.wait(5000));
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales.front().front().toLongLong(), *sold.id); // and none of the copied ones
    ASSERT_TRUE(products.size() > 0 || products.wait(5000));
    EXPECT_EQ(products.size(), 1); // the sale's stock change only: the rolled-back one never told
    EXPECT_EQ(products.front().front().toLongLong(), 1);
}

// "Test connection" says whether the server answered, whether it is encrypted and what the
// database holds, and changes nothing.
TEST_F(PgTest, TestingAConnectionSaysWhatTheServerHolds)
{
    ServerCheck check = ServerCheck::run(uri);
    EXPECT_TRUE(check.reached);
    EXPECT_TRUE(check.encrypted);
    EXPECT_EQ(check.holds, ServerCheck::Holds::Nothing);
    EXPECT_TRUE(check.summary().startsWith(QStringLiteral("✅ Connected (encrypted) to PostgreSQL 15.")))
        << check.summary().toStdString();
    EXPECT_EQ(PgSchema::version(*PgConnection::open(uri)), 0);

    moveOldShopIn();
    check = ServerCheck::run(uri);
    EXPECT_EQ(check.holds, ServerCheck::Holds::ThisShop);
    EXPECT_TRUE(check.summary().contains(QStringLiteral(": it holds a shop with 2 invoices.\n")))
        << check.summary().toStdString();

    PgConnection::open(uri)->execute(
        QStringLiteral("UPDATE quillmart_meta SET value = '99' WHERE key = 'schema_version'"));
    EXPECT_EQ(ServerCheck::run(uri).holds, ServerCheck::Holds::Newer);

    const QString nowhere = QStringLiteral("postgresql://quillmart@127.0.0.1:1/shop");
    check = ServerCheck::run(nowhere);
    EXPECT_FALSE(check.reached);
    // Said in the shop's words, libpq's own text (with the address) kept for "Details".
    const AppError::Worded said = AppError::worded(check.summary());
    EXPECT_TRUE(said.words.startsWith(QStringLiteral("❌ No shop server answers at that address and port")))
        << check.summary().toStdString();
    EXPECT_TRUE(said.details.startsWith(QStringLiteral("Could not reach the shop server (") + nowhere))
        << check.summary().toStdString();
}

// A server that stops answering while a sale waits inside its transaction: the sale is not
// recorded, in part or whole, and the cashier is told so; the counter's next sale connects
// again by itself and is recorded.
TEST_F(PgTest, AServerLostMidSaleLeavesNoPartOfItAndTheNextSaleGoesThrough)
{
    moveOldShopIn();
    QTemporaryDir folder;
    DatabaseHelper counter(folder.path());
    counter.useServer(uri);
    Database &db = counter.connection();
    // A count, or a stock of whole units.
    const auto count = [&](const QString &sql) {
        return qint64(std::llround(db.query(sql).front().real(QStringLiteral("n"))));
    };
    const qint64 invoicesBefore = count(QStringLiteral("SELECT COUNT(*) AS n FROM invoices"));
    const qint64 stockBefore = count(QStringLiteral("SELECT stock_quantity AS n FROM products WHERE id = 1"));

    // Another session holds the product: the sale's stock update waits inside its transaction.
    auto holder = PgConnection::open(uri);
    holder->exec(QStringLiteral("BEGIN; SELECT id FROM products WHERE id = 1 FOR UPDATE"));
    const CartState cart = teaCart(2);
    QString told;
    std::thread sale([&] {
        try {
            BillingRepository(counter).record(CheckoutService::invoiceFor(cart, 1765726500000000));
            told = QStringLiteral("recorded");
        } catch (const SaleNotRecordedError &e) {
            told = e.message();
        } catch (const std::exception &e) {
            told = QStringLiteral("unexpected: ") + QString::fromUtf8(e.what());
        }
    });
    auto admin = PgConnection::open(uri);
    const QString waiting = QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND "
                                           "wait_event_type = 'Lock'");
    for (int i = 0; i < 500 && admin->query(waiting).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(admin->query(waiting).empty()) << "the sale never waited";
    // The server ends the sale's session, as a server shutting down does.
    admin->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM (%1) w").arg(waiting));
    sale.join();
    EXPECT_TRUE(told.contains(QStringLiteral("The sale was not recorded"))) << told.toStdString();
    holder->exec(QStringLiteral("ROLLBACK"));

    Database &again = counter.connection(); // opened anew
    EXPECT_EQ(again.query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices")).front().integer(QStringLiteral("n")),
              invoicesBefore);
    EXPECT_EQ(again.query(QStringLiteral("SELECT stock_quantity AS n FROM products WHERE id = 1"))
                  .front()
                  .real(QStringLiteral("n")),
              stockBefore);
    const Invoice recorded = BillingRepository(counter).record(CheckoutService::invoiceFor(cart, 1765726600000000));
    EXPECT_TRUE(recorded.id.has_value());
    EXPECT_EQ(again.query(QStringLiteral("SELECT stock_quantity AS n FROM products WHERE id = 1"))
                  .front()
                  .real(QStringLiteral("n")),
              stockBefore - 2);
}

// A connection lost during the commit itself: the counter looks for the sale once the server
// answers, and says what it found. Here the server ends the session as it commits, so the
// sale is not there, and the cashier is told it was not recorded.
TEST_F(PgTest, ASaleLostDuringItsCommitIsLookedForAndSaidAbsent)
{
    moveOldShopIn();
    auto admin = PgConnection::open(uri);
    // Runs at COMMIT, and ends the committing session there, once.
    admin->exec(
        QStringLiteral("CREATE TABLE cut_once (done boolean); "
                       "CREATE FUNCTION cut_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF NOT EXISTS (SELECT 1 FROM cut_once) THEN PERFORM pg_terminate_backend(pg_backend_pid()); "
                       "PERFORM pg_sleep(5); END IF; RETURN NULL; END $$; "
                       "CREATE CONSTRAINT TRIGGER cut AFTER INSERT ON invoices DEFERRABLE INITIALLY DEFERRED "
                       "FOR EACH ROW EXECUTE FUNCTION cut_commit()"));
    QTemporaryDir folder;
    DatabaseHelper counter(folder.path());
    counter.useServer(uri);
    const qint64 before = counter.connection()
                              .query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices"))
                              .front()
                              .integer(QStringLiteral("n"));
    const CartState cart = teaCart(1);
    try {
        BillingRepository(counter).record(CheckoutService::invoiceFor(cart, 1765726500000000));
        FAIL() << "recorded";
    } catch (const SaleNotRecordedError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("The sale was not recorded"))) << e.message().toStdString();
    }
    EXPECT_EQ(counter.connection()
                  .query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices"))
                  .front()
                  .integer(QStringLiteral("n")),
              before);
    admin->exec(QStringLiteral("INSERT INTO cut_once VALUES (true)"));
    EXPECT_TRUE(BillingRepository(counter).record(CheckoutService::invoiceFor(cart, 1765726600000000)).id.has_value());
}

// The other way a commit can be lost: the server committed, and its answer never came back.
// The counter finds the sale once it is connected again, and it counts as recorded, once:
// one invoice under its number, the stock lowered once.
TEST_F(PgTest, ASaleCommittedWhoseAnswerWasLostIsFoundAndRecordedOnce)
{
    moveOldShopIn();
    CuttingProxy relay(QUrl(uri).port());
    QTemporaryDir folder;
    DatabaseHelper counter(folder.path());
    counter.useServer(relay.through(uri), {}, kPlainAllowed);
    const auto stock = [&] {
        return counter.connection()
            .query(QStringLiteral("SELECT stock_quantity AS n FROM products WHERE id = 1"))
            .front()
            .real(QStringLiteral("n"));
    };
    const qint64 before = stock();

    relay.armCommitCut();
    const Invoice recorded =
        BillingRepository(counter).record(CheckoutService::invoiceFor(teaCart(3), 1765726500000000));
    EXPECT_TRUE(relay.hasCut());
    ASSERT_TRUE(recorded.id.has_value());
    const std::vector<Row> found = counter.connection().query(
        QStringLiteral("SELECT id FROM invoices WHERE invoice_number = ?"), {recorded.invoiceNumber});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().integer(QStringLiteral("id")), *recorded.id);
    EXPECT_EQ(stock(), before - 3);
}

// And when the server does not answer again after a lost commit, nothing can be known: the
// cashier is told so, with the number to look for.
TEST_F(PgTest, ASaleWhoseCommitWentUnansweredByAServerStillAwayIsSaidUnknown)
{
    moveOldShopIn();
    CuttingProxy relay(QUrl(uri).port());
    QTemporaryDir folder;
    DatabaseHelper counter(folder.path());
    counter.useServer(relay.through(uri), {}, kPlainAllowed);
    counter.connection();
    relay.armCommitCut(true);
    const Invoice sale = CheckoutService::invoiceFor(teaCart(1), 1765726500000000);
    try {
        BillingRepository(counter).record(sale);
        FAIL() << "recorded";
    } catch (const SaleOutcomeUnknownError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("whether it was recorded is not known")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("look for %1 in Invoices").arg(sale.invoiceNumber)));
    }
    EXPECT_TRUE(relay.hasCut());
}

// A server gone silent (the line still up, nothing answered) ends the wait for its answer at the
// connection's limit instead of holding the counter for ever; the connection then reads as
// broken, to be opened again. Each session also limits its waits on the server's side: behind
// another counter's locks, and a quiet counter's open transaction.
TEST_F(PgTest, ASilentServerEndsTheWaitAndEachSessionLimitsItsLocks)
{
    CuttingProxy relay(QUrl(uri).port());
    std::unique_ptr<PgConnection> counter = PgConnection::open(relay.through(uri));
    const auto setting = [&](const char *name) {
        return counter->query(QStringLiteral("SELECT current_setting('%1') AS v").arg(QLatin1String(name)))
            .front()
            .text(QStringLiteral("v"));
    };
    EXPECT_EQ(setting("lock_timeout"), QStringLiteral("10s"));
    EXPECT_EQ(setting("idle_in_transaction_session_timeout"), QStringLiteral("20s"));

    counter->setSilenceLimit(std::chrono::milliseconds(800));
    relay.swallow();
    std::future<QString> outcome = std::async(std::launch::async, [&] {
        try {
            counter->query(QStringLiteral("SELECT 1 AS one"));
            return QStringLiteral("answered");
        } catch (const PgError &e) {
            return e.isConnectionLost() ? e.message() : QStringLiteral("another failure: ") + e.message();
        }
    });
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the counter still waits";
    EXPECT_EQ(outcome.get(), QStringLiteral("The shop server did not answer for 0.8 seconds."));
    EXPECT_FALSE(counter->isOpen());
}

// A restore waits for a sale under way at another counter and keeps it in its safety copy: a
// sale committed while the restore waited for the tables is in the copy, not lost between the
// copy and the restored data.
TEST_F(PgTest, ARestoreKeepsASaleItWaitedForInItsSafetyCopy)
{
    QTemporaryDir backups;
    moveOldShopIn();
    auto server = PgConnection::open(uri);
    const QString backup = QDir(backups.path()).filePath(QStringLiteral("backup_20261215_100500.db"));
    ServerTransfer::backupToFile(*server, backup);

    auto counter = PgConnection::open(uri);
    counter->begin(Database::TransactionMode::Immediate);
    counter->execute(QStringLiteral("INSERT INTO invoices (invoice_number, subtotal, cgst, sgst, total, payment_mode, "
                                    "created_at) VALUES ('INV-1765799999000', 100, 2.5, 2.5, 105, 'Cash', "
                                    "'2026-12-15T10:00:00.000')"));
    const QString safety = QDir(backups.path()).filePath(QStringLiteral("before_restore_20261215_101000.db"));
    std::future<void> restoring =
        std::async(std::launch::async, [&] { ServerTransfer::restoreFromFile(*server, backup, safety); });
    auto watcher = PgConnection::open(uri);
    const auto waiting = [&] {
        return watcher->query(QStringLiteral("SELECT COUNT(*) AS n FROM pg_locks WHERE NOT granted"))
                   .front()
                   .integer(QStringLiteral("n"))
            > 0;
    };
    EXPECT_TRUE(QTest::qWaitFor(waiting, 10000)) << "the restore did not wait for the sale";
    counter->commit();
    ASSERT_EQ(restoring.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NO_THROW(restoring.get());
    EXPECT_EQ(
        SqlConnection::open(safety, SqlConnection::Mode::ReadOnlyUntrusted)
            ->query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices WHERE invoice_number = 'INV-1765799999000'"))
            .front()
            .integer(QStringLiteral("n")),
        1);
}

// A connection the server ended while it sat idle (a restart, or an administrator) is opened
// again before the next action instead of failing it: the first sale after a server restart
// goes through.
TEST_F(PgTest, TheFirstActionAfterTheServerEndedAnIdleConnectionGoesThrough)
{
    moveOldShopIn();
    QTemporaryDir folder;
    DatabaseHelper counter(folder.path());
    counter.useServer(uri);
    const qint64 pid = counter.connection()
                           .query(QStringLiteral("SELECT pg_backend_pid() AS pid"))
                           .front()
                           .integer(QStringLiteral("pid"));
    auto admin = PgConnection::open(uri);
    admin->query(QStringLiteral("SELECT pg_terminate_backend(?) AS done"), {pid});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return admin->query(QStringLiteral("SELECT COUNT(*) AS n FROM pg_stat_activity WHERE pid = ?"), {pid})
                   .front()
                   .integer(QStringLiteral("n"))
            == 0;
    }));
    EXPECT_NO_THROW(BillingRepository(counter).record(CheckoutService::invoiceFor(teaCart(1), 1765726900000000)));
}
