#pragma once

#include "services/backup_service.h"
#include "ui/theme/app_icons.h"

#include <QTime>
#include <QWidget>

#include <functional>

class ProviderContainer;
class QLabel;
class QLayout;
struct ReportsState;
class QVBoxLayout;

// The first page: a greeting, the selected day's figures, its newest invoices and tips.
class DashboardPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardPage)

public:
    explicit DashboardPage(ProviderContainer &container, QWidget *parent = nullptr);

    // "Good Morning" before noon, "Good Afternoon" before five, "Good Evening" after.
    static QString greetingAt(const QTime &time);

    // For checks: the texts on the page by object name.
    QString textOf(const QString &name) const;
    QStringList transactionRows() const;

    // How often the page looks whether the day has moved on.
    static constexpr int kDayCheckMs = 30'000;
    // Follows a new day: selects it when today was selected and takes its daily backup.
    void checkTheDay();

private:
    QString _getGreeting() const;
    void _selectDate();
    void render();
    QWidget *_buildDateSelector(const ReportsState &state);
    QLayout *_buildHeader();
    QLayout *_buildFigures(const ReportsState &state, bool isToday);
    QLayout *_buildTransactionsAndTips(const ReportsState &state);
    void _loadProfileData();
    // A new shop starts on the usual invoice series; one with invoices from before it is asked.
    void _chooseNumbering();
    QWidget *_buildNumberingQuestion();
    QWidget *_buildStatCard(const QColor &colour, AppIcon icon, std::function<void()> onClick, const QString &label,
                            const QString &value, const QString &name, bool isPrimary = false);
    QWidget *_buildTipRow(const QString &title, const QString &text);

    ProviderContainer &_container;
    BackupService _backup;
    QString _ownerName, _shopName, _shopAddress;
    QWidget *_content = nullptr;
    bool _askNumbering = false;
    QVBoxLayout *_layout;
};
