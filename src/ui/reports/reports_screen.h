#pragma once

#include "shop/reports/reports_state.h"
#include "ui/theme/app_icons.h"

#include <QWidget>

#include <functional>
#include <vector>

class ProviderContainer;
class QLabel;
class QLayout;
class QVBoxLayout;

// "Business Analytics": the day's (or all-time) sales by payment mode, the month's GST,
// the low-stock list and the paged transactions, all from the shared reports state.
class ReportsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsScreen)

public:
    explicit ReportsScreen(ProviderContainer &container, QWidget *parent = nullptr);

    bool showsAllTime() const { return _showAllTime; }
    int lowStockPage() const { return _lowStockPage; }
    int transactionsPage() const { return _transactionsPage; }
    bool isShowingLoading() const;
    // For checks: a label's text by object name, and the shown transaction rows.
    QString textOf(const QString &name) const;
    QStringList transactionRows() const;
    void toggleMode();
    void nextTransactionsPage();
    void nextLowStockPage();

private:
    void _selectDate();
    void render();
    QLayout *_buildHeader(const QString &period);
    QLayout *_buildFigures(const SalesFigures &f);
    QLayout *_buildGstAndLowStock(const ReportsState &state, const SalesFigures &f);
    QWidget *_buildTransactions(const ReportsState &state, const QString &period);
    QWidget *_buildHeroCard(const SalesFigures &f);
    QWidget *_buildStatCard(const QString &label, const QString &value, const QColor &colour, AppIcon icon,
                            const QString &name);
    QWidget *_buildGstRow(const QString &label, const QString &amount, const QString &name, bool isTotal = false);

    ProviderContainer &_container;
    int _lowStockPage = 0;
    static constexpr int _lowStockPageSize = 5;
    int _transactionsPage = 0;
    static constexpr int _transactionsPageSize = 10;
    bool _showAllTime = false;
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
};
