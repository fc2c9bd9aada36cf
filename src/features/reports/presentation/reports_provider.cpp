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
    _state.selectedDate = std::move(now);
    refresh();
}

QFuture<void> ReportsNotifier::refresh()
{
    setState(_state.copyWith(true));
    return deliver(_data->loadReports(_state.selectedDate), this, [this](const QFuture<ReportsState> &done) {
        try {
            setState(done.result());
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
