#include "counter_fleet.h"

#include "core/database/database_helper.h"
#include "core/database/pg_connection.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "services/backup_service.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/invoice_figures.h"
#include "shop/billing/invoice_model.h"
#include "shop/billing/invoice_series.h"
#include "shop/products/products_repository.h"
#include "shop/till/day_book.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>

#include <cmath>

#include <algorithm>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace {

constexpr int kProducts = 40;
constexpr qint64 kStartStock = 1000000;
constexpr qint64 kBackupEveryMs = 5000;

struct CounterResult
{
    std::vector<double> saleMs;
    std::vector<QString> numbers;
    int backups = 0;
    int edits = 0;
    QStringList problems;
};

Product productAt(int n)
{
    Product p;
    p.name = QString::fromUtf8("बासमती चावल %1").arg(n);
    p.hsnCode = QStringLiteral("1006");
    p.purchasePrice = 50;
    p.sellingPrice = 60 + n;
    p.discountPercentage = n % 3 == 0 ? 5 : 0;
    p.gstPercentage = n % 2 == 0 ? 5 : 18;
    p.stockQuantity = kStartStock;
    return p;
}

void sell(int counter, const QString &uri, const QString &scratch, std::chrono::steady_clock::time_point end,
          std::chrono::milliseconds pace, const std::vector<Product> &products, CounterResult &result)
{
    try {
        const QString folder = QDir(scratch).filePath(QStringLiteral("counter%1").arg(counter));
        QDir().mkpath(folder);
        DatabaseHelper database(folder);
        database.useServer(uri);
        BillingRepository billing(database);
        ProductsRepository catalogue(database, Clock::system());
        const QString name = QStringLiteral("Counter %1").arg(counter + 1);
        // The counter starts as the program does: the catalogue read, the day opened with its
        // float, and the day's figures shown.
        catalogue.getAllProducts();
        const Day day = DayBook::open(database.connection(), name, 200000, QDateTime::currentDateTime());
        DayBook::figures(database.connection(), day.id);
        std::mt19937 pick(unsigned(counter) * 7919u + 1u);
        QElapsedTimer sinceBackup;
        sinceBackup.start();
        std::uniform_int_distribution<qint64> wait(0, 2 * pace.count());
        while (std::chrono::steady_clock::now() < end) {
            if (pace.count() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(wait(pick)));
            Invoice sale;
            sale.paymentMode = counter % 2 ? QStringLiteral("UPI") : QStringLiteral("Cash");
            sale.customerName = QString(QLatin1String(""));
            sale.customerPhone = QString(QLatin1String(""));
            std::set<int> taken;
            while (taken.size() < 5)
                taken.insert(int(pick() % kProducts));
            for (int n : taken)
                sale.items.append(InvoiceItem::priced(products[size_t(n)], 1 + qint64(pick() % 3)));
            sale.setFigures(InvoiceFigures::of(sale.items, false));
            sale.createdAt = QDateTime::currentDateTime();
            sale.counter = name;
            sale.series = InvoiceSeries::stem(QStringLiteral("QM"), sale.createdAt.date());
            sale.invoiceNumber = sale.series;
            QElapsedTimer took;
            took.start();
            const Invoice recorded = billing.record(sale);
            result.saleMs.push_back(double(took.nsecsElapsed()) / 1e6);
            result.numbers.push_back(recorded.invoiceNumber);

            if (counter == 0 && sinceBackup.elapsed() >= kBackupEveryMs) {
                BackupService::writeBackup(database, folder, QString::number(result.backups), false);
                ++result.backups;
                sinceBackup.restart();
            }
            if (counter == 1) {
                // A price changed as the owner does, from what the form showed: the stock other
                // counters sell meanwhile is never put back.
                const int n = int(pick() % kProducts);
                const SharedList<Product> all = catalogue.getAllProducts();
                const auto shown = std::find_if(all.begin(), all.end(),
                                                [&](const Product &p) { return p.id == products[size_t(n)].id; });
                if (shown != all.end()) {
                    Product edited = *shown;
                    edited.purchasePrice = shown->purchasePrice + 0.5;
                    catalogue.editProduct(*shown, edited);
                    ++result.edits;
                }
            }
        }
    } catch (...) {
        result.problems << QStringLiteral("counter %1: %2").arg(counter).arg(describeCurrentException());
    }
}

} // namespace

double FleetReport::percentileMs(double share) const
{
    if (saleMs.empty())
        return 0;
    std::vector<double> sorted = saleMs;
    std::sort(sorted.begin(), sorted.end());
    const auto at = size_t(std::min<double>(double(sorted.size() - 1), std::ceil(share * double(sorted.size())) - 1));
    return sorted[at];
}

FleetReport runCounterFleet(const QString &uri, int counters, std::chrono::milliseconds length, const QString &scratch,
                            std::chrono::milliseconds pace)
{
    FleetReport report;
    report.counters = counters;
    std::vector<Product> products;
    {
        DatabaseHelper setup(QDir(scratch).filePath(QStringLiteral("setup")));
        setup.useServer(uri);
        ProductsRepository catalogue(setup, Clock::system());
        for (int n = 0; n < kProducts; ++n) {
            Product p = productAt(n);
            p.id = catalogue.addProduct(p);
            products.push_back(p);
        }
    }

    std::vector<CounterResult> results(static_cast<size_t>(counters));
    std::vector<std::thread> threads;
    QElapsedTimer clock;
    clock.start();
    const auto end = std::chrono::steady_clock::now() + length;
    for (int c = 0; c < counters; ++c)
        threads.emplace_back([&, c] { sell(c, uri, scratch, end, pace, products, results[size_t(c)]); });
    for (std::thread &t : threads)
        t.join();
    report.seconds = double(clock.nsecsElapsed()) / 1e9;

    std::set<QString> told;
    for (const CounterResult &r : results) {
        report.saleMs.insert(report.saleMs.end(), r.saleMs.begin(), r.saleMs.end());
        report.backups += r.backups;
        report.edits += r.edits;
        report.problems << r.problems;
        for (const QString &number : r.numbers) {
            if (!told.insert(number).second)
                report.problems << QStringLiteral("%1 was told to two sales").arg(number);
        }
    }

    auto server = PgConnection::open(uri);
    report.rolledBack = server
                            ->query(QStringLiteral("SELECT xact_rollback AS n FROM pg_stat_database WHERE datname = "
                                                   "current_database()"))
                            .front()
                            .integer(QStringLiteral("n"));
    std::set<QString> stored;
    for (const Row &row : server->query(QStringLiteral("SELECT invoice_number FROM invoices"))) {
        const QString number = row.text(QStringLiteral("invoice_number"));
        if (!stored.insert(number).second)
            report.problems << QStringLiteral("%1 is stored twice").arg(number);
        else if (!told.count(number))
            report.problems << QStringLiteral("%1 is stored but no counter was told so").arg(number);
    }
    for (const QString &number : told) {
        if (!stored.count(number))
            report.problems << QStringLiteral("%1 was told recorded but is not stored").arg(number);
    }
    // The series' numbers run 1, 2, 3 ... with none skipped (a day's sales stay in one year).
    qint64 expected = 0;
    for (const QString &number : stored) {
        const qint64 serial = number.section(QLatin1Char('/'), -1).toLongLong();
        if (serial != ++expected) {
            report.problems << QStringLiteral("%1 follows number %2 of its series").arg(number).arg(expected - 1);
            break;
        }
    }
    std::map<qint64, qint64> sold;
    for (const Row &row : server->query(QStringLiteral("SELECT product_id, SUM(quantity) AS sold FROM invoice_items "
                                                       "GROUP BY product_id")))
        sold[row.integer(QStringLiteral("product_id"))] = std::llround(row.real(QStringLiteral("sold")));
    for (const Row &row : server->query(QStringLiteral("SELECT id, stock_quantity FROM products"))) {
        const qint64 id = row.integer(QStringLiteral("id"));
        const qint64 stock = std::llround(row.real(QStringLiteral("stock_quantity")));
        if (stock != kStartStock - sold[id])
            report.problems << QStringLiteral("product %1 holds %2 in stock, %3 less what was sold is %4")
                                   .arg(id)
                                   .arg(stock)
                                   .arg(kStartStock)
                                   .arg(kStartStock - sold[id]);
    }
    return report;
}
