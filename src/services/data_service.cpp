/*
 * Turns each request for stored data into a job for the database thread and hands the caller a
 * future straight away. A job builds a repository over the shared DatabaseHelper or passes its
 * connection to a helper such as DayBook or CustomerBook, and what it returns or throws becomes
 * the future's outcome. Work that belongs together, such as a till change and the till read after
 * it, sits in one job so that no other job of that thread comes between. The service itself keeps
 * just references to the thread, the database and the clock. The data file's check differs: it may
 * take several jobs, all reporting through one promise.
 */
#include "services/data_service.h"

#include "shop/billing/payment.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "core/database/database_thread.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "core/utils/gstin.h"
#include "core/utils/shop_details_helper.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/invoice_series.h"
#include "shop/billing/payment.h"
#include "shop/products/products_repository.h"
#include "shop/reports/reports_repository.h"

#include <algorithm>

// Binds references and copies nothing, so the thread, the database and the clock must outlive the
// service, its copies and the jobs they have queued.
DataService::DataService(DatabaseThread &thread, DatabaseHelper &database, const Clock &clock)
    : _thread(thread)
    , _database(database)
    , _clock(clock)
{
}

// The job captures pointers to the database and the clock instead of `this`, so a short-lived copy
// of the service may be gone before it runs. The other jobs here follow the same pattern, and take
// their arguments by value because the caller's references may have ended by then.
QFuture<SharedList<Product>> DataService::loadProducts()
{
    return _thread.submit(
        [db = &_database, clock = &_clock] { return ProductsRepository(*db, *clock).getAllProducts(); });
}

QFuture<qint64> DataService::addProduct(const Product &product)
{
    return _thread.submit(
        [db = &_database, clock = &_clock, product] { return ProductsRepository(*db, *clock).addProduct(product); });
}

QFuture<qint64> DataService::updateProduct(const Product &product)
{
    return _thread.submit(
        [db = &_database, clock = &_clock, product] { return ProductsRepository(*db, *clock).updateProduct(product); });
}

QFuture<qint64> DataService::editProduct(const Product &shown, const Product &edited)
{
    return _thread.submit([db = &_database, clock = &_clock, shown, edited] {
        return ProductsRepository(*db, *clock).editProduct(shown, edited);
    });
}

QFuture<qint64> DataService::deleteProduct(qint64 id)
{
    return _thread.submit(
        [db = &_database, clock = &_clock, id] { return ProductsRepository(*db, *clock).deleteProduct(id); });
}

QFuture<ShopDetails> DataService::loadShopDetails()
{
    return _thread.submit([db = &_database] { return ShopDetailsHelper::getDetails(*db); });
}

QFuture<std::optional<Customer>> DataService::findCustomer(const QString &gstin, const QString &phone)
{
    return _thread.submit([db = &_database, gstin, phone] { return Buyer::find(db->connection(), gstin, phone); });
}

QFuture<bool> DataService::hasInvoices()
{
    return _thread.submit([db = &_database] {
        // LIMIT 1 lets the query stop at the first row, so the answer costs no more as the table
        // of invoices grows.
        return !db->connection().query(QStringLiteral("SELECT 1 FROM invoices LIMIT 1")).empty();
    });
}

QFuture<void> DataService::saveShopDetails(const ShopDetails &d)
{
    return _thread.submit([db = &_database, d] { ShopDetailsHelper::saveDetails(*db, d); });
}

QFuture<void> DataService::saveRoundToRupee(bool on)
{
    return _thread.submit([db = &_database, on] { ShopDetailsHelper::setRoundToRupee(*db, on); });
}

QFuture<RecordedSale> DataService::recordSale(const Invoice &invoice)
{
    // If record() throws, the job ends there and the future carries that failure, with no
    // RecordedSale at all. So a result that arrives means the sale was recorded, whatever became
    // of the profile.
    return _thread.submit([db = &_database, invoice] {
        RecordedSale sale{BillingRepository(*db).record(invoice), {}, {}};
        // The sale is in whatever follows: a profile that cannot be read only stops the print.
        try {
            sale.shop = ShopDetailsHelper::getDetails(*db);
        } catch (...) {
            // The error is kept as text and `shop` stays empty while the future still succeeds, so
            // a caller has to look at `shop` before it prints.
            sale.shopError = describeCurrentException();
        }
        return sale;
    });
}

QFuture<std::optional<Invoice>> DataService::loadInvoice(qint64 id)
{
    return _thread.submit([db = &_database, id]() -> std::optional<Invoice> {
        // No row with this id gives an empty optional, which is a normal result and not a failure.
        if (const std::optional<Row> row = ReportsRepository(*db).getInvoice(id)) {
            Invoice invoice = Invoice::fromMap(*row);
            // The payments are read by a query of their own, which is given the row's payment mode
            // and total, so it has to come after fromMap has filled these.
            invoice.payments = Payments::ofInvoice(db->connection(), id, invoice.paymentMode, invoice.total);
            return std::optional<Invoice>(invoice);
        }
        return std::optional<Invoice>();
    });
}

QFuture<InvoiceDetails> DataService::loadInvoiceDetails(const Invoice &invoice)
{
    return _thread.submit([db = &_database, invoice] {
        // The result begins as a copy of the caller's invoice, and that copy stands if it has no
        // id or its row is not found.
        InvoiceDetails details{invoice, {}, {}};
        // The stored row has what a list does not hold: the buyer as printed, the place of
        // supply, the IGST and the kind of bill. A credit note's row names only its invoice.
        if (invoice.id) {
            if (const std::optional<Row> row = ReportsRepository(*db).getInvoice(*invoice.id))
                details.invoice = Invoice::fromMap(*row);
        }
        // The given invoice may already hold lines; without this, the stored ones would be
        // appended behind them and each line would show twice.
        details.invoice.items.clear();
        for (const Row &line : ReportsRepository(*db).getInvoiceItems(invoice.id.value_or(0)))
            details.invoice.items.append(InvoiceItem::fromMap(line));
        // Runs after the stored row has replaced the caller's copy, so the mode and total passed
        // on are the stored ones when there is a row.
        details.invoice.payments = Payments::ofInvoice(db->connection(), invoice.id.value_or(0),
                                                       details.invoice.paymentMode, details.invoice.total);
        const auto &parts = details.invoice.payments;
        // The earlier balance is looked up just for a bill with a customer and at least one part
        // on credit. A bill of 500 paid as 300 cash and 200 credit qualifies; one paid wholly in
        // cash skips the query.
        if (details.invoice.customerId && std::any_of(parts.begin(), parts.end(), [](const Payment &part) {
                return part.mode == Payments::kCredit;
            }))
            details.invoice.balanceBefore = CustomerBook::balanceBeforeBill(
                db->connection(), *details.invoice.customerId, details.invoice.invoiceNumber);
        // Unlike in recordSale, a profile that cannot be read fails the whole load here, since
        // nothing catches the exception.
        details.shop = ShopDetailsHelper::getDetails(*db);
        details.creditNotes = CreditNotes::ofInvoice(db->connection(), invoice.id.value_or(0));
        return details;
    });
}

QFuture<std::vector<ReturnableLine>> DataService::loadReturnable(qint64 invoiceId)
{
    return _thread.submit(
        [db = &_database, invoiceId] { return CreditNotes::returnable(db->connection(), invoiceId); });
}

namespace {

// The invoice of the first row, with its lines and what has come back of each.
DataService::ReturnStart returnStart(DatabaseHelper &db, const std::vector<Row> &rows)
{
    // No rows means no invoice with that number or id: the empty start goes back as a normal
    // result, and callers tell it by `invoice` having no value.
    DataService::ReturnStart start;
    if (rows.empty())
        return start;
    // The id is dereferenced unchecked just below, so the rows must carry it; both callers select
    // every column for this reason.
    start.invoice = Invoice::fromMap(rows.front());
    // The lines are read once: the invoice's are the returnable lines as sold.
    start.lines = CreditNotes::returnable(db.connection(), *start.invoice->id);
    // Copies the lines in order, so entry n of the invoice's items is the item of entry n of
    // `lines`.
    for (const ReturnableLine &line : start.lines)
        start.invoice->items.append(line.item);
    return start;
}

} // namespace

QFuture<DataService::ReturnStart> DataService::findForReturn(const QString &invoiceNumber)
{
    // The number goes through InvoiceSeries::typedNumber first and is then matched for equality.
    // If rows 7 and 12 both hold it, the descending order with LIMIT 1 gives row 12.
    return _thread.submit([db = &_database, invoiceNumber] {
        return returnStart(
            *db,
            db->connection().query(
                QStringLiteral("SELECT * FROM invoices WHERE invoice_number = ? ORDER BY id DESC LIMIT 1"),
                {InvoiceSeries::typedNumber(invoiceNumber)}));
    });
}

QFuture<DataService::ReturnStart> DataService::loadForReturn(qint64 invoiceId)
{
    return _thread.submit([db = &_database, invoiceId] {
        return returnStart(*db,
                           db->connection().query(QStringLiteral("SELECT * FROM invoices WHERE id = ?"), {invoiceId}));
    });
}

QFuture<CreditNote> DataService::recordReturn(const ReturnRequest &request)
{
    return _thread.submit([db = &_database, request] { return ReturnsRepository(*db).record(request); });
}

QFuture<ReportsState> DataService::loadReports(const QDateTime &date)
{
    return _thread.submit([db = &_database, date] {
        ReportsRepository repository(*db);
        return ReportsState::load(repository, date);
    });
}

QFuture<ReportsState> DataService::loadDayFirst(const QDateTime &date)
{
    return _thread.submit([db = &_database, date] {
        ReportsRepository repository(*db);
        return ReportsState::loadDay(repository, date);
    });
}

QFuture<SharedList<Row>> DataService::loadLowStock()
{
    return _thread.submit([db = &_database] { return ReportsRepository(*db).getLowStockItems(); });
}

QFuture<GstExport> DataService::exportGstReturn(const GstPeriod &period, const QString &parent)
{
    // The GSTIN is checked before any of the period's figures are read, so a bad one fails the
    // future early with nothing written.
    return _thread.submit([db = &_database, period, parent] {
        const ShopDetails shop = ShopDetailsHelper::getDetails(*db);
        if (const QString why = Gstin::problem(shop.gstin); !why.isEmpty())
            throw AppError(why + QStringLiteral(" Set the shop's GSTIN in Settings, Edit Shop Profile."));
        const GstReturn gstr1 = GstReturn::read(*db, period, shop.gstin);
        // Products without an HSN code are an answer and not an exception: the export returns with
        // an empty folder and the list of them, before write() is reached. Callers tell the two
        // outcomes apart by the folder.
        if (!gstr1.withoutHsn.empty())
            return GstExport{QString(), period, gstr1.invoices, gstr1.withoutHsn};
        return GstExport{gstr1.write(parent), period, gstr1.invoices, {}};
    });
}

QFuture<void> DataService::whenIdle()
{
    return _thread.whenIdle();
}

QFuture<void> DataService::checkData()
{
    // The check gives way to every job that comes while it runs (a sale is never held up behind
    // it), and starts again behind them.
    auto promise = std::make_shared<QPromise<void>>();
    // The promise is shared because it must outlive this call and pass from one attempt to the
    // next, while a QPromise itself cannot be copied.
    promise->start();
    // Taken once, before the first attempt, so the caller holds the same future however many times
    // the check starts again.
    QFuture<void> checked = promise->future();
    struct Step
    {
        // Queues one attempt at the check. It is a named static function because the job has to
        // queue the next attempt by calling it again, which a lambda cannot easily do to itself.
        static void run(DatabaseThread &thread, DatabaseHelper &database, std::shared_ptr<QPromise<void>> promise)
        {
            QFuture<void> queued = thread.submit([&thread, &database, promise] {
                try {
                    // A false result means the check stopped short because jobs were waiting. If a
                    // sale arrives midway, hasWaitingJobs() turns true, a fresh attempt is queued
                    // behind the sale, and this job returns without finishing the promise, so the
                    // caller keeps waiting.
                    if (!database.checkFile([&thread] { return thread.hasWaitingJobs(); })) {
                        run(thread, database, promise);
                        return;
                    }
                } catch (...) {
                    // Storing the exception does not complete the future; control goes on to
                    // finish() below, which ends the check for both success and failure.
                    promise->setException(std::current_exception());
                }
                promise->finish();
            });
            // An attempt that ran very quickly may be finished here too. That does no harm: the
            // job catches its own exceptions, so the wait below returns quietly and the promise is
            // left alone.
            if (queued.isFinished()) {
                // Refused at once (the thread has stopped): said through the check's own future.
                try {
                    // Does not block, as the future is already finished; it is called to rethrow
                    // the refusal, which would otherwise never reach the caller because the job
                    // that completes the promise did not run.
                    queued.waitForFinished();
                } catch (...) {
                    promise->setException(std::current_exception());
                    promise->finish();
                }
            }
        }
    };
    Step::run(_thread, _database, promise);
    return checked;
}

namespace {

// Reads the whole till afresh. The methods that change the till call it after their write and
// inside the same job, so the answer includes that change.
TillState tillOf(DatabaseHelper &db, const QString &counter)
{
    TillState till;
    // A counter that has not opened a day yet leaves `day` empty, while the closed days of the
    // shop and its profile are still filled in.
    if (const std::optional<Day> day = DayBook::latest(db.connection(), counter))
        till.day = DayBook::figures(db.connection(), day->id);
    till.closedDays = DayBook::closedDays(db.connection());
    till.shop = ShopDetailsHelper::getDetails(db);
    return till;
}

} // namespace

QFuture<TillState> DataService::loadTill(const QString &counter)
{
    return _thread.submit([db = &_database, counter] { return tillOf(*db, counter); });
}

QFuture<std::optional<Day>> DataService::loadDay(const QString &counter)
{
    return _thread.submit([db = &_database, counter] { return DayBook::latest(db->connection(), counter); });
}

QFuture<TillState> DataService::openDay(const QString &counter, qint64 openingFloat)
{
    // The clock is read when the job runs, not when it was asked for, so a day's times follow the
    // order of the queue. If DayBook refuses, its exception skips tillOf and becomes the future's
    // failure.
    return _thread.submit([db = &_database, clock = &_clock, counter, openingFloat] {
        DayBook::open(db->connection(), counter, openingFloat, clock->now());
        return tillOf(*db, counter);
    });
}

QFuture<TillState> DataService::moveCash(const QString &counter, qint64 amount, const QString &reason)
{
    return _thread.submit([db = &_database, clock = &_clock, counter, amount, reason] {
        DayBook::move(db->connection(), counter, amount, reason, clock->now());
        return tillOf(*db, counter);
    });
}

QFuture<TillState> DataService::closeDay(const QString &counter, qint64 counted, const std::map<int, int> &count)
{
    return _thread.submit([db = &_database, clock = &_clock, counter, counted, count] {
        DayBook::close(db->connection(), counter, counted, count, clock->now());
        return tillOf(*db, counter);
    });
}

QFuture<DayFigures> DataService::loadDayFigures(qint64 dayId)
{
    return _thread.submit([db = &_database, dayId] { return DayBook::figures(db->connection(), dayId); });
}

QFuture<std::vector<CustomerAccount>> DataService::loadCustomers()
{
    return _thread.submit([db = &_database] { return CustomerBook::accounts(db->connection()); });
}

QFuture<std::optional<CustomerAccount>> DataService::findAccount(const QString &gstin, const QString &phone)
{
    return _thread.submit([db = &_database, gstin, phone]() -> std::optional<CustomerAccount> {
        // A GSTIN that is not blank decides alone: the phone is then passed as an empty string, so
        // a GSTIN that matches nobody does not fall back on whoever has that phone. With a GSTIN
        // of just spaces, the phone is used.
        const std::optional<Customer> found =
            Buyer::find(db->connection(), gstin, gstin.trimmed().isEmpty() ? phone : QString());
        if (!found)
            return std::nullopt;
        return CustomerBook::account(db->connection(), found->id);
    });
}

QFuture<CustomerAccount> DataService::saveCustomer(const CustomerEntry &entry)
{
    return _thread.submit([db = &_database, clock = &_clock, entry] {
        // save() gives back the customer's id for a new entry and a changed one alike, and the
        // account is read again by it so that the caller gets the stored details with the balance.
        const qint64 id = CustomerBook::save(db->connection(), entry, clock->now());
        if (std::optional<CustomerAccount> account = CustomerBook::account(db->connection(), id))
            return *account;
        throw AppError(QStringLiteral("The customer was saved but could not be read back."));
    });
}

QFuture<Receipt> DataService::receivePayment(qint64 customerId, const QString &mode, qint64 amount, const QString &note,
                                             const QString &counter)
{
    // The counter travels with the payment because the receipt is booked to that counter's day,
    // and the time is taken as the job runs.
    return _thread.submit([db = &_database, clock = &_clock, customerId, mode, amount, note, counter] {
        return CustomerBook::receive(db->connection(), customerId, mode, amount, note, counter, clock->now());
    });
}

QFuture<Statement> DataService::loadStatement(qint64 customerId, const QDate &from, const QDate &to)
{
    return _thread.submit([db = &_database, customerId, from, to] {
        return CustomerBook::statement(db->connection(), customerId, from, to);
    });
}

QFuture<std::vector<CustomerAccount>> DataService::loadDues()
{
    return _thread.submit([db = &_database] { return CustomerBook::dues(db->connection()); });
}

// Builds the service from the container's own thread, database and clock. The clock pointer is
// dereferenced here, so the platform must have one set before the provider is first read.
const Provider<DataService> dataServiceProvider{"dataServiceProvider",
                                                [](ProviderContainer &container) {
                                                    return std::make_unique<DataService>(container.databaseThread(),
                                                                                         container.database(),
                                                                                         *container.platform().clock);
                                                },
                                                false};
