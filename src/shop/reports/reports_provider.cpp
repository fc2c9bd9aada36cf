#include "shop/reports/reports_provider.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"

#include <QDebug>

ReportsNotifier::ReportsNotifier(std::shared_ptr<ReportsSource> source, QDateTime now)
    : _data(std::move(source))
{
    _today = now.date();
    _state.selectedDate = std::move(now);
    refresh();
}

namespace {

// Whether the figures already count the sale: a sale just recorded is among the newest
// rows. A sale is told twice when this counter recorded it on a shop server (once by the
// checkout, once by the server's notice), in either order.
bool holds(const ReportsState &state, const Invoice &sale)
{
    const InvoiceList &list = *state.recentInvoices;
    for (qsizetype i = 0; i < qMin<qsizetype>(list.size(), 64); ++i) {
        if (list.id(i) == sale.id)
            return true;
    }
    return false;
}

} // namespace

void ReportsNotifier::addSale(const Invoice &invoice)
{
    if (_state.isLoading) {
        for (const Invoice &waiting : _addedWhileLoading) {
            if (waiting.id == invoice.id)
                return;
        }
        _addedWhileLoading.push_back(invoice);
        return;
    }
    if (holds(_state, invoice))
        return;
    if (!_state.error.isEmpty())
        return; // nothing to add it to: the next refresh reads it
    setState(_state.withSale(invoice));
    deliver(_data->loadLowStock(), this, [this](const QFuture<SharedList<Row>> &done) {
        try {
            ReportsState next = _state;
            next.lowStockItems = done.result();
            setState(next);
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Reports Error: ") + describeCurrentException();
        }
    });
}

bool ReportsNotifier::followDay(const QDateTime &now)
{
    if (now.date() == _today)
        return false;
    const bool following = _state.selectedDate.date() == _today;
    _today = now.date();
    if (following)
        changeDate(now);
    return true;
}

QFuture<void> ReportsNotifier::refresh()
{
    setState(_state.copyWith(true));
    // The day's figures first: the cards and the day's list show while the whole history,
    // which takes far longer on years of data, is read after them.
    deliver(_data->loadDayFirst(_state.selectedDate), this, [this](const QFuture<ReportsState> &done) {
        try {
            ReportsState day = done.result();
            // A later full load already arrived, or another date was chosen meanwhile.
            if (!_state.isLoading || day.selectedDate != _state.selectedDate)
                return;
            setState(day);
        } catch (...) {
            // The full load meets the same fault and says it.
        }
    });
    return deliver(_data->loadReports(_state.selectedDate), this, [this](const QFuture<ReportsState> &done) {
        std::vector<Invoice> added = std::exchange(_addedWhileLoading, {});
        try {
            ReportsState loaded = done.result();
            // A sale recorded after the refresh read the list is newer than all it read:
            // it would be among the first rows.
            for (const Invoice &sale : added) {
                if (!holds(loaded, sale))
                    loaded = loaded.withSale(sale);
            }
            setState(loaded);
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Reports Error: ") + describeCurrentException();
            ReportsState failed = _state.copyWith(false);
            failed.error = describeCurrentException();
            setState(failed);
        }
    });
}

QFuture<void> ReportsNotifier::changeDate(const QDateTime &date)
{
    setState(_state.copyWith(std::nullopt, date));
    return refresh();
}

void ReportsNotifier::setState(ReportsState state)
{
    _state = std::move(state);
    emit changed();
}
