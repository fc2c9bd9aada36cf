#include "shop/reports/reports_state.h"

#include "core/utils/number_format.h"
#include "shop/reports/reports_repository.h"

#include <numeric>

namespace {

// a - b to the paisa: the stored figures are whole paise, their sums carry a double's dust.
double less(double a, double b)
{
    return double(NumberFormat::toPaisa(a) - NumberFormat::toPaisa(b)) / 100;
}

// The figures less the credit notes' sums.
void takeReturns(SalesFigures &f, const Row &returns)
{
    const auto sum = [&returns](const char *key) { return returns.realOr(QString::fromLatin1(key), 0); };
    f.returns = sum("returns");
    f.returnCount = qint64(sum("returns_count"));
    f.cash = less(f.cash, sum("returns_cash"));
    f.upi = less(f.upi, sum("returns_upi"));
    f.card = less(f.card, sum("returns_card"));
    f.online = less(f.online, sum("returns_online"));
    f.credit = less(f.credit, sum("returns_credit"));
}

} // namespace

double SalesFigures::net() const
{
    return less(total, returns);
}

SalesFigures SalesFigures::ofDay(const Row &dailyStats, const Row &monthlyGst)
{
    SalesFigures f;
    f.total = dailyStats.realOr(QStringLiteral("total_sales"), 0);
    f.count = qint64(dailyStats.realOr(QStringLiteral("count"), 0));
    f.cash = dailyStats.realOr(QStringLiteral("cash_sales"), 0);
    f.upi = dailyStats.realOr(QStringLiteral("upi_sales"), 0);
    f.card = dailyStats.realOr(QStringLiteral("card_sales"), 0);
    f.online = dailyStats.realOr(QStringLiteral("online_sales"), 0);
    f.credit = dailyStats.realOr(QStringLiteral("credit_sales"), 0);
    takeReturns(f, dailyStats);
    // Net of the month's credit notes already.
    f.cgst = monthlyGst.realOr(QStringLiteral("cgst"), 0);
    f.sgst = monthlyGst.realOr(QStringLiteral("sgst"), 0);
    f.igst = monthlyGst.realOr(QStringLiteral("igst"), 0);
    return f;
}

SalesFigures SalesFigures::ofAll(const InvoiceList &list, const Row &allReturns, const Row &allSplits)
{
    SalesFigures f;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const double total = list.total(i);
        f.total += total;
        const QString &mode = list.paymentMode(i);
        // Over all time only "Online" counts as online; another mode counts on no card.
        if (mode == QStringLiteral("Cash"))
            f.cash += total;
        else if (mode == QStringLiteral("UPI"))
            f.upi += total;
        else if (mode == QStringLiteral("Card"))
            f.card += total;
        else if (mode == QStringLiteral("Online"))
            f.online += total;
        else if (mode == QStringLiteral("Credit"))
            f.credit += total;
        f.cgst += list.cgst(i);
        f.sgst += list.sgst(i);
        f.igst += list.igst(i);
    }
    f.count = list.size();
    const auto split = [&allSplits](const char *key) { return allSplits.realOr(QString::fromLatin1(key), 0); };
    f.cash += split("split_cash");
    f.upi += split("split_upi");
    f.card += split("split_card");
    f.credit += split("split_credit");
    takeReturns(f, allReturns);
    const auto returned = [&allReturns](const char *key) { return allReturns.realOr(QString::fromLatin1(key), 0); };
    f.cgst = less(f.cgst, returned("returns_cgst"));
    f.sgst = less(f.sgst, returned("returns_sgst"));
    f.igst = less(f.igst, returned("returns_igst"));
    return f;
}

ReportsState ReportsState::load(ReportsRepository &repository, const QDateTime &date)
{
    ReportsState next;
    next.dailyStats = repository.getDailyStats(date);
    next.recentInvoices = repository.getRecentInvoices();
    next.lowStockItems = repository.getLowStockItems();
    next.monthlyGst = repository.getMonthlyGST(date);
    next.allReturns = repository.getAllReturns();
    next.allSplits = repository.getAllSplits();
    next.creditNotes = repository.getCreditNoteRows();
    next.returnedLines = std::make_shared<const QHash<qint64, QString>>(repository.getReturnedLines());
    next.isLoading = false;
    next.selectedDate = date;
    return next.withFigures();
}

ReportsState ReportsState::loadDay(ReportsRepository &repository, const QDateTime &date)
{
    ReportsState next;
    next.dailyStats = repository.getDailyStats(date);
    next.recentInvoices = repository.getInvoicesOfDay(date);
    next.lowStockItems = repository.getLowStockItems();
    next.monthlyGst = repository.getMonthlyGST(date);
    next.selectedDate = date;
    next.day = SalesFigures::ofDay(next.dailyStats, next.monthlyGst);
    std::vector<qsizetype> rows(size_t(next.recentInvoices->size()));
    std::iota(rows.begin(), rows.end(), qsizetype(0));
    next.dayRows = SharedList<qsizetype>(std::move(rows));
    next.isLoading = true;
    next.dayFirst = true;
    return next;
}

ReportsState ReportsState::withFigures() const
{
    ReportsState next = *this;
    next.day = SalesFigures::ofDay(dailyStats, monthlyGst);
    next.allTime = SalesFigures::ofAll(*recentInvoices, allReturns, allSplits);
    const QByteArray prefix = selectedDate.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    std::vector<qsizetype> rows;
    for (qsizetype i = 0; i < recentInvoices->size(); ++i) {
        if (recentInvoices->createdAtText(i).startsWith(prefix))
            rows.push_back(i);
    }
    next.dayRows = SharedList<qsizetype>(std::move(rows));
    return next;
}

ReportsState ReportsState::withSale(const Invoice &invoice) const
{
    ReportsState next = *this;
    next.recentInvoices = InvoiceList::withNewest(recentInvoices, invoice);
    // What the sale adds to each mode: its parts when it was paid in several, else its total.
    const QList<Payment> parts = invoice.paymentMode == Payments::kSplit
        ? invoice.payments
        : QList<Payment>{Payment{invoice.paymentMode, NumberFormat::toPaisa(invoice.total), std::nullopt}};
    const auto mode = [](const QString &name, bool onDay) -> const char * {
        if (name == Payments::kCash)
            return "cash";
        if (name == Payments::kUpi)
            return "upi";
        if (name == Payments::kCard)
            return "card";
        if (name == Payments::kCredit)
            return "credit";
        // Over all time only "Online" counts as online; on the day every other mode does.
        return onDay || name == QStringLiteral("Online") ? "online" : nullptr;
    };
    const auto figure = [](SalesFigures &f, const char *key) -> double * {
        const QLatin1String name(key);
        return name == QLatin1String("cash")  ? &f.cash
            : name == QLatin1String("upi")    ? &f.upi
            : name == QLatin1String("card")   ? &f.card
            : name == QLatin1String("credit") ? &f.credit
                                              : &f.online;
    };

    next.allTime.total += invoice.total;
    next.allTime.count += 1;
    next.allTime.cgst += invoice.cgst;
    next.allTime.sgst += invoice.sgst;
    next.allTime.igst += invoice.igst;
    for (const Payment &part : parts) {
        if (const char *key = mode(part.mode, false))
            *figure(next.allTime, key) += double(part.amount) / 100;
    }
    if (invoice.paymentMode == Payments::kSplit) {
        for (const Payment &part : parts) {
            if (const char *key = mode(part.mode, false); key && QLatin1String(key) != QLatin1String("online")) {
                const QString name = QStringLiteral("split_") + QLatin1String(key);
                next.allSplits.set(name, next.allSplits.realOr(name, 0) + double(part.amount) / 100);
            }
        }
    }

    // The rows held move down by one.
    const QString created = invoice.createdAtText();
    const bool onDay = created.startsWith(selectedDate.toString(QStringLiteral("yyyy-MM-dd")));
    std::vector<qsizetype> rows;
    rows.reserve(size_t(dayRows.size()) + 1);
    if (onDay)
        rows.push_back(0);
    for (qsizetype row : dayRows)
        rows.push_back(row + 1);
    next.dayRows = SharedList<qsizetype>(std::move(rows));

    if (onDay) {
        next.day.total += invoice.total;
        next.day.count += 1;
        const auto add = [&](const QString &name, double amount) {
            next.dailyStats.set(name, next.dailyStats.realOr(name, 0) + amount);
        };
        add(QStringLiteral("total_sales"), invoice.total);
        for (const Payment &part : parts) {
            const char *key = mode(part.mode, true);
            *figure(next.day, key) += double(part.amount) / 100;
            add(QLatin1String(key) + QStringLiteral("_sales"), double(part.amount) / 100);
        }
        next.dailyStats.set(QStringLiteral("count"), next.day.count);
    }
    if (created.startsWith(selectedDate.toString(QStringLiteral("yyyy-MM")))) {
        next.day.cgst += invoice.cgst;
        next.day.sgst += invoice.sgst;
        next.day.igst += invoice.igst;
        next.monthlyGst.set(QStringLiteral("cgst"), next.day.cgst);
        next.monthlyGst.set(QStringLiteral("sgst"), next.day.sgst);
        next.monthlyGst.set(QStringLiteral("igst"), next.day.igst);
    }
    return next;
}
