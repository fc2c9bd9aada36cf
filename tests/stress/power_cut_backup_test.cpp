#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"
#include "core/platform/clock.h"
#include "power_cut_vfs.h"
#include "services/backup_service.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/cart_provider.h"
#include "shop/products/products_repository.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <random>

namespace {

// A database of a few products and `sales` invoices numbered from `prefix`.
QByteArray makeDatabase(const QString &folder, const QString &prefix, int sales)
{
    QDir().mkpath(folder);
    {
        DatabaseHelper database(folder);
        ProductsRepository products(database, Clock::system());
        for (int i = 0; i < 4; ++i) {
            Product p;
            p.name = QStringLiteral("Item %1").arg(i);
            p.sellingPrice = 10;
            p.gstPercentage = 5;
            p.stockQuantity = 1000;
            products.addProduct(p);
        }
        BillingRepository billing(database);
        for (int sale = 0; sale < sales; ++sale) {
            Invoice invoice;
            invoice.invoiceNumber = prefix + QString::number(sale);
            invoice.customerName = QStringLiteral("Customer %1").arg(sale);
            invoice.customerPhone = QString(QLatin1String(""));
            invoice.paymentMode = QStringLiteral("Cash");
            invoice.createdAt = QDateTime(QDate(2025, 12, 14), QTime(10, sale % 60));
            Product p;
            p.id = 1 + sale % 4;
            p.sellingPrice = 10;
            p.gstPercentage = 5;
            invoice.items.append(InvoiceItem::priced(p, 1));
            billing.createInvoice(invoice);
        }
    }
    QFile file(QDir(folder).filePath(DatabaseHelper::kFileName));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The invoice numbers of a sound database, or nothing when the file is missing or damaged.
std::optional<QStringList> invoicesIn(const QString &path)
{
    if (!QFile::exists(path))
        return std::nullopt;
    sqlite3 *db = nullptr;
    std::optional<QStringList> numbers;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *check = nullptr;
        bool sound = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK
            && sqlite3_step(check) == SQLITE_ROW
            && QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
        sqlite3_stmt *list = nullptr;
        if (sound
            && sqlite3_prepare_v2(db, "SELECT invoice_number FROM invoices ORDER BY id", -1, &list, nullptr)
                == SQLITE_OK) {
            numbers.emplace();
            while (sqlite3_step(list) == SQLITE_ROW)
                numbers->append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0))));
        }
        sqlite3_finalize(list);
    }
    sqlite3_close(db);
    return numbers;
}

} // namespace

// Power cuts at random moments during backups and restores, and after them: the live
// database and every file under a backup's name are whole or absent, and a copy the program
// reported as written is there.
TEST(PowerCut, BackupsAndRestoresAreWholeOrAbsent)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("live"));
    const QString chosenFolder = dir.filePath(QStringLiteral("chosen"));
    const QString backups = dir.filePath(QStringLiteral("backups"));
    const QByteArray livePristine = makeDatabase(live, QStringLiteral("LIVE-"), 40);
    const QByteArray chosenPristine = makeDatabase(chosenFolder, QStringLiteral("CHOSEN-"), 25);
    const QString livePath = QDir(live).filePath(DatabaseHelper::kFileName);
    const QString chosenPath = QDir(chosenFolder).filePath(DatabaseHelper::kFileName);
    const QStringList liveInvoices = *invoicesIn(livePath);
    const QStringList chosenInvoices = *invoicesIn(chosenPath);
    const QString stamp = QStringLiteral("20261215_101010");

    // One round: a backup (even) or a restore (odd), cut after `cutAfter` operations, or
    // not at all during the run and then at its end.
    struct Outcome
    {
        bool cutDuring = false;
        QString reported; // the copy the program said it wrote
        bool restored = false;
    };
    const auto runRound = [&](bool restore, std::uint64_t cutAfter, std::uint32_t seed) {
        QDir(backups).removeRecursively();
        QDir().mkpath(backups);
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(livePath + QLatin1String(suffix));
        writeFile(livePath, livePristine);
        writeFile(chosenPath, chosenPristine);
        Outcome outcome;
        PowerCutVfs::install(cutAfter, seed);
        {
            DatabaseHelper database(live);
            try {
                if (restore) {
                    const RestoreResult result = BackupService::replaceDatabase(database, chosenPath, backups, stamp);
                    outcome.restored = result.restored();
                    outcome.reported = result.safetyCopy;
                } else {
                    outcome.reported =
                        QDir::fromNativeSeparators(BackupService::writeBackup(database, backups, stamp, false));
                }
            } catch (...) {
                // the power is off
            }
            try {
                database.close();
            } catch (...) {
            }
        }
        outcome.cutDuring = PowerCutVfs::hasCut();
        PowerCutVfs::cut();
        return outcome;
    };

    // How many operations a whole backup and a whole restore take.
    runRound(false, UINT64_MAX, 1);
    const std::uint64_t backupOps = PowerCutVfs::operations();
    runRound(true, UINT64_MAX, 1);
    const std::uint64_t restoreOps = PowerCutVfs::operations();
    ASSERT_GT(backupOps, 3u);
    ASSERT_GT(restoreOps, backupOps);

    std::mt19937 random(20261215);
    int cuts = 0, failures = 0, reportedCopies = 0;
    for (int round = 0; round < 1000; ++round) {
        const bool restore = round % 2 == 1;
        // A tenth of the rounds run to the end and lose power just after.
        const std::uint64_t ops = restore ? restoreOps : backupOps;
        const std::uint64_t cutAfter = 1 + random() % (ops + ops / 10 + 1);
        const Outcome outcome = runRound(restore, cutAfter, random());
        cuts += outcome.cutDuring ? 1 : 0;
        reportedCopies += outcome.reported.isEmpty() ? 0 : 1;

        QStringList faults;
        const auto liveNow = invoicesIn(livePath);
        if (!liveNow)
            faults << QStringLiteral("the live database is damaged or gone");
        else if (*liveNow != liveInvoices && (!restore || *liveNow != chosenInvoices))
            faults << QStringLiteral("the live database is neither the old nor the chosen one");
        else if (outcome.restored && *liveNow != chosenInvoices)
            faults << QStringLiteral("a reported restore was undone");
        for (const QString &name : QDir(backups).entryList({QStringLiteral("*.db")}, QDir::Files)) {
            const auto copy = invoicesIn(QDir(backups).filePath(name));
            if (!copy || *copy != liveInvoices)
                faults << QStringLiteral("%1 holds a half copy").arg(name);
        }
        if (!outcome.reported.isEmpty() && !QFile::exists(outcome.reported))
            faults << QStringLiteral("the reported copy %1 is gone").arg(outcome.reported);
        if (!faults.isEmpty()) {
            ++failures;
            ADD_FAILURE() << "round " << round << (restore ? " (restore)" : " (backup)") << ", cut after " << cutAfter
                          << " of " << ops << ": " << faults.join(QStringLiteral("; ")).toStdString();
        }
    }
    std::printf("%d simulated power cuts during 1000 backups and restores (%llu and %llu operations each), "
                "%d copies reported written, %d failures\n",
                cuts, static_cast<unsigned long long>(backupOps), static_cast<unsigned long long>(restoreOps),
                reportedCopies, failures);
    EXPECT_GT(cuts, 800);
    EXPECT_EQ(failures, 0);
}
