#pragma once

#include "core/database/row.h"
#include "core/utils/shared_list.h"
#include "features/billing/domain/invoice_list.h"

#include <QDateTime>

#include <memory>
#include <optional>

// The figures the dashboard, the reports page and the invoice history share. Immutable:
// copyWith shares the lists and maps, it never copies them.
struct ReportsState
{
    Row dailyStats;
    InvoiceList::Ptr recentInvoices = std::make_shared<const InvoiceList>();
    SharedList<Row> lowStockItems;
    Row monthlyGst;
    bool isLoading = true;
    QDateTime selectedDate;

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
