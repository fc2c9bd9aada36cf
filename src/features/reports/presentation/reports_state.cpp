/*
 * Turns the repository's query results into a reports state with its derived figures. load runs
 * the four queries one after another on the calling thread, then hands the result to withFigures.
 * That computes the day's figures, the totals over the whole invoice list and the selected day's
 * rows, as a snapshot of the results and date at the time of the call.
 */
#include "features/reports/presentation/reports_state.h"

#include "features/reports/data/reports_repository.h"

SalesFigures SalesFigures::ofDay(const Row &dailyStats, const Row &monthlyGst)
{
    SalesFigures f;
    f.total = dailyStats.realOr(QStringLiteral("total_sales"), 0);
    f.count = qint64(dailyStats.realOr(QStringLiteral("count"), 0));
    f.cash = dailyStats.realOr(QStringLiteral("cash_sales"), 0);
    f.upi = dailyStats.realOr(QStringLiteral("upi_sales"), 0);
    f.online = dailyStats.realOr(QStringLiteral("online_sales"), 0);
    // The tax comes from the monthly row, so it does not cover the same span as the sales figures
    // above.
    f.cgst = monthlyGst.realOr(QStringLiteral("cgst"), 0);
    f.sgst = monthlyGst.realOr(QStringLiteral("sgst"), 0);
    return f;
}

SalesFigures SalesFigures::ofAll(const InvoiceList &list)
{
    SalesFigures f;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const double total = list.total(i);
        // Added before the mode is looked at: a Cash sale of 100 and a "Card" sale of 50 give
        // total 150, cash 100 and count 2.
        f.total += total;
        const QString &mode = list.paymentMode(i);
        // Over all time only "Online" counts as online; another mode counts on no card.
        if (mode == QStringLiteral("Cash"))
            f.cash += total;
        else if (mode == QStringLiteral("UPI"))
            f.upi += total;
        else if (mode == QStringLiteral("Online"))
            f.online += total;
        f.cgst += list.cgst(i);
        f.sgst += list.sgst(i);
    }
    f.count = list.size();
    return f;
}

ReportsState ReportsState::load(ReportsRepository &repository, const QDateTime &date)
{
    ReportsState next;
    next.dailyStats = repository.getDailyStats(date);
    next.recentInvoices = repository.getRecentInvoices();
    next.lowStockItems = repository.getLowStockItems();
    next.monthlyGst = repository.getMonthlyGST(date);
    next.isLoading = false;
    next.selectedDate = date;
    return next.withFigures();
}

ReportsState ReportsState::withFigures() const
{
    ReportsState next = *this;
    next.day = SalesFigures::ofDay(dailyStats, monthlyGst);
    next.allTime = SalesFigures::ofAll(*recentInvoices);
    // Rows are matched on the leading date text, so 2025-12-14 finds "2025-12-14T09:30:00".
    const QByteArray prefix = selectedDate.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    std::vector<qsizetype> rows;
    for (qsizetype i = 0; i < recentInvoices->size(); ++i) {
        if (recentInvoices->createdAtText(i).startsWith(prefix))
            rows.push_back(i);
    }
    // These are indexes into this recentInvoices list, in its order, and mean nothing for another
    // list.
    next.dayRows = SharedList<qsizetype>(std::move(rows));
    return next;
}
