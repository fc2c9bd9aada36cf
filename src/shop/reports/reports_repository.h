#pragma once

#include "core/database/row.h"
#include "core/utils/shared_list.h"
#include "shop/billing/invoice_list.h"

#include <QDateTime>
#include <QHash>

#include <optional>
#include <vector>

class DatabaseHelper;

// The report queries. Synchronous: runs only on the database thread. Rows keep SQLite's
// value kinds (an empty day's sums are NULL, a sum of literal zeros the integer 0).
class ReportsRepository
{
public:
    explicit ReportsRepository(DatabaseHelper &database);

    // count, total_sales, cash_sales, upi_sales, card_sales, online_sales (any other mode) of
    // the date's local day, a bill paid in parts counted part by part in their modes, and the
    // credit notes issued on it: returns_count, returns (refunded), returns_cash, returns_upi,
    // returns_card, returns_online, returns_cgst, returns_sgst, returns_igst.
    Row getDailyStats(const QDateTime &date);
    // cgst, sgst and igst (decimals, 0.0 for none) of the date's calendar month, net of the
    // credit notes issued in it.
    Row getMonthlyGST(const QDateTime &date);
    // The returns_ sums of getDailyStats over every credit note ever issued.
    Row getAllReturns();
    // The parts of every bill paid in several modes, by mode: split_cash, split_upi, split_card.
    Row getAllSplits();
    // Every credit note as a row of the invoice history, newest first: the id is the invoice's
    // it is against, the number the note's, the customer the invoice's, the amounts the note's
    // with their sign turned (money going out), the payment mode the refund's.
    InvoiceList::Ptr getCreditNoteRows();
    // "Returned: 1 of 3" for each invoice some goods have come back against, by invoice id.
    QHash<qint64, QString> getReturnedLines();
    // Products with fewer than 5 in stock, the lowest first.
    SharedList<Row> getLowStockItems();
    // Every invoice ever recorded, newest first.
    InvoiceList::Ptr getRecentInvoices();
    // The invoices of the date's local day, newest first, through the created_at index.
    InvoiceList::Ptr getInvoicesOfDay(const QDateTime &date);
    // One invoice's own row (no lines), or none when there is no such invoice.
    std::optional<Row> getInvoice(qint64 invoiceId);
    // The invoice's lines in the order they were sold, each with its product as sold.
    std::vector<Row> getInvoiceItems(qint64 invoiceId);

private:
    DatabaseHelper &_database;
};
