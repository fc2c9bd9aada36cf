#pragma once

#include "shop/customers/customer_book.h"
#include "shop/till/day_book.h"

#include "core/providers/provider.h"
#include "core/utils/shared_list.h"
#include "core/utils/shop_details.h"
#include "services/gst_return.h"
#include "shop/billing/buyer.h"
#include "shop/billing/invoice_model.h"
#include "shop/billing/returns_repository.h"
#include "shop/products/catalogue_store.h"
#include "shop/products/product_model.h"
#include "shop/reports/reports_source.h"

#include <QDateTime>
#include <QFuture>

#include <optional>
#include <vector>

class Clock;
class DatabaseHelper;
class DatabaseThread;

// A GSTR-1 written out, or refused for products sold without an HSN code.
struct GstExport
{
    QString folder; // where its files are; empty when nothing was written
    GstPeriod period;
    qint64 invoices = 0;
    std::vector<GstReturn::Uncoded> withoutHsn; // what to give a code before it can be written
};

// A sale safely in the database, with what its document needs.
struct RecordedSale
{
    Invoice invoice; // with its new id
    std::optional<ShopDetails> shop; // none when the profile could not be read
    QString shopError; // why not
};

// One stored invoice with its lines, and the shop profile to print it with.
struct InvoiceDetails
{
    Invoice invoice;
    ShopDetails shop;
    std::vector<CreditNote> creditNotes; // against the invoice, oldest first
};

// A counter's till as the day's close shows it.
struct TillState
{
    std::optional<DayFigures> day; // this counter's open day, else its last closed one; none yet
    std::vector<Day> closedDays; // every counter's closed days, latest first: the Z reports kept
    ShopDetails shop; // to print the reports with
};

// The program's database work as typed operations. Each runs as one job on the database
// thread, in the order asked for, and its result (or failure) comes back as a future: take
// it to the UI thread with deliver(). Nothing else reaches the database thread, and nothing
// here waits on it. Holds no data, so any number of copies behave alike.
class DataService final : public CatalogueStore, public ReportsSource
{
public:
    DataService(DatabaseThread &thread, DatabaseHelper &database, const Clock &clock);

    QFuture<SharedList<Product>> loadProducts() override;
    QFuture<qint64> addProduct(const Product &product) override;
    QFuture<qint64> updateProduct(const Product &product) override;
    QFuture<qint64> editProduct(const Product &shown, const Product &edited) override;
    QFuture<qint64> deleteProduct(qint64 id) override;

    QFuture<ShopDetails> loadShopDetails();
    // The customer book's buyer with this GSTIN, else with this phone; none when neither is there.
    QFuture<std::optional<Customer>> findCustomer(const QString &gstin, const QString &phone);
    // Whether the shop has recorded any invoice yet.
    QFuture<bool> hasInvoices();
    QFuture<void> saveShopDetails(const ShopDetails &details);
    // Every counter's bills rounded to the rupee, or not.
    QFuture<void> saveRoundToRupee(bool on);

    // Records the sale (invoice, lines and stock in one transaction) and reads the shop
    // profile for its document, in one job.
    QFuture<RecordedSale> recordSale(const Invoice &invoice);
    // One recorded invoice without its lines (a sale heard from another counter), or none.
    QFuture<std::optional<Invoice>> loadInvoice(qint64 id);
    // The invoice's lines, each with its product as sold, added to the given invoice, then the
    // shop profile. A line whose amounts cannot be read fails it with RowError.
    QFuture<InvoiceDetails> loadInvoiceDetails(const Invoice &invoice);
    // The invoice's lines with what has come back of each, for a return.
    QFuture<std::vector<ReturnableLine>> loadReturnable(qint64 invoiceId);
    // The invoice with the number (the newest, should an older file hold it twice) and its
    // lines for a return; no invoice when none has it.
    struct ReturnStart
    {
        std::optional<Invoice> invoice;
        std::vector<ReturnableLine> lines;
    };
    QFuture<ReturnStart> findForReturn(const QString &invoiceNumber);
    // The same for the invoice with the id.
    QFuture<ReturnStart> loadForReturn(qint64 invoiceId);
    // Records the return as a credit note with the stock put back; fails, recording nothing,
    // with the reason.
    QFuture<CreditNote> recordReturn(const ReturnRequest &request);

    QFuture<ReportsState> loadReports(const QDateTime &date) override;
    QFuture<ReportsState> loadDayFirst(const QDateTime &date) override;
    QFuture<SharedList<Row>> loadLowStock() override;

    // The shop's GSTR-1 for the period, written into its own folder inside parent. Fails with
    // AppError saying why (a GSTIN that is not valid, a folder that cannot be written).
    QFuture<GstExport> exportGstReturn(const GstPeriod &period, const QString &parent);

    // The counter's till; and the day opened with its float, cash put in (above zero) or taken
    // out, the day closed with the cash counted (by denomination, or one total when the count is
    // empty), each answering with the till as it then stands or failing with AppError saying why.
    QFuture<TillState> loadTill(const QString &counter);
    // The counter's open day, else its last closed one; none before its first.
    QFuture<std::optional<Day>> loadDay(const QString &counter);
    QFuture<TillState> openDay(const QString &counter, qint64 openingFloat);
    QFuture<TillState> moveCash(const QString &counter, qint64 amount, const QString &reason);
    QFuture<TillState> closeDay(const QString &counter, qint64 counted, const std::map<int, int> &count);
    // A kept day's figures, to print its Z report again.
    QFuture<DayFigures> loadDayFigures(qint64 dayId);

    // The customer book with each customer's balance; a customer added or changed, answered with
    // their account; a payment received from one, numbered as a receipt in the counter's day;
    // a customer's statement for a period; every customer who owes, the longest owing first.
    // Each fails with AppError saying why, recording nothing.
    QFuture<std::vector<CustomerAccount>> loadCustomers();
    // The account of the book's customer with this GSTIN, else with this phone; none when
    // neither is there.
    QFuture<std::optional<CustomerAccount>> findAccount(const QString &gstin, const QString &phone);
    QFuture<CustomerAccount> saveCustomer(const CustomerEntry &entry);
    QFuture<Receipt> receivePayment(qint64 customerId, const QString &mode, qint64 amount, const QString &note,
                                    const QString &counter);
    QFuture<Statement> loadStatement(qint64 customerId, const QDate &from, const QDate &to);
    QFuture<std::vector<CustomerAccount>> loadDues();

    // Ends once every job asked for before it has run.
    QFuture<void> whenIdle();
    // The data file's check (PRAGMA quick_check): fails with DamagedDataError when it is damaged,
    // after which nothing is read from it or written to it until it is restored.
    QFuture<void> checkData();

private:
    DatabaseThread &_thread;
    DatabaseHelper &_database;
    const Clock &_clock;
};

extern const Provider<DataService> dataServiceProvider;
