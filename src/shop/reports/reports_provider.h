#pragma once

#include "shop/reports/reports_source.h"
#include "shop/reports/reports_state.h"

#include <QFuture>
#include <QObject>

#include <memory>
#include <vector>

// Holds the reports state. Lives on the UI thread; the figures are read through the source (the data service).
class ReportsNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsNotifier)

public:
    // Starts the first refresh at once, for the given moment as the selected date.
    ReportsNotifier(std::shared_ptr<ReportsSource> source, QDateTime now);

    const ReportsState &state() const { return _state; }

    // Loading, then the four results for the selected date; a failure keeps the old results
    // and writes "Reports Error: ". Never fails.
    QFuture<void> refresh();
    QFuture<void> changeDate(const QDateTime &date);

    // A sale just recorded joins the figures at once, without a refresh (the low-stock list
    // alone is read again). One recorded while a refresh is on its way is added to its result
    // unless the refresh already read it.
    void addSale(const Invoice &invoice);
    // Called with the clock's time: when the day has moved on since the last call (or the
    // start) and the selected date was today, the new day is selected. True when the day
    // moved on, whether or not the selected date followed.
    bool followDay(const QDateTime &now);

signals:
    void changed();

private:
    void setState(ReportsState state);

    std::shared_ptr<ReportsSource> _data;
    ReportsState _state;
    QDate _today;
    std::vector<Invoice> _addedWhileLoading;
};
