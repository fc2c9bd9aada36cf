/*
 * Sends invoices, credit notes, reports, receipts, statements and labels through one path: a pool
 * task builds the PDF bytes from copies of the data, and print() hands them to the platform's
 * print facility under a job name. Except for the checkout invoice, a page format goes with the
 * bytes, chosen by the same layout key or sheet, so the two have to be changed together. Callers
 * get a future of the outcome, and errors in laying out or printing travel through it.
 */
#include "services/printing_service.h"

#include "core/async/deliver.h"
#include "core/async/run_in_pool.h"
#include "core/errors/app_error.h"
#include "core/platform/app_paths.h"
#include "core/platform/platform.h"
#include "core/platform/print_facility.h"
#include "core/providers/provider_container.h"
#include "services/day_report.h"
#include "services/invoice_document.h"
#include "services/ledger_papers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QRegularExpression>

// Only the facility's address is kept, and a print still under way holds a copy of it, so the
// facility must outlive both this service and its running jobs.
PrintingService::PrintingService(PrintFacility &facility, QString fontsDir, WindowProvider dialogParent)
    : _facility(&facility)
    , _fontsDir(std::move(fontsDir))
    , _dialogParent(std::move(dialogParent))
{
}

namespace {

// "Invoice_QM-26-27-000001": the job's name is also the file's, so the number's slashes are
// dashes in it.
QString jobNameOf(const QString &kind, const QString &number)
{
    // QString(number) makes a copy because replace() changes the string in place and number is
    // const.
    return kind + QLatin1Char('_')
        + QString(number).replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
}

QString jobNameOf(const Invoice &invoice)
{
    return jobNameOf(QStringLiteral("Invoice"), invoice.invoiceNumber);
}

} // namespace

QFuture<PrintOutcome> PrintingService::print(QFuture<QByteArray> document, const QString &jobName,
                                             const std::optional<PageFormat> &format)
{
    // The lambda copies what it needs and leaves the service itself out, so a pending print does
    // not depend on it. The parent window is asked for once the bytes are ready, not when the
    // print was requested. layoutPdf returns a future of its own, and unwrap() flattens the nested
    // pair.
    return deliver(document, QCoreApplication::instance(),
                   [facility = _facility, jobName, format, parent = _dialogParent](const QByteArray &bytes) {
                       // Whatever paper the dialog asks for, the document stays as laid out.
                       return facility->layoutPdf(parent ? parent() : nullptr, jobName, format,
                                                  [bytes](const PageFormat &) { return bytes; });
                   })
        .unwrap();
}

QFuture<PrintOutcome> PrintingService::printInvoice(const Invoice &invoice, const ShopDetails &shop)
{
    // The fonts directory is copied into the lambda so the pool task reads no member of the
    // service. No page format is passed for the checkout invoice.
    return print(
        runInPool([invoice, shop, fonts = _fontsDir] { return InvoiceDocument::checkout(invoice, shop, fonts); }),
        jobNameOf(invoice), std::nullopt);
}

QFuture<PrintOutcome> PrintingService::reprint(const QString &layoutKey, const Invoice &invoice,
                                               const ShopDetails &shop, const QDateTime &now)
{
    const QString jobName = jobNameOf(invoice);
    return print(runInPool([=] { return InvoiceDocument::reprint(layoutKey, invoice, shop, now); }), jobName,
                 InvoiceDocument::pageFormat(layoutKey))
        .onFailed([jobName]() -> PrintOutcome {
            // Reached when either the layout or the print fails. describeCurrentException() reads
            // the exception being handled, so it belongs inside this handler, and the rethrow
            // keeps the future failed instead of turning the error into an outcome.
            qWarning().noquote() << QStringLiteral("Print Error: ") + jobName + QStringLiteral(": ")
                    + describeCurrentException();
            throw; // and the caller tells the user
        });
}

QFuture<PrintOutcome> PrintingService::printCreditNote(const QString &layoutKey, const CreditNote &note,
                                                       const Invoice &invoice, const ShopDetails &shop)
{
    const QString jobName = jobNameOf(QStringLiteral("Credit_Note"), note.noteNumber);
    return print(runInPool([=, fonts = _fontsDir] {
                     return InvoiceDocument::creditNote(layoutKey, note, invoice, shop, fonts);
                 }),
                 jobName, InvoiceDocument::pageFormat(layoutKey))
        .onFailed([jobName]() -> PrintOutcome {
            qWarning().noquote() << QStringLiteral("Print Error: ") + jobName + QStringLiteral(": ")
                    + describeCurrentException();
            throw; // and the caller tells the user
        });
}

QFuture<PrintOutcome> PrintingService::printDayReport(const QString &layoutKey, const DayFigures &figures,
                                                      const ShopDetails &shop, const QDateTime &now)
{
    // The counter's name as the shop typed it may hold anything a file name cannot.
    const QString counter =
        QString(figures.day.counter).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("-"));
    // For a counter named "Till 1" opened on 18 Dec 2026 the name ends in "Till-1-2026-12-18". The
    // date is the opening's, so a day that runs past midnight keeps it.
    const QString jobName =
        jobNameOf(DayReport::title(figures).replace(QLatin1Char(' '), QLatin1Char('_')),
                  counter + QLatin1Char('-') + figures.day.openedAt.toString(QStringLiteral("yyyy-MM-dd")));
    return print(runInPool([=] { return DayReport::document(layoutKey, figures, shop, now); }), jobName,
                 InvoiceDocument::pageFormat(layoutKey))
        .onFailed([jobName]() -> PrintOutcome {
            qWarning().noquote() << QStringLiteral("Print Error: ") + jobName + QStringLiteral(": ")
                    + describeCurrentException();
            throw;
        });
}

QFuture<PrintOutcome> PrintingService::printReceipt(const QString &layoutKey, const Receipt &receipt,
                                                    const ShopDetails &shop)
{
    return print(runInPool([=] { return LedgerPapers::receipt(layoutKey, receipt, shop); }),
                 jobNameOf(QStringLiteral("Receipt"), receipt.number), InvoiceDocument::pageFormat(layoutKey));
}

QFuture<PrintOutcome> PrintingService::printStatement(const QString &layoutKey, const Statement &statement,
                                                      const ShopDetails &shop)
{
    // Digits only: "098-765" becomes "098765", and a space or plus sign does not reach the job
    // name.
    const QString who =
        QString(statement.account.customer.phone).replace(QRegularExpression(QStringLiteral("[^0-9]")), QString());
    return print(runInPool([=] { return LedgerPapers::statement(layoutKey, statement, shop); }),
                 jobNameOf(QStringLiteral("Statement"),
                           who + QLatin1Char('-') + statement.to.toString(QStringLiteral("yyyy-MM-dd"))),
                 InvoiceDocument::pageFormat(layoutKey));
}

QFuture<PrintOutcome> PrintingService::printLabels(const std::vector<Product> &products, ShelfLabels::Sheet sheet)
{
    // One sheet value picks both the labels' layout and the page format, and the two must stay
    // paired.
    return print(runInPool([=] { return ShelfLabels::document(products, sheet); }), QStringLiteral("Shelf_labels"),
                 ShelfLabels::format(sheet));
}

QFuture<PrintOutcome> PrintingService::printBagLabel(const ShelfLabels::Bag &bag,
                                                     const std::vector<ScaleBarcode::Layout> &layouts,
                                                     ShelfLabels::Sheet sheet)
{
    return print(runInPool([=] { return ShelfLabels::bagDocument(bag, layouts, sheet); }), QStringLiteral("Bag_label"),
                 ShelfLabels::format(sheet));
}

const Provider<PrintingService> printingServiceProvider{
    "printingServiceProvider",
    [](ProviderContainer &container) {
        // The facility is dereferenced on creation, so the platform must have one by then. The
        // window is looked up through the container at each print, so the container has to outlive
        // the service and its pending prints.
        return std::make_unique<PrintingService>(
            *container.platform().printFacility,
            QDir(container.platform().paths->assetsDir()).filePath(QStringLiteral("fonts")),
            [&container] { return container.window(); });
    },
    false};
