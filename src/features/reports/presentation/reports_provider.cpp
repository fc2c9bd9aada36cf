#include "features/reports/presentation/reports_provider.h"

#include "core/async/deliver.h"
#include "core/database/database_thread.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "features/reports/data/reports_repository.h"

#include <QDebug>

ReportsNotifier::ReportsNotifier(std::shared_ptr<ReportsRepository> repository, DatabaseThread &databaseThread,
                                 QDateTime now)
    : _repository(std::move(repository))
    , _databaseThread(databaseThread)
{
    _state.selectedDate = std::move(now);
    refresh();
}

QFuture<void> ReportsNotifier::refresh()
{
    setState(_state.copyWith(true));
    const QDateTime date = _state.selectedDate;
    // The four queries run as one job, one after another.
    auto loaded = _databaseThread.submit([repository = _repository, date] {
        ReportsState next;
        next.dailyStats = repository->getDailyStats(date);
        next.recentInvoices = repository->getRecentInvoices();
        next.lowStockItems = repository->getLowStockItems();
        next.monthlyGst = repository->getMonthlyGST(date);
        next.isLoading = false;
        next.selectedDate = date;
        return next;
    });
    return deliver(loaded, this, [this](const QFuture<ReportsState> &done) {
        try {
            setState(done.result());
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Reports Error: ") + describeCurrentException();
            setState(_state.copyWith(false));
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
                                                        std::make_shared<ReportsRepository>(container.database()),
                                                        container.databaseThread(),
                                                        container.platform().clock->now());
                                                }};
