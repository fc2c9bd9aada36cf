#pragma once

#include "core/database/row.h"
#include "core/utils/shared_list.h"
#include "shop/reports/reports_state.h"

#include <QDateTime>
#include <QFuture>

// Where the figures are read. Each call is one job on the database thread whose result comes
// back as a future; take it to the UI thread with deliver().
class ReportsSource
{
public:
    virtual ~ReportsSource() = default;

    // The figures for the date: the day's sums, every invoice, low stock, the month's GST.
    virtual QFuture<ReportsState> loadReports(const QDateTime &date) = 0;
    // The date's part of them, read through the index: see ReportsState::loadDay.
    virtual QFuture<ReportsState> loadDayFirst(const QDateTime &date) = 0;
    // Products with fewer than 5 in stock, the lowest first.
    virtual QFuture<SharedList<Row>> loadLowStock() = 0;
};
