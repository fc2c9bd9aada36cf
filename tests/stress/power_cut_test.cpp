#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"
#include "core/utils/number_format.h"
#include "power_cut_vfs.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/cart_provider.h"
#include "shop/billing/credit_note.h"
#include "shop/billing/returns_repository.h"
#include "shop/products/products_repository.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace {

// The shop's file in the folder, as bytes.
QByteArray fileOf(const QString &folder)
{
    QFile file(QDir(folder).filePath(DatabaseHelper::kFileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder's shop file made the pristine one again, with no journal beside it.
bool putBack(const QString &folder, const QByteArray &pristine)
{
    const QString live = QDir(folder).filePath(DatabaseHelper::kFileName);
    QFile::remove(live + QStringLiteral("-journal"));
    QFile file(live);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(pristine) == pristine.size();
}

} // namespace

// Power cuts at random moments during sales: every time the file is sound, every sale is
// whole or absent, and every sale the program reported as recorded is there.
TEST(PowerCut, ASaleReportedAsRecordedSurvivesAndNoneIsHalfWritten)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base"));
    const QString run = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(base);
    QDir().mkpath(run);
    constexpr int kProducts = 8;
    constexpr qint64 kStock = 1000;
    {
        DatabaseHelper database(base);
        ProductsRepository repository(database, Clock::system());
        for (int i = 0; i < kProducts; ++i) {
            Product p;
            p.name = QStringLiteral("Item %1").arg(i);
            p.sellingPrice = 10;
            p.gstPercentage = 5;
            p.stockQuantity = kStock;
            repository.addProduct(p);
        }
    }
    const QByteArray pristine = fileOf(base);
    ASSERT_FALSE(pristine.isEmpty());

    std::mt19937 random(20261215);
    int cuts = 0, failures = 0;
    qint64 reported = 0;
    for (int round = 0; round < 1000; ++round) {
        ASSERT_TRUE(putBack(run, pristine));

        PowerCutVfs::install(1 + random() % 90, random());
        QStringList recorded;
        {
            DatabaseHelper database(run);
            BillingRepository repository(database);
            for (int sale = 0; sale < 5; ++sale) {
                Invoice invoice;
                invoice.invoiceNumber = QStringLiteral("INV-%1").arg(sale);
                invoice.customerName = QString(QLatin1String(""));
                invoice.customerPhone = QString(QLatin1String(""));
                invoice.paymentMode = QStringLiteral("Cash");
                invoice.createdAt = QDateTime(QDate(2025, 12, 14), QTime(10, sale));
                for (int line = 0; line < 1 + sale % 3; ++line) {
                    Product p;
                    p.id = 1 + qint64(random() % kProducts);
                    p.sellingPrice = 10;
                    p.gstPercentage = 5;
                    invoice.items.append(InvoiceItem::priced(p, 1 + line));
                }
                // Paid in two parts, written with the sale.
                qint64 total = 0;
                for (const InvoiceItem &item : invoice.items)
                    total += NumberFormat::toPaisa(item.total);
                invoice.paymentMode = QStringLiteral("Split");
                invoice.payments = {Payment{QStringLiteral("Cash"), total - 100, total},
                                    Payment{QStringLiteral("UPI"), 100, std::nullopt}};
                try {
                    repository.createInvoice(invoice);
                    recorded << invoice.invoiceNumber;
                } catch (...) {
                    break; // the power is off
                }
            }
            try {
                database.close();
            } catch (...) {
            }
        }
        cuts += PowerCutVfs::hasCut() ? 1 : 0;
        PowerCutVfs::cut();
        reported += recorded.size();

        DatabaseHelper check(run);
        SqlConnection &db = check.database();
        bool sound = db.query(QStringLiteral("PRAGMA integrity_check")).front().text(QStringLiteral("integrity_check"))
            == QStringLiteral("ok");
        sound = sound
            && db.query(
                     QStringLiteral("SELECT id FROM invoices WHERE id NOT IN (SELECT invoice_id FROM invoice_items)"))
                   .empty();
        // Each sale has both its parts; no part is left without its sale.
        sound = sound
            && db.query(QStringLiteral("SELECT i.id FROM invoices i WHERE (SELECT COUNT(*) FROM payments p WHERE "
                                       "p.invoice_id = i.id) <> 2"))
                   .empty()
            && db.query(QStringLiteral("SELECT id FROM payments WHERE invoice_id NOT IN (SELECT id FROM invoices)"))
                   .empty();
        for (const Row &row : db.query(QStringLiteral(
                 "SELECT p.stock_quantity AS stock, COALESCE((SELECT SUM(quantity) FROM invoice_items WHERE "
                 "product_id = p.id), 0) AS sold FROM products p")))
            sound = sound && kStock - row.real(QStringLiteral("stock")) == row.real(QStringLiteral("sold"));
        QStringList present;
        for (const Row &row : db.query(QStringLiteral("SELECT invoice_number FROM invoices")))
            present << row.text(QStringLiteral("invoice_number"));
        for (const QString &number : recorded)
            sound = sound && present.contains(number);
        if (!sound) {
            ++failures;
            ADD_FAILURE() << "round " << round << ": reported " << recorded.join(QLatin1Char(',')).toStdString()
                          << ", found " << present.join(QLatin1Char(',')).toStdString();
        }
    }
    std::printf("%d simulated power cuts in 1000 runs, %lld sales reported recorded, %d failures\n", cuts,
                static_cast<long long>(reported), failures);
    EXPECT_GT(cuts, 900);
    EXPECT_EQ(failures, 0);
}

// Power cuts at random moments during returns: every time the file is sound, every credit note
// is whole (its lines, its stock back) or absent, and every note reported as recorded is there.
TEST(PowerCut, AReturnIsWholeOrAbsent)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base"));
    const QString run = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(base);
    QDir().mkpath(run);
    constexpr int kLines = 3;
    constexpr qint64 kStock = 5000;
    qint64 invoiceId = 0;
    {
        DatabaseHelper database(base);
        ProductsRepository repository(database, Clock::system());
        Invoice invoice;
        invoice.invoiceNumber = QStringLiteral("QM/25-26/000001");
        invoice.customerName = QString(QLatin1String(""));
        invoice.customerPhone = QString(QLatin1String(""));
        invoice.paymentMode = QStringLiteral("Cash");
        invoice.createdAt = QDateTime(QDate(2025, 12, 14), QTime(10, 0));
        for (int i = 0; i < kLines; ++i) {
            Product p;
            p.name = QStringLiteral("Item %1").arg(i);
            p.sellingPrice = 10.5;
            p.gstPercentage = 18;
            p.stockQuantity = kStock;
            p.id = repository.addProduct(p);
            invoice.items.append(InvoiceItem::priced(p, 1000));
        }
        invoiceId = BillingRepository(database).createInvoice(invoice);
    }
    const QByteArray pristine = fileOf(base);
    ASSERT_FALSE(pristine.isEmpty());

    std::mt19937 random(20261218);
    int cuts = 0, failures = 0;
    qint64 reported = 0;
    for (int round = 0; round < 500; ++round) {
        ASSERT_TRUE(putBack(run, pristine));

        PowerCutVfs::install(1 + random() % 120, random());
        QStringList recorded;
        {
            DatabaseHelper database(run);
            ReturnsRepository returns(database);
            for (int note = 0; note < 5; ++note) {
                try {
                    const std::vector<ReturnableLine> lines = CreditNotes::returnable(database.connection(), invoiceId);
                    ReturnRequest request;
                    request.invoiceId = invoiceId;
                    request.nowMicros = QDateTime(QDate(2025, 12, 20), QTime(9, note)).toMSecsSinceEpoch() * 1000;
                    for (int l = 0; l <= note % kLines; ++l)
                        request.quantities.push_back({lines[size_t(l)].invoiceItemId, 1000 * (1 + l)});
                    recorded << returns.record(request).noteNumber;
                } catch (...) {
                    break; // the power is off
                }
            }
            try {
                database.close();
            } catch (...) {
            }
        }
        cuts += PowerCutVfs::hasCut() ? 1 : 0;
        PowerCutVfs::cut();
        reported += recorded.size();

        DatabaseHelper check(run);
        SqlConnection &db = check.database();
        bool sound = db.query(QStringLiteral("PRAGMA integrity_check")).front().text(QStringLiteral("integrity_check"))
            == QStringLiteral("ok");
        sound = sound
            && db
                   .query(QStringLiteral(
                       "SELECT id FROM credit_notes WHERE id NOT IN (SELECT credit_note_id FROM credit_note_items)"))
                   .empty();
        // Each note's total is its lines'; each product's stock is what the sale and the notes left.
        for (const Row &row : db.query(QStringLiteral(
                 "SELECT cn.total AS total, (SELECT SUM(total) FROM credit_note_items WHERE credit_note_id = cn.id) "
                 "AS lines FROM credit_notes cn")))
            sound = sound
                && NumberFormat::toPaisa(row.real(QStringLiteral("total")))
                    == NumberFormat::toPaisa(row.real(QStringLiteral("lines")));
        for (const Row &row : db.query(QStringLiteral(
                 "SELECT p.stock_quantity AS stock, COALESCE((SELECT SUM(quantity) FROM credit_note_items WHERE "
                 "product_id = p.id), 0) AS back FROM products p")))
            sound = sound && row.real(QStringLiteral("stock")) == kStock - 1000 + row.real(QStringLiteral("back"));
        QStringList present;
        for (const Row &row : db.query(QStringLiteral("SELECT note_number FROM credit_notes")))
            present << row.text(QStringLiteral("note_number"));
        for (const QString &number : recorded)
            sound = sound && present.contains(number);
        if (!sound) {
            ++failures;
            ADD_FAILURE() << "round " << round << ": reported " << recorded.join(QLatin1Char(',')).toStdString()
                          << ", found " << present.join(QLatin1Char(',')).toStdString();
        }
    }
    std::printf("%d simulated power cuts in 500 runs of returns, %lld credit notes reported recorded, %d failures\n",
                cuts, static_cast<long long>(reported), failures);
    EXPECT_GT(cuts, 400);
    EXPECT_EQ(failures, 0);
}
