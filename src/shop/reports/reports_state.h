#pragma once

#include "core/database/row.h"
#include "core/utils/shared_list.h"
#include "shop/billing/invoice_list.h"

#include <QDateTime>

#include <memory>
#include <optional>

// Sales by payment mode and the GST collected, over some period.
class ReportsRepository;

// total is what was sold; returns what credit notes gave back in the period (whenever the goods
// were sold), and net() the difference. The modes and the tax are net of the returns: cash +
// upi + card + online is net(), a bill paid in parts counted part by part.
struct SalesFigures
{
    double total = 0, cash = 0, upi = 0, card = 0, online = 0;
    double cgst = 0, sgst = 0, igst = 0;
    qint64 count = 0;
    double returns = 0;
    qint64 returnCount = 0;
    double credit = 0; // sold on credit to customers in the book: owed, not taken

    double net() const;

    // The selected day's sums and its month's GST, from the report queries' rows.
    static SalesFigures ofDay(const Row &dailyStats, const Row &monthlyGst);
    // Every invoice of the list, less every credit note's sums (ReportsRepository::getAllReturns),
    // the bills paid in parts counted by the parts' sums (ReportsRepository::getAllSplits).
    static SalesFigures ofAll(const InvoiceList &list, const Row &allReturns = {}, const Row &allSplits = {});

    bool operator==(const SalesFigures &other) const = default;
};

// The figures the dashboard, the reports page and the invoice history share. Immutable:
// copyWith shares the lists and maps, it never copies them.
struct ReportsState
{
    Row dailyStats;
    InvoiceList::Ptr recentInvoices = std::make_shared<const InvoiceList>();
    SharedList<Row> lowStockItems;
    Row monthlyGst;
    Row allReturns; // every credit note's sums: see ReportsRepository::getAllReturns
    Row allSplits; // the parts of every bill paid in parts: see ReportsRepository::getAllSplits
    // Every credit note as a history row, and "Returned: 1 of 3" by invoice id: see
    // ReportsRepository::getCreditNoteRows and getReturnedLines.
    InvoiceList::Ptr creditNotes = std::make_shared<const InvoiceList>();
    std::shared_ptr<const QHash<qint64, QString>> returnedLines = std::make_shared<const QHash<qint64, QString>>();
    bool isLoading = true;
    // While loading: the selected day's figures, its invoices (as recentInvoices) and low
    // stock are in, read first through the index; the whole list is still on its way.
    bool dayFirst = false;
    QDateTime selectedDate;
    // Why the last load failed (the data cannot be read); empty when it did not.
    QString error;

    // Worked out with the rows (see withFigures), so pages only show them.
    SalesFigures day;
    SalesFigures allTime;
    // Positions in recentInvoices of the selected day's invoices, newest first.
    SharedList<qsizetype> dayRows;

    // This state with the figures above worked out from its rows and date.
    ReportsState withFigures() const;
    // This state with a sale just recorded (newer than every invoice held): it joins the
    // list and counts in the figures it belongs to, as a refresh would count it, without
    // going through the list again.
    ReportsState withSale(const Invoice &invoice) const;
    // The four queries for the date, one after another, and the figures: the whole of a
    // refresh's database work. Runs on the database thread.
    static ReportsState load(ReportsRepository &repository, const QDateTime &date);
    // The day's part of load, in a few milliseconds however long the history: still loading,
    // with dayFirst set and the same day figures, rows and low stock that load gives.
    static ReportsState loadDay(ReportsRepository &repository, const QDateTime &date);

    ReportsState copyWith(std::optional<bool> loading = std::nullopt,
                          std::optional<QDateTime> date = std::nullopt) const
    {
        ReportsState next = *this;
        if (loading)
            next.isLoading = *loading;
        if (date)
            next.selectedDate = *date;
        return next;
    }
};
