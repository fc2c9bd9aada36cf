#include "core/database/sql_connection.h"
#include "services/backup_service.h"
#include "shop/billing/billing_repository.h"
#include "shop/products/products_repository.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace {

// Starts the loop tool, lets it work for a random moment, and kills it.
void runAndKill(const QStringList &arguments, QRandomGenerator &random, int maxMicros)
{
    QProcess child;
    child.start(QStringLiteral(QUILLMART_SALE_LOOP), arguments);
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForReadyRead(20000)) << "the loop did not start";
    QThread::usleep(random.bounded(1000, maxMicros));
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
}

QString integrity(const QString &path)
{
    auto db = SqlConnection::open(path);
    return db->query(QStringLiteral("PRAGMA integrity_check")).front().text(QStringLiteral("integrity_check"));
}

} // namespace

// A process recording sales paid in parts is killed with SIGKILL at random moments; after every
// kill the file must be sound and every sale whole (its lines, its parts, its stock) or absent.
TEST(CrashSafety, ASaleKilledAtAnyMomentIsWholeOrAbsent)
{
    TestPlatform t;
    constexpr int kProducts = 20;
    std::map<qint64, qint64> startStock;
    {
        ProductsRepository repository(t.database, t.clock);
        for (int i = 0; i < kProducts; ++i) {
            Product p;
            p.name = QStringLiteral("Item %1").arg(i);
            p.sellingPrice = 10;
            p.gstPercentage = 5;
            p.stockQuantity = 1000000;
            startStock[repository.addProduct(p)] = p.stockQuantity;
        }
        t.database.close();
    }
    QRandomGenerator random(20261215);
    int kills = 0;
    for (int round = 0; round < 100; ++round) {
        ASSERT_NO_FATAL_FAILURE(runAndKill(
            {QStringLiteral("sale"), t.dataDir(), QString::number(round), QString::number(kProducts)}, random, 40000))
            << "round " << round;
        ++kills;

        // Reopen as the program would (a hot journal is rolled back) and check everything.
        SqlConnection &db = t.database.database();
        ASSERT_EQ(db.query(QStringLiteral("PRAGMA integrity_check")).front().text(QStringLiteral("integrity_check")),
                  QStringLiteral("ok"))
            << "round " << round;
        EXPECT_EQ(
            db.query(QStringLiteral("SELECT id FROM invoices WHERE id NOT IN (SELECT invoice_id FROM invoice_items)"))
                .size(),
            0u)
            << "an invoice without its lines, round " << round;
        EXPECT_EQ(
            db.query(QStringLiteral("SELECT id FROM invoice_items WHERE invoice_id NOT IN (SELECT id FROM invoices)"))
                .size(),
            0u)
            << "a line without its invoice, round " << round;
        // Every sale with all its parts, adding up to it; no part without its sale.
        EXPECT_EQ(db.query(QStringLiteral("SELECT i.id FROM invoices i WHERE (SELECT COUNT(*) FROM payments p WHERE "
                                          "p.invoice_id = i.id) <> 2 OR ABS(i.total - (SELECT SUM(amount) FROM "
                                          "payments p WHERE p.invoice_id = i.id)) > 0.005"))
                      .size(),
                  0u)
            << "a sale without all its parts, round " << round;
        EXPECT_EQ(db.query(QStringLiteral("SELECT id FROM payments WHERE invoice_id NOT IN (SELECT id FROM invoices)"))
                      .size(),
                  0u)
            << "a part without its sale, round " << round;
        for (const Row &row : db.query(QStringLiteral(
                 "SELECT p.id, p.stock_quantity, COALESCE((SELECT SUM(quantity) FROM invoice_items WHERE product_id = "
                 "p.id), 0) AS sold FROM products p"))) {
            const qint64 id = row.integer(QStringLiteral("id"));
            EXPECT_EQ(startStock[id] - row.real(QStringLiteral("stock_quantity")), row.real(QStringLiteral("sold")))
                << "product " << id << ", round " << round;
        }
        t.database.close();
    }
    SqlConnection &db = t.database.database();
    const qint64 sales =
        db.query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices")).front().integer(QStringLiteral("n"));
    std::printf("%d kills, %lld sales recorded whole\n", kills, static_cast<long long>(sales));
    EXPECT_GT(sales, 0);
}

// A process taking goods back is killed with SIGKILL at random moments; after every kill the
// file must be sound and every credit note whole (its lines, its stock back) or absent.
TEST(CrashSafety, AReturnKilledAtAnyMomentIsWholeOrAbsent)
{
    TestPlatform t;
    constexpr qint64 kStock = 10;
    qint64 invoiceId = 0;
    {
        ProductsRepository repository(t.database, t.clock);
        Invoice invoice;
        invoice.invoiceNumber = QStringLiteral("QM/25-26/000001");
        invoice.customerName = QString(QLatin1String(""));
        invoice.customerPhone = QString(QLatin1String(""));
        invoice.paymentMode = QStringLiteral("Cash");
        invoice.createdAt = QDateTime::currentDateTime(); // the loop's returns are made now
        for (int i = 0; i < 4; ++i) {
            Product p;
            p.name = QStringLiteral("Item %1").arg(i);
            p.sellingPrice = 10.5;
            p.gstPercentage = 18;
            p.stockQuantity = kStock;
            p.id = repository.addProduct(p);
            invoice.items.append(InvoiceItem::priced(p, 1'000'000));
        }
        invoiceId = BillingRepository(t.database).createInvoice(invoice);
        t.database.close();
    }
    QRandomGenerator random(20261218);
    for (int round = 0; round < 60; ++round) {
        ASSERT_NO_FATAL_FAILURE(runAndKill(
            {QStringLiteral("return"), t.dataDir(), QString::number(round), QString::number(invoiceId)}, random, 40000))
            << "round " << round;
        SqlConnection &db = t.database.database();
        ASSERT_EQ(db.query(QStringLiteral("PRAGMA integrity_check")).front().text(QStringLiteral("integrity_check")),
                  QStringLiteral("ok"))
            << "round " << round;
        EXPECT_EQ(db.query(QStringLiteral("SELECT id FROM credit_notes WHERE id NOT IN "
                                          "(SELECT credit_note_id FROM credit_note_items)"))
                      .size(),
                  0u)
            << "a credit note without its lines, round " << round;
        for (const Row &row : db.query(QStringLiteral(
                 "SELECT p.id, p.stock_quantity AS stock, COALESCE((SELECT SUM(quantity) FROM credit_note_items "
                 "WHERE product_id = p.id), 0) AS back FROM products p"))) {
            // Sold from a stock of 10 (the sale took it negative), then given back to the thousandth.
            EXPECT_EQ(qRound64(row.real(QStringLiteral("stock")) * 1000),
                      qRound64((kStock - 1'000'000 + row.real(QStringLiteral("back"))) * 1000))
                << "product " << row.integer(QStringLiteral("id")) << ", round " << round;
        }
        t.database.close();
    }
    SqlConnection &db = t.database.database();
    const qint64 notes =
        db.query(QStringLiteral("SELECT COUNT(*) AS n FROM credit_notes")).front().integer(QStringLiteral("n"));
    std::printf("60 kills, %lld credit notes recorded whole\n", static_cast<long long>(notes));
    EXPECT_GT(notes, 0);
}

// Backups and restores killed midway: the live file and every file under a backup's name
// are complete or absent.
TEST(CrashSafety, BackupsAndRestoresKilledMidwayLeaveNoHalfFile)
{
    TestPlatform t;
    {
        ProductsRepository repository(t.database, t.clock);
        for (int i = 0; i < 2000; ++i) { // a file of a few hundred pages, so copies take a while
            Product p;
            p.name = QStringLiteral("Product with a longer name to fill the pages %1").arg(i);
            p.sellingPrice = 10;
            p.gstPercentage = 5;
            p.stockQuantity = i;
            repository.addProduct(p);
        }
        t.database.close();
    }
    const QString folder = t.root.filePath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    QRandomGenerator random(42);
    for (int round = 0; round < 30; ++round) {
        ASSERT_NO_FATAL_FAILURE(runAndKill({QStringLiteral("backup"), t.dataDir(), folder}, random, 60000));
        for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*backup_*")}, QDir::Files)) {
            EXPECT_EQ(integrity(file.absoluteFilePath()), QStringLiteral("ok")) << file.fileName().toStdString();
            auto db = SqlConnection::open(file.absoluteFilePath());
            EXPECT_EQ(
                db->query(QStringLiteral("SELECT COUNT(*) AS n FROM products")).front().integer(QStringLiteral("n")),
                2000)
                << file.fileName().toStdString();
        }
        EXPECT_EQ(integrity(t.database.path()), QStringLiteral("ok"));
    }

    // Restores of a smaller file: the live file is the old one or the new one, never a mix.
    const QString smaller = t.root.filePath(QStringLiteral("smaller"));
    QDir().mkpath(smaller);
    {
        DatabaseHelper other(smaller);
        ProductsRepository repository(other, t.clock);
        Product p;
        p.name = QStringLiteral("Only one");
        p.sellingPrice = 1;
        repository.addProduct(p);
    }
    const QString chosen = QDir(smaller).filePath(DatabaseHelper::kFileName);
    for (int round = 0; round < 30; ++round) {
        ASSERT_NO_FATAL_FAILURE(runAndKill({QStringLiteral("restore"), t.dataDir(), folder, chosen}, random, 60000));
        ASSERT_EQ(integrity(t.database.path()), QStringLiteral("ok")) << "round " << round;
        const qint64 count = t.database.database()
                                 .query(QStringLiteral("SELECT COUNT(*) AS n FROM products"))
                                 .front()
                                 .integer(QStringLiteral("n"));
        EXPECT_TRUE(count == 1 || count == 2000) << count;
        t.database.close();
        for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("before_restore_*")}, QDir::Files))
            EXPECT_EQ(integrity(file.absoluteFilePath()), QStringLiteral("ok")) << file.fileName().toStdString();
    }
}
