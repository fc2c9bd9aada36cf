/*
 * Times billing from several sides: storing a five-line sale through the repository and through
 * the bare C API, typing and scanning on a shown Billing page, and the delay until a sale reaches
 * another counter. The sale benchmarks share fiveLineSale; the page benchmarks share
 * BillingPageBench, whose loaded() must succeed before anything is measured. Server benchmarks
 * skip themselves when no URI is set. Those that wait for another counter run Qt's event loop
 * under a time limit, so a lost notice ends in a skip and not a hang.
 */
#include "bench_database.h"
#include "core/database/database_helper.h"
#include "core/database/database_thread.h"
#include "core/database/pg_notifications.h"
#include "core/database/sql_connection.h"
#include "core/platform/app_paths.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/platform/print_facility.h"
#include "core/providers/provider_container.h"
#include "seed/seeder.h"
#include "services/server_feed.h"
#include "services/state_providers.h"
#include "shop/billing/billing_repository.h"
#include "ui/billing/billing_order_panel.h"
#include "ui/billing/billing_product_picker.h"
#include "ui/billing/billing_screen.h"
#include "ui/home/dashboard_page.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Builds the sale in memory from made-up products, so the database must already hold the ids
// firstProduct to firstProduct + 4. Called with 1, it sells products 1 to 5, two of each.
Invoice fiveLineSale(qint64 firstProduct)
{
    Invoice invoice;
    invoice.invoiceNumber = QStringLiteral("INV-1797315645610");
    invoice.customerName = QString(QLatin1String(""));
    invoice.customerPhone = QString(QLatin1String(""));
    invoice.paymentMode = QStringLiteral("Cash");
    invoice.createdAt = QDateTime::currentDateTime();
    for (qint64 i = 0; i < 5; ++i) {
        Product p;
        p.id = firstProduct + i;
        p.sellingPrice = 99.99;
        p.discountPercentage = 5;
        p.gstPercentage = 12;
        // Devanagari letters take three bytes each in UTF-8, so storing the name includes a real
        // text conversion.
        p.name = QString::fromUtf8("बासमती चावल 5kg %1").arg(i);
        p.hsnCode = QStringLiteral("1006");
        invoice.items.append(InvoiceItem::priced(p, 2));
    }
    return invoice;
}

// One five-line sale through the program's repository (one transaction, synced to disk).
void BM_CreateInvoice(benchmark::State &state)
{
    // Opening the database and building the sale stay outside the loop, so the time is that of
    // createInvoice alone.
    DatabaseHelper database(benchScratchCopy());
    BillingRepository repository(database);
    const Invoice sale = fiveLineSale(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(repository.createInvoice(sale));
}
BENCHMARK(BM_CreateInvoice)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same sale on the shop server (one transaction, committed by the server); each sale a
// millisecond of its own, as at a counter.
void BM_CreateInvoiceServer(benchmark::State &state)
{
    const QString uri = benchServerScratchUri();
    if (uri.isEmpty()) {
        state.SkipWithError("no server: QUILLMART_BENCH_PG_URI is unset");
        return;
    }
    // DatabaseHelper takes a folder even when useServer then points it at the server; a temporary
    // one keeps it away from the seeded file.
    QTemporaryDir folder;
    DatabaseHelper database(folder.path());
    database.useServer(uri);
    BillingRepository repository(database);
    Invoice sale = fiveLineSale(1);
    qint64 millis = sale.createdAt.toMSecsSinceEpoch();
    for (auto _ : state) {
        // Counts up from the sale's own time instead of reading the clock, so two sales in one
        // millisecond still differ: a start of 1797315645610 gives INV-1797315645611 first.
        sale.invoiceNumber = QStringLiteral("INV-") + QString::number(++millis);
        benchmark::DoNotOptimize(repository.createInvoice(sale));
    }
}
BENCHMARK(BM_CreateInvoiceServer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// From the moment one counter records a sale on the server to the moment another counter
// hears of it (the notice its pages are refreshed from).
void BM_SaleHeardAtAnotherCounter(benchmark::State &state)
{
    const QString uri = benchServerScratchUri();
    if (uri.isEmpty()) {
        state.SkipWithError("no server: QUILLMART_BENCH_PG_URI is unset");
        return;
    }
    PgNotifications other;
    other.listen({uri, {}, {}});
    QSignalSpy heard(&other, &PgNotifications::saleRecorded);
    QTemporaryDir folder;
    DatabaseHelper database(folder.path());
    database.useServer(uri);
    BillingRepository repository(database);
    Invoice sale = fiveLineSale(1);
    // Starts 10,000 seconds ahead, which keeps these numbers clear of those BM_CreateInvoiceServer
    // stores in the same scratch database.
    qint64 millis = sale.createdAt.toMSecsSinceEpoch() + 10'000'000;
    for (auto _ : state) {
        sale.invoiceNumber = QStringLiteral("INV-") + QString::number(++millis);
        // Read before the sale, so a signal that arrives while createInvoice is still running
        // counts as well.
        const qsizetype before = heard.size();
        repository.createInvoice(sale);
        // The signal reaches this thread through its event loop, which qWaitFor keeps running; a
        // plain sleep would not let it in.
        if (!QTest::qWaitFor([&] { return heard.size() > before; }, 5000)) {
            state.SkipWithError("the sale was never heard");
            return;
        }
    }
}
// A fixed count, so the library does not call the function again with growing counts to find one,
// each time with a new listener and connection.
BENCHMARK(BM_SaleHeardAtAnotherCounter)->Unit(benchmark::kMillisecond)->Iterations(200);

// The same statements, each line with its product as sold, prepared once and run bare through
// the C API.
void BM_CreateInvoiceBare(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QDir(benchScratchCopy()).filePath(DatabaseHelper::kFileName).toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE, nullptr);
    // The same durability settings as the program's connection.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
    // Prepared once, ahead of the loop, so parsing and planning the SQL are not part of the time
    // per sale.
    sqlite3_stmt *invoice = nullptr, *line = nullptr, *stock = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO invoices (id, invoice_number, customer_id, customer_name, customer_phone, "
                       "subtotal, cgst, sgst, total, payment_mode, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &invoice, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO invoice_items (invoice_id, product_id, quantity, price, discount, gst_amount, "
                       "total, product_name, hsn_code, gst_percentage) VALUES (?,?,?,?,?,?,?,?,?,?)",
                       -1, &line, nullptr);
    sqlite3_prepare_v2(db, "UPDATE products SET stock_quantity = stock_quantity - ? WHERE id = ?", -1, &stock, nullptr);
    const Invoice sale = fiveLineSale(1);
    // Bound below as SQLITE_STATIC, which makes SQLite keep the pointer and not copy the text, so
    // these bytes must outlive the loop.
    const QByteArray created = sale.createdAtText().toUtf8();
    for (auto _ : state) {
        // One transaction around all eleven statements, the invoice, five lines and five stock
        // updates, so the disk is synced for one commit and not for each statement. IMMEDIATE
        // takes the write lock here and not at the first insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // A NULL id leaves the key to SQLite; it is read back after the insert for the lines to
        // refer to.
        sqlite3_bind_null(invoice, 1);
        sqlite3_bind_text(invoice, 2, "INV-1797315645610", -1, SQLITE_STATIC);
        sqlite3_bind_null(invoice, 3);
        sqlite3_bind_text(invoice, 4, "", 0, SQLITE_STATIC);
        sqlite3_bind_text(invoice, 5, "", 0, SQLITE_STATIC);
        sqlite3_bind_double(invoice, 6, sale.subtotal);
        sqlite3_bind_double(invoice, 7, sale.cgst);
        sqlite3_bind_double(invoice, 8, sale.sgst);
        sqlite3_bind_double(invoice, 9, sale.total);
        sqlite3_bind_text(invoice, 10, "Cash", -1, SQLITE_STATIC);
        sqlite3_bind_text(invoice, 11, created.constData(), int(created.size()), SQLITE_STATIC);
        sqlite3_step(invoice);
        // A stepped statement must be reset before it can be bound again.
        sqlite3_reset(invoice);
        // Must be read before the lines go in, because each line's insert replaces the last rowid.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (const InvoiceItem &item : sale.items) {
            sqlite3_bind_int64(line, 1, id);
            sqlite3_bind_int64(line, 2, item.productId);
            sqlite3_bind_int64(line, 3, item.quantity);
            sqlite3_bind_double(line, 4, item.price);
            sqlite3_bind_double(line, 5, item.discount);
            sqlite3_bind_double(line, 6, item.gstAmount);
            sqlite3_bind_double(line, 7, item.total);
            // Lives until the end of this pass, beyond the step that reads it. The next pass binds
            // a new pointer before it steps again.
            const QByteArray name = item.productName.toUtf8();
            sqlite3_bind_text(line, 8, name.constData(), int(name.size()), SQLITE_STATIC);
            sqlite3_bind_text(line, 9, "1006", 4, SQLITE_STATIC);
            sqlite3_bind_double(line, 10, item.gstPercentage);
            sqlite3_step(line);
            sqlite3_reset(line);
            sqlite3_bind_int64(stock, 1, item.quantity);
            // The quantity is the first placeholder and the product the second, following the
            // UPDATE's text and not the order used for the line.
            sqlite3_bind_int64(stock, 2, item.productId);
            sqlite3_step(stock);
            sqlite3_reset(stock);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Statements go before the connection: sqlite3_close_v2 keeps a connection open for as long as
    // one of its statements is not finalized.
    sqlite3_finalize(invoice);
    sqlite3_finalize(line);
    sqlite3_finalize(stock);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_CreateInvoiceBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Sends the program's data and documents to one folder, which the benchmarks make temporary.
// Assets come from QUILLMART_BENCH_ASSETS, a path fixed when the benchmark is built.
class BenchPaths final : public AppPaths
{
public:
    explicit BenchPaths(QString data)
        : _data(std::move(data))
    {
    }
    QString appDataDir() const override { return _data; }
    QString documentsDir() const override { return _data; }
    QString assetsDir() const override { return QStringLiteral(QUILLMART_BENCH_ASSETS); }

private:
    QString _data;
};

// A Billing page over a new catalogue of the given size, shown.
class BillingPageBench
{
public:
    explicit BillingPageBench(int products)
        : _seeded(_dir.path(), products)
    {
        // A fixed size keeps the painted area, and so the repaint times, comparable between runs.
        _screen.resize(1180, 680);
        _screen.show();
    }
    // Waits for the catalogue; false, with the benchmark skipped, when it does not load.
    bool loaded(benchmark::State &state)
    {
        // The state changes while this thread handles events, so the wait has to run the event
        // loop. It gives up after 60 seconds.
        if (QTest::qWaitFor([&] { return _container.read(productsProvider).state().hasData(); }, 60000))
            return true;
        state.SkipWithError("the catalogue did not load");
        return false;
    }
    ProviderContainer &container() { return _container; }
    BillingScreen &screen() { return _screen; }
    DatabaseHelper &database() { return _database; }

private:
    // Does its work in the constructor so that seeding can take a place in the member order. Its
    // own DatabaseHelper is gone when the constructor ends, before _database is made.
    struct Seeded
    {
        Seeded(const QString &folder, int products)
        {
            DatabaseHelper seeding(folder);
            SeedOptions options;
            options.products = products;
            // The page needs the catalogue alone, so no time goes into seeding sales.
            options.invoices = 0;
            seedDatabase(seeding, options);
        }
    };

    // The order of these members matters. Each is built from those above it, and destruction runs
    // the other way: the screen goes first, then the container, thread and database, and the
    // folder last.
    QTemporaryDir _dir;
    Seeded _seeded; // before the database below opens the file
    DatabaseHelper _database{_dir.path()};
    DatabaseThread _thread;
    BenchPaths _paths{_dir.path()};
    Platform _platform{&Clock::system(), &_paths, nullptr, nullptr, nullptr, &PrintFacility::system()};
    ProviderContainer _container{_platform, _thread, _database};
    BillingScreen _screen{_container};
};

// One keystroke in the billing search over 50,000 products: refilter and repaint the grid.
void BM_BillingSearchKeystroke(benchmark::State &state)
{
    BillingPageBench page(50000);
    if (!page.loaded(state))
        return;
    // Types a search letter by letter, then clears it. Each entry differs from the one before,
    // also when the sixth wraps round to the first, and that matters because QLineEdit signals
    // textChanged only for a real change.
    const QString queries[] = {QStringLiteral("t"),    QStringLiteral("te"),    QStringLiteral("tea"),
                               QStringLiteral("tea "), QStringLiteral("tea o"), QString()};
    int i = 0;
    for (auto _ : state) {
        page.screen().picker()->searchField()->setText(queries[i++ % 6]);
        // repaint() paints at once, where update() would leave the painting to the event loop,
        // outside the measured time.
        page.screen().picker()->productView()->viewport()->repaint();
    }
}
BENCHMARK(BM_BillingSearchKeystroke)->Unit(benchmark::kMillisecond);

// A weighing scale's code scanned over 50,000 products: its product found by the item code,
// the weight added to its line, and the order painted.
void BM_ScaleCodeScan(benchmark::State &state)
{
    BillingPageBench page(50000);
    if (!page.loaded(state))
        return;
    // Written straight to the database, so the loaded products do not know of it until the reload
    // below.
    page.database().database().exec(QStringLiteral(
        "UPDATE products SET unit = 'kg', scale_code = '00042' WHERE id = (SELECT MAX(id) FROM products)"));
    page.container().read(productsProvider).loadProducts();
    // hasData() is already true from the first load and would not show that the reload is done, so
    // the wait looks for the code itself.
    if (!QTest::qWaitFor(
            [&] {
                const auto &products = page.container().read(productsProvider).state().products;
                for (const Product &p : products) {
                    if (p.scaleCode == QLatin1String("00042"))
                        return true;
                }
                return false;
            },
            60000)) {
        state.SkipWithError("the scale code was not read");
        return;
    }
    CartNotifier &cart = page.container().read(cartProvider);
    for (auto _ : state) {
        // Carries 00042, the scale code given to the product above, as its third to seventh
        // digits.
        page.screen().addScanned(QStringLiteral("2100042012509"));
        page.screen().order()->repaint();
        // Checking and clearing are not timed. The cart must be emptied so that the next scan
        // makes a new line, and processEvents handles what the clearing queued, which would
        // otherwise be left for a later pass.
        state.PauseTiming();
        if (cart.state().items.size() != 1)
            state.SkipWithError("the weight was not added");
        cart.clearCart();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScaleCodeScan)->Unit(benchmark::kMillisecond);

// One keystroke in the customer name field with 80 lines in the order: no line changes.
void BM_CustomerKeystroke(benchmark::State &state)
{
    BillingPageBench page(80);
    if (!page.loaded(state))
        return;
    CartNotifier &cart = page.container().read(cartProvider);
    // Each product is added once, so 80 products should give 80 lines; the check below stops the
    // benchmark from timing a shorter order.
    for (const Product &product : page.container().read(productsProvider).state().products)
        cart.addProduct(product);
    if (cart.state().items.size() != 80) {
        state.SkipWithError("the order does not have 80 lines");
        return;
    }
    // Handles the events that adding 80 lines queued, before the timing starts.
    QCoreApplication::processEvents();
    const QString names[] = {QStringLiteral("A"), QStringLiteral("As"), QStringLiteral("Ash"), QStringLiteral("Asha")};
    int i = 0;
    for (auto _ : state) {
        // The four texts differ from their neighbours, also from the last back to the first, so
        // each pass is a real change of the field.
        page.screen().order()->nameField()->setText(names[i++ % 4]);
        page.screen().order()->repaint();
    }
}
BENCHMARK(BM_CustomerKeystroke)->Unit(benchmark::kMillisecond);

// A scanner's burst, 13 digits and Enter, into the customer name field of the Billing page over
// 50,000 products with codes: through the page's key handling to the product's line in the order.
void BM_ScanToLine(benchmark::State &state)
{
    BillingPageBench page(50000);
    if (!page.loaded(state))
        return;
    ProviderContainer &container = page.container();
    // Runs the update on the container's database thread and waits for it, so the reload that
    // follows reads the new codes. The format gives 13 digits: id 42 becomes 2000000000042.
    QFuture<void> coded = container.databaseThread().submit([&container] {
        container.database().database().exec(
            QStringLiteral("UPDATE products SET barcode = printf('2%012d', id), stock_quantity = 1000"));
    });
    coded.waitForFinished();
    QFuture<void> reloaded = container.read(productsProvider).loadProducts();
    // Waits with the event loop running, since a blocking wait would keep this thread from
    // handling the events the reload may post.
    [[maybe_unused]] const bool back = QTest::qWaitFor([&] { return reloaded.isFinished(); }, 60000);
    // Taken after the reload, because the products loaded first do not have these barcodes.
    const SharedList<Product> products = container.read(productsProvider).state().products;
    CartNotifier &cart = container.read(cartProvider);
    QLineEdit *name = page.screen().order()->nameField();
    name->setFocus();
    qsizetype next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cart.clearCart();
        // Moves on to another product with each pass and starts over after the last, so the figure
        // does not rest on one product. The choice and the clearing are outside the timed part.
        const QString code = products.at(next++ % products.size()).barcode;
        state.ResumeTiming();
        for (QChar digit : code)
            QTest::keyClick(name, digit.toLatin1());
        QTest::keyClick(name, Qt::Key_Return);
        // No events are processed between Enter and this check, so the line has to be added within
        // the key handling itself.
        if (cart.state().items.size() != 1) {
            state.SkipWithError("the scan added no line");
            return;
        }
    }
    state.counters["products"] = double(products.size());
}
BENCHMARK(BM_ScanToLine)->Unit(benchmark::kMillisecond);

} // namespace

// From one counter recording a sale on the shop server to its figure on another counter's
// Dashboard: the notice, the invoice read, today's figures and the page drawn again.
void BM_SaleOnAnotherCountersDashboard(benchmark::State &state)
{
    const QString uri = benchServerScratchUri();
    if (uri.isEmpty()) {
        state.SkipWithError("no server: QUILLMART_BENCH_PG_URI is unset");
        return;
    }
    QTemporaryDir folder;
    DatabaseHelper database(folder.path());
    database.useServer(uri);
    DatabaseThread thread;
    BenchPaths paths{folder.path()};
    // This platform gets preferences that answer with their fallbacks, so stored settings cannot
    // change what the page does.
    BenchPreferences preferences;
    Platform platform{&Clock::system(), &paths, &preferences, nullptr, nullptr, &PrintFacility::system()};
    ProviderContainer container(platform, thread, database);
    DashboardPage dashboard(container);
    dashboard.resize(1180, 680);
    dashboard.show();
    ServerFeed &feed = container.read(serverFeedProvider);
    // The spy is made before followData() starts the feed, so an early listening signal is not
    // missed.
    QSignalSpy listening(&feed, &ServerFeed::listening);
    feed.followData();
    // Both must be done before the first sale: the feed has to be listening to hear of it, and the
    // first report loaded so that a rise in the count comes from a sale.
    if (!listening.wait(10000)
        || !QTest::qWaitFor([&] { return !container.read(reportsProvider).state().isLoading; }, 60000)) {
        state.SkipWithError("the other counter did not start");
        return;
    }

    QTemporaryDir sellerFolder;
    // A second DatabaseHelper plays the selling counter. The Dashboard can learn of its sales only
    // through the server.
    DatabaseHelper seller(sellerFolder.path());
    seller.useServer(uri);
    BillingRepository repository(seller);
    Invoice sale = fiveLineSale(1);
    qint64 millis = QDateTime::currentMSecsSinceEpoch() + 10'000'000;
    for (auto _ : state) {
        sale.createdAt = QDateTime::currentDateTime(); // today's figure
        sale.invoiceNumber = QStringLiteral("INV-") + QString::number(++millis);
        // The count before the sale is the mark to pass; the wait below ends when the Dashboard's
        // state shows a higher one.
        const qint64 before = container.read(reportsProvider).state().day.count;
        repository.createInvoice(sale);
        if (!QTest::qWaitFor([&] { return container.read(reportsProvider).state().day.count > before; }, 5000)) {
            state.SkipWithError("the sale never reached the other Dashboard");
            return;
        }
        // Delivers the pending layout requests now, so laying out the changed page is part of the
        // measured time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Locals are destroyed in reverse order, the container before the thread, so work still queued
    // must finish while the container exists.
    thread.whenIdle().waitForFinished();
}
BENCHMARK(BM_SaleOnAnotherCountersDashboard)->Unit(benchmark::kMillisecond)->Iterations(100);
