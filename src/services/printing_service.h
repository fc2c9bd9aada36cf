#pragma once

#include "core/pdf/page_format.h"
#include "core/platform/print_facility.h"
#include "core/providers/provider.h"
#include "core/utils/shop_details.h"
#include "services/shelf_labels.h"
#include "shop/billing/credit_note.h"
#include "shop/billing/invoice_model.h"
#include "shop/customers/customer_book.h"
#include "shop/till/day_book.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

// Prints invoices: the A4 invoice of a checkout and the reprint layouts of a stored one.
// Documents are laid out on the thread pool, never on the UI or database thread; the print
// dialog opens on the UI thread. Holds no state, so any number of copies behave alike.
class PrintingService
{
public:
    // The window the print dialog opens over, asked for when the dialog opens (it may be gone).
    using WindowProvider = std::function<QWidget *()>;

    PrintingService(PrintFacility &facility, QString fontsDir, WindowProvider dialogParent = {});

    // Lays out the checkout invoice and hands it to the print dialog. Ends when the dialog
    // has closed, printed or cancelled; any failure ends it with the error. Call it on the UI thread.
    QFuture<PrintOutcome> printInvoice(const Invoice &invoice, const ShopDetails &shop);

    // Lays out a stored invoice in the chosen layout ("Thermal", "Thermal58", "A4", "A5")
    // and hands it to the print dialog with that paper. A document that cannot be laid out
    // (a stored amount missing) prints nothing; any failure is logged and ends the future
    // with the error.
    QFuture<PrintOutcome> reprint(const QString &layoutKey, const Invoice &invoice, const ShopDetails &shop,
                                  const QDateTime &now);

    // A credit note in the chosen layout, as reprint lays out an invoice, or "Checkout" for the
    // checkout's A4 (as a return is recorded): "Credit_Note_CN-26-27-000001".
    QFuture<PrintOutcome> printCreditNote(const QString &layoutKey, const CreditNote &note, const Invoice &invoice,
                                          const ShopDetails &shop);

    // A day's X or Z report in the chosen layout, as reprint lays out an invoice.
    QFuture<PrintOutcome> printDayReport(const QString &layoutKey, const DayFigures &figures, const ShopDetails &shop,
                                         const QDateTime &now);

    // A customer's receipt for a payment, or their statement, in the chosen layout.
    QFuture<PrintOutcome> printReceipt(const QString &layoutKey, const Receipt &receipt, const ShopDetails &shop);
    QFuture<PrintOutcome> printStatement(const QString &layoutKey, const Statement &statement, const ShopDetails &shop);

    // Lays out shelf labels for the products that have a barcode and hands them to the print
    // dialog with the sheet's paper.
    QFuture<PrintOutcome> printLabels(const std::vector<Product> &products, ShelfLabels::Sheet sheet);
    // A weighed bag's label, its code in the first of the layouts.
    QFuture<PrintOutcome> printBagLabel(const ShelfLabels::Bag &bag, const std::vector<ScaleBarcode::Layout> &layouts,
                                        ShelfLabels::Sheet sheet);

private:
    QFuture<PrintOutcome> print(QFuture<QByteArray> document, const QString &jobName,
                                const std::optional<PageFormat> &format);

    PrintFacility *_facility;
    QString _fontsDir;
    WindowProvider _dialogParent;
};

extern const Provider<PrintingService> printingServiceProvider;
