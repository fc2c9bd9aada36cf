#include "bench_database.h"
#include "core/database/database_helper.h"
#include "core/database/database_thread.h"
#include "core/database/sql_connection.h"
#include "core/platform/app_paths.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/platform/print_facility.h"
#include "core/providers/provider_container.h"
#include "seed/seeder.h"
#include "services/gst_return.h"
#include "services/state_providers.h"
#include "shop/billing/invoice_history_model.h"
#include "shop/reports/reports_repository.h"
#include "ui/billing/invoice_history_screen.h"
#include "ui/home/dashboard_page.h"
#include "ui/reports/reports_screen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The newest invoice's moment: the day the figures are about.
QDateTime busyDay()
{
    DatabaseHelper database(benchDatabaseFolder());
    ReportsRepository repository(database);
    return repository.getRecentInvoices()->createdAt(0);
}

// The refresh's four statements bare, and through the repository into the state, in the same run.
void BM_RefreshAgainstBare(benchmark::State &state)
{
    const QDateTime day = busyDay();
    // The same statements as the repository's: a day and a month as ranges of created_at.
    const auto range = [](const QString &from, const QString &to) {
        return QStringLiteral("created_at >= '%1' AND created_at < '%2'").arg(from, to).toLatin1();
    };
    const QByteArray dayRange =
        range(day.toString(QStringLiteral("yyyy-MM-dd")), day.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    const QDate month(day.date().year(), day.date().month(), 1);
    const QByteArray monthRange =
        range(month.toString(QStringLiteral("yyyy-MM")), month.addMonths(1).toString(QStringLiteral("yyyy-MM")));
    sqlite3 *bare = nullptr;
    sqlite3_open_v2(QDir(benchDatabaseFolder()).filePath(DatabaseHelper::kFileName).toUtf8().constData(), &bare,
                    SQLITE_OPEN_READONLY, nullptr);
    DatabaseHelper database(benchDatabaseFolder());
    ReportsRepository repository(database);
    double bareNs = 0, typedNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        stepBare(
            bare,
            "SELECT COUNT(id) as count, SUM(total) as total_sales, SUM(case when payment_mode = 'Cash' then total "
            "else 0 end) as cash_sales, SUM(case when payment_mode = 'UPI' then total else 0 end) as upi_sales, "
            "SUM(case when payment_mode != 'Cash' AND payment_mode != 'UPI' then total else 0 end) as online_sales "
            "FROM invoices WHERE "
                + dayRange);
        stepBare(bare, "SELECT * FROM invoices ORDER BY created_at DESC", {});
        stepBare(bare, "SELECT * FROM products WHERE stock_quantity < 5 ORDER BY stock_quantity ASC", {});
        stepBare(bare, "SELECT SUM(cgst) as total_cgst, SUM(sgst) as total_sgst FROM invoices WHERE " + monthRange);
        bareNs += double(timer.nsecsElapsed());
        timer.restart();
        const ReportsState next = ReportsState::load(repository, day);
        typedNs += double(timer.nsecsElapsed());
        benchmark::DoNotOptimize(next);
    }
    sqlite3_close_v2(bare);
    state.counters["typed_over_bare"] = typedNs / bareNs;
    state.counters["bare_ms"] = bareNs / 1e6 / double(state.iterations());
}
BENCHMARK(BM_RefreshAgainstBare)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same refresh with the shop's data on the server, beside the file's in the same run.
void BM_RefreshServer(benchmark::State &state)
{
    const QString uri = benchServerUri();
    if (uri.isEmpty()) {
        state.SkipWithError("no server: QUILLMART_BENCH_PG_URI is unset");
        return;
    }
    const QDateTime day = busyDay();
    DatabaseHelper file(benchDatabaseFolder());
    ReportsRepository fileRepository(file);
    QTemporaryDir folder;
    DatabaseHelper server(folder.path());
    server.useServer(uri);
    ReportsRepository serverRepository(server);
    ReportsState::load(serverRepository, day); // the connection made and the server's cache warm
    double fileNs = 0, serverNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(ReportsState::load(fileRepository, day));
        fileNs += double(timer.nsecsElapsed());
        timer.restart();
        benchmark::DoNotOptimize(ReportsState::load(serverRepository, day));
        serverNs += double(timer.nsecsElapsed());
    }
    state.counters["file_ms"] = fileNs / 1e6 / double(state.iterations());
    state.counters["server_ms"] = serverNs / 1e6 / double(state.iterations());
    state.counters["server_over_file"] = serverNs / fileNs;
}
BENCHMARK(BM_RefreshServer)->Unit(benchmark::kMillisecond)->Iterations(3);

// GSTR-1 of the busiest month in the database folder, read and written out as its files,
// against reading the same rows bare (the month's sums, its numbers, and its lines).
void gstReturnMonth(benchmark::State &state, const QString &folder)
{
    DatabaseHelper database(folder);
    const Row busiest = database.database()
                            .query(QStringLiteral("SELECT substr(created_at, 1, 7) AS month, COUNT(*) AS invoices "
                                                  "FROM invoices GROUP BY month ORDER BY invoices DESC LIMIT 1"))
                            .front();
    const GstPeriod period =
        GstPeriod::month(QDate::fromString(busiest.text(QStringLiteral("month")) + QStringLiteral("-01"), Qt::ISODate));
    const QByteArray range = QStringLiteral("created_at >= '%1' AND created_at < '%2'")
                                 .arg(period.first.toString(Qt::ISODate), period.end().toString(Qt::ISODate))
                                 .toLatin1();
    sqlite3 *bare = nullptr;
    sqlite3_open_v2(QDir(folder).filePath(DatabaseHelper::kFileName).toUtf8().constData(), &bare, SQLITE_OPEN_READONLY,
                    nullptr);
    QTemporaryDir out;
    double bareNs = 0, typedNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        stepBare(bare, "SELECT COUNT(*), SUM(cgst), SUM(sgst), SUM(total) FROM invoices WHERE " + range);
        stepBare(bare, "SELECT invoice_number FROM invoices WHERE " + range + " ORDER BY created_at, id");
        stepBare(bare,
                 "SELECT ii.hsn_code, ii.product_name, ii.gst_percentage, ii.quantity, ii.price, ii.discount, "
                 "ii.unit, ii.amount, ii.product_id FROM invoices i JOIN invoice_items ii ON ii.invoice_id = i.id "
                 "WHERE i."
                     + range + " ORDER BY ii.id");
        bareNs += double(timer.nsecsElapsed());
        timer.restart();
        const GstReturn gstr1 = GstReturn::read(database, period, QStringLiteral("27AAPFU0939F1ZV"));
        benchmark::DoNotOptimize(gstr1.write(out.path()));
        typedNs += double(timer.nsecsElapsed());
    }
    sqlite3_close_v2(bare);
    state.counters["invoices"] = double(busiest.integer(QStringLiteral("invoices")));
    state.counters["typed_over_bare"] = typedNs / bareNs;
    state.counters["bare_ms"] = bareNs / 1e6 / double(state.iterations());
    state.counters["export_ms"] = typedNs / 1e6 / double(state.iterations());
}

void BM_GstReturnMonth(benchmark::State &state)
{
    gstReturnMonth(state, benchDatabaseFolder());
}
BENCHMARK(BM_GstReturnMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

// A busy shop's month: 45,000 invoices of 1 to 10 lines in November, made once for the run.
void BM_GstReturn45kMonth(benchmark::State &state)
{
    static QTemporaryDir folder;
    static const bool seeded = [] {
        DatabaseHelper database(folder.path());
        SeedOptions options;
        options.invoices = 45000;
        options.days = 30;
        options.end = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
        seedDatabase(database, options);
        return true;
    }();
    benchmark::DoNotOptimize(seeded);
    gstReturnMonth(state, folder.path());
}
BENCHMARK(BM_GstReturn45kMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

class BenchPaths final : public AppPaths
{
public:
    QString appDataDir() const override { return benchDatabaseFolder(); }
    QString documentsDir() const override { return QDir::tempPath(); }
    QString assetsDir() const override { return QDir::tempPath(); }
};

struct World
{
    World()
        : database(benchDatabaseFolder())
        , platform{&Clock::system(), &paths, &preferences, nullptr, nullptr, &PrintFacility::system()}
        , container(platform, thread, database)
    {
    }
    BenchPaths paths;
    BenchPreferences preferences;
    DatabaseHelper database;
    DatabaseThread thread;
    Platform platform;
    ProviderContainer container;
};

// A 5 ms timer on the UI thread, from its making to stop(): the longest the thread went
// without running it is how long it stalled.
class Heartbeat
{
public:
    Heartbeat()
    {
        _since.start();
        _timer.setInterval(5);
        QObject::connect(&_timer, &QTimer::timeout, [this] { _longest = std::max(_longest, _since.restart()); });
        _timer.start();
    }
    // Stops it, counting the time since the last beat; the longest gap seen.
    qint64 stop()
    {
        _timer.stop();
        return _longest = std::max(_longest, _since.elapsed());
    }

private:
    QElapsedTimer _since;
    QTimer _timer;
    qint64 _longest = 0;
};

// The longest the UI thread goes without running a 5 ms heartbeat while a refresh runs.
void BM_RefreshUiStall(benchmark::State &state)
{
    World world;
    ReportsNotifier &notifier = world.container.read(reportsProvider);
    [[maybe_unused]] const bool loaded = QTest::qWaitFor([&] { return !notifier.state().isLoading; }, 120000);
    qint64 longest = 0;
    for (auto _ : state) {
        Heartbeat heartbeat;
        QFuture<void> done = notifier.refresh();
        [[maybe_unused]] const bool finished = QTest::qWaitFor([&] { return done.isFinished(); }, 120000);
        longest = std::max(longest, heartbeat.stop());
    }
    state.counters["longest_gap_ms"] = double(longest);
}
BENCHMARK(BM_RefreshUiStall)->Unit(benchmark::kMillisecond)->Iterations(3);

// A keystroke in the invoice history search, and a change of month, over the whole list.
void BM_HistoryFilter(benchmark::State &state)
{
    DatabaseHelper database(benchDatabaseFolder());
    InvoiceHistoryModel model;
    model.setInvoices(ReportsRepository(database).getRecentInvoices());
    const QString typed[] = {QStringLiteral("i"),     QStringLiteral("in"),     QStringLiteral("inv"),
                             QStringLiteral("inv-1"), QStringLiteral("inv-17"), QString()};
    int i = 0;
    for (auto _ : state) {
        const bool month = state.range(0) == 1;
        model.setFilter(month ? QString() : typed[i % 6],
                        month ? InvoiceHistoryModel::monthChoices()[1 + i % 12] : QStringLiteral("All"),
                        QStringLiteral("All"));
        ++i;
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["invoices"] = double(model.invoices()->size());
}
BENCHMARK(BM_HistoryFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One render of the dashboard and of the reports page (one day, and all time) from a loaded state.
void BM_PageRender(benchmark::State &state)
{
    World world;
    ReportsNotifier &notifier = world.container.read(reportsProvider);
    [[maybe_unused]] const bool loaded = QTest::qWaitFor([&] { return !notifier.state().isLoading; }, 120000);
    QFuture<void> moved = notifier.changeDate(busyDay());
    [[maybe_unused]] const bool moved_ = QTest::qWaitFor([&] { return moved.isFinished(); }, 120000);
    std::unique_ptr<QWidget> page;
    if (state.range(0) == 0)
        page = std::make_unique<DashboardPage>(world.container);
    else
        page = std::make_unique<ReportsScreen>(world.container);
    page->resize(1180, 680);
    page->show();
    auto *reports = qobject_cast<ReportsScreen *>(page.get());
    if (reports && state.range(0) == 2)
        reports->toggleMode();
    for (auto _ : state) {
        emit notifier.changed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}
BENCHMARK(BM_PageRender)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The Dashboard, the Reports page and the Invoices page, as the window holds them.
struct Pages
{
    explicit Pages(ProviderContainer &container)
        : dashboard(container)
        , reports(container)
        , history(container)
    {
        for (QWidget *page :
             {static_cast<QWidget *>(&dashboard), static_cast<QWidget *>(&reports), static_cast<QWidget *>(&history)}) {
            page->resize(1180, 680);
            page->show();
        }
    }
    DashboardPage dashboard;
    ReportsScreen reports;
    InvoiceHistoryScreen history;
};

// A sale just recorded, with the three pages that show sales open: the UI thread's time from
// the recorded sale to every page showing it (the new invoice joins the held list and the
// day's figures; nothing is read again but the low-stock list, on the database thread).
void BM_LiveSale(benchmark::State &state)
{
    World world;
    ReportsNotifier &notifier = world.container.read(reportsProvider);
    [[maybe_unused]] const bool loaded = QTest::qWaitFor([&] { return !notifier.state().isLoading; }, 120000);
    QFuture<void> moved = notifier.changeDate(busyDay());
    [[maybe_unused]] const bool moved_ = QTest::qWaitFor([&] { return moved.isFinished(); }, 120000);
    Pages pages(world.container);
    QCoreApplication::processEvents();
    Invoice sale = notifier.state().recentInvoices->invoice(0);
    qint64 id = 1'000'000'000;
    for (auto _ : state) {
        sale.id = ++id;
        sale.invoiceNumber = QStringLiteral("INV-%1").arg(id);
        sale.createdAt = sale.createdAt.addMSecs(1);
        notifier.addSale(sale);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    state.counters["invoices"] = double(notifier.state().recentInvoices->size());
    world.thread.whenIdle().waitForFinished();
}
BENCHMARK(BM_LiveSale)->Unit(benchmark::kMillisecond)->Iterations(50);

// From the program's state holders and pages being made (the window's start) to the day's
// figures on the Dashboard, and to the whole history in, with the longest time the UI
// thread goes without running a 5 ms heartbeat meanwhile.
void BM_StartToFirstFigures(benchmark::State &state)
{
    double firstMs = 0, wholeMs = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        QElapsedTimer since;
        since.start();
        World world;
        Pages pages(world.container);
        ReportsNotifier &notifier = world.container.read(reportsProvider);
        [[maybe_unused]] const bool first =
            QTest::qWaitFor([&] { return notifier.state().dayFirst || !notifier.state().isLoading; }, 120000);
        firstMs += double(since.elapsed());
        Heartbeat heartbeat;
        [[maybe_unused]] const bool whole = QTest::qWaitFor([&] { return !notifier.state().isLoading; }, 120000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        longest = std::max(longest, heartbeat.stop());
        wholeMs += double(since.elapsed());
    }
    state.counters["first_figures_ms"] = firstMs / double(state.iterations());
    state.counters["whole_list_ms"] = wholeMs / double(state.iterations());
    state.counters["longest_gap_ms"] = double(longest);
}
BENCHMARK(BM_StartToFirstFigures)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
