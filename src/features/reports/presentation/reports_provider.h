#pragma once

#include "core/providers/provider.h"
#include "features/reports/presentation/reports_state.h"

#include <QFuture>
#include <QObject>

#include <memory>

class DataService;

// Holds the reports state. Lives on the UI thread; the figures are read through the data service.
class ReportsNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsNotifier)

public:
    // Starts the first refresh at once, for the given moment as the selected date.
    ReportsNotifier(std::shared_ptr<DataService> data, QDateTime now);

    const ReportsState &state() const { return _state; }

    // Loading, then the four results for the selected date; a failure keeps the old results
    // and writes "Reports Error: ". Never fails.
    QFuture<void> refresh();
    QFuture<void> changeDate(const QDateTime &date);

signals:
    void changed();

private:
    void setState(ReportsState state);

    std::shared_ptr<DataService> _data;
    ReportsState _state;
};

extern const Provider<ReportsNotifier> reportsProvider;
