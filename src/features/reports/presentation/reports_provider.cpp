#include "features/reports/presentation/reports_provider.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "services/data_service.h"

#include <QDebug>

ReportsNotifier::ReportsNotifier(std::shared_ptr<DataService> data, QDateTime now)
    : _data(std::move(data))
{
    _today = now.date();
    _state.selectedDate = std::move(now);
    refresh();
}

void ReportsNotifier::addSale(const Invoice &invoice)
{
    if (_state.isLoading) {
        _addedWhileLoading.push_back(invoice);
        return;
    }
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
                bool read = false;
                const InvoiceList &list = *loaded.recentInvoices;
                for (qsizetype i = 0; i < qMin<qsizetype>(list.size(), 64) && !read; ++i)
                    read = list.id(i) == sale.id;
                if (!read)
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

const Provider<ReportsNotifier> reportsProvider{"reportsProvider", [](ProviderContainer &container) {
                                                    return std::make_unique<ReportsNotifier>(
                                                        container.share(dataServiceProvider),
                                                        container.platform().clock->now());
                                                }};
