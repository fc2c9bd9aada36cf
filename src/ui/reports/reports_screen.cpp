#include "ui/reports/reports_screen.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/providers/provider_container.h"
#include "core/utils/number_format.h"
#include "services/invoice_document.h"
#include "services/state_providers.h"
#include "shop/products/units.h"
#include "ui/reports/gst_return_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/till/day_close_dialog.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/data_problem.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/overlay_host.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/progress_spinner.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace {

const QColor kTeal{0x00, 0x89, 0x7B};
const QColor kPurple{0x7B, 0x1F, 0xA2};
const QColor kOrange{0xEF, 0x6C, 0x00};
const QColor kIndigo{0x3F, 0x51, 0xB5};

using AppTheme::label;

QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

using PageScaffold::card;

QLabel *chip(const QString &text, const QColor &ink, const QColor &fill, QWidget *parent)
{
    QLabel *l = label(text, 8, QFont::Bold, ink, parent);
    l->setStyleSheet(l->styleSheet()
                     + QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px;").arg(fill.name()));
    return l;
}

int pagesOf(qsizetype rows, int size)
{
    return rows == 0 ? 1 : int((rows + size - 1) / size);
}

} // namespace

ReportsScreen::ReportsScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , _container(container)
{
    _layout = PageScaffold::scrollPage(this);
    container.watch(reportsProvider, this, [this] { render(); });
    render();
}

bool ReportsScreen::isShowingLoading() const
{
    return _content && _content->objectName() == QStringLiteral("loading");
}

QString ReportsScreen::textOf(const QString &name) const
{
    auto *l = _content ? _content->findChild<QLabel *>(name) : nullptr;
    return l ? l->text() : QString();
}

QStringList ReportsScreen::transactionRows() const
{
    QStringList rows;
    if (!_content)
        return rows;
    for (int r = 1;; ++r) {
        QStringList cells;
        for (int c = 0; c < 5; ++c) {
            auto *l = _content->findChild<QLabel *>(QStringLiteral("tx_%1_%2").arg(r).arg(c));
            if (!l)
                return rows;
            cells << l->text();
        }
        rows << cells.join(QStringLiteral(" | "));
    }
}

void ReportsScreen::toggleMode()
{
    _showAllTime = !_showAllTime;
    _transactionsPage = 0;
    render();
}

void ReportsScreen::nextTransactionsPage()
{
    ++_transactionsPage;
    render();
}

void ReportsScreen::nextLowStockPage()
{
    ++_lowStockPage;
    render();
}

void ReportsScreen::_selectDate()
{
    const QDateTime selected = _container.read(reportsProvider).state().selectedDate;
    const QDate today = _container.platform().clock->now().date();
    DatePicker::show(this, selected.date(), QDate(2020, 1, 1), today, [this, selected](const QDate &picked) {
        const QDateTime midnight(picked, QTime(0, 0));
        if (midnight == selected)
            return; // the same moment changes nothing, not even the mode
        _container.read(reportsProvider).changeDate(midnight);
        _showAllTime = false;
        _transactionsPage = 0;
        render();
    });
}

QWidget *ReportsScreen::_buildHeroCard(const SalesFigures &f)
{
    auto *hero = new QFrame(_content);
    hero->setObjectName(QStringLiteral("hero"));
    hero->setStyleSheet(QStringLiteral("QFrame#hero { border-radius: 16px; background: qlineargradient(x1:0, y1:0, "
                                       "x2:1, y2:1, stop:0 #0D47A1, stop:1 #1976D2); }"));
    auto *layout = new QVBoxLayout(hero);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->addWidget(AppIcons::tile(AppIcon::Wallet, Qt::white, 44, 24, 12, hero), 0, Qt::AlignLeft);
    layout->addWidget(label(tr("Total Sales"), 11, QFont::Medium, QColor(0xE3, 0xF2, 0xFD), hero));
    layout->addWidget(
        label(NumberFormat::rupees(f.total), 21, QFont::Black, Qt::white, hero, QStringLiteral("totalSales")));
    // Goods taken back in the period, and what the sales come to after them.
    if (f.returnCount != 0) {
        const QString notes = f.returnCount == 1 ? tr("1 credit note") : tr("%1 credit notes").arg(f.returnCount);
        layout->addWidget(label(tr("Returns (%1): %2").arg(notes, NumberFormat::rupees(f.returns)), 10, QFont::Medium,
                                QColor(0xE3, 0xF2, 0xFD), hero, QStringLiteral("returns")));
        layout->addWidget(label(tr("Net Sales: %1").arg(NumberFormat::rupees(f.net())), 12, QFont::Bold, Qt::white,
                                hero, QStringLiteral("netSales")));
    }
    return hero;
}

QWidget *ReportsScreen::_buildStatCard(const QString &text, const QString &value, const QColor &colour, AppIcon icon,
                                       const QString &name)
{
    QFrame *box = card(_content, name + QStringLiteral("Card"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(AppIcons::tile(icon, colour, 40, 22, 12, box), 0, Qt::AlignLeft);
    layout->addWidget(label(text, 10, QFont::Medium, AppTheme::grey, box));
    layout->addWidget(label(value, 16, QFont::Bold, AppTheme::onSurface, box, name));
    return box;
}

QWidget *ReportsScreen::_buildGstRow(const QString &text, const QString &amount, const QString &name, bool isTotal)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(label(text, isTotal ? 12 : 10, isTotal ? QFont::Bold : QFont::Normal,
                            isTotal ? AppTheme::onSurface : AppTheme::onSurfaceVariant, row));
    layout->addStretch(1);
    layout->addWidget(label(amount, isTotal ? 14 : 10, isTotal ? QFont::Black : QFont::Medium,
                            isTotal ? AppTheme::primary : AppTheme::onSurface, row, name));
    return row;
}

void ReportsScreen::render()
{
    const ReportsState &state = _container.read(reportsProvider).state();
    if (_content) {
        _layout->removeWidget(_content);
        _content->deleteLater();
    }
    _content = new QWidget;
    _layout->addWidget(_content);
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    if (state.isLoading) {
        _content->setObjectName(QStringLiteral("loading"));
        layout->addStretch(1);
        layout->addWidget(new ProgressSpinner(_content), 0, Qt::AlignCenter);
        layout->addStretch(1);
        return;
    }
    if (!state.error.isEmpty()) {
        // Figures of nothing would look like a shop that sold nothing.
        _content->setObjectName(QStringLiteral("problem"));
        layout->addWidget(DataProblem::card(_container, state.error, _content));
        layout->addStretch(1);
        return;
    }
    _content->setObjectName(QStringLiteral("analytics"));

    // The figures and rows shown: the selected day's, or every invoice's.
    const QString day = state.selectedDate.toString(QStringLiteral("yyyy-MM-dd"));
    const SalesFigures &f = _showAllTime ? state.allTime : state.day;
    const bool isToday = day == _container.platform().clock->now().toString(QStringLiteral("yyyy-MM-dd"));
    const QString period = _showAllTime ? tr("All Time")
        : isToday                       ? tr("Today")
                                        : english().toString(state.selectedDate, QStringLiteral("dd MMM yyyy"));

    layout->addLayout(_buildHeader(period));
    layout->addLayout(_buildFigures(f));
    layout->addLayout(_buildGstAndLowStock(state, f));
    layout->addWidget(_buildTransactions(state, period));
    layout->addStretch(1);
}

// The title with the period, and the three buttons.
QLayout *ReportsScreen::_buildHeader(const QString &period)
{
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(tr("Business Analytics"), 21, QFont::Black, AppTheme::onSurface, _content));
    titles->addWidget(
        label(tr("Overview for ") + period, 10, QFont::Normal, AppTheme::grey, _content, QStringLiteral("overview")));
    header->addLayout(titles, 1);
    auto *mode = new QPushButton(_showAllTime ? tr("Show Daily") : tr("All Time"), _content);
    mode->setObjectName(QStringLiteral("modeButton"));
    mode->setIcon(AppIcons::icon(_showAllTime ? AppIcon::Today : AppIcon::Infinity, Qt::white, 18));
    mode->setStyleSheet(QStringLiteral("QPushButton { background: %1; }").arg((_showAllTime ? kPurple : kTeal).name()));
    mode->setToolTip(_showAllTime ? tr("Show the selected day") : tr("Show every invoice ever recorded"));
    connect(mode, &QPushButton::clicked, this, [this] { toggleMode(); });
    header->addWidget(mode);
    auto *select =
        new QPushButton(AppIcons::icon(AppIcon::Calendar, AppTheme::primary, 18), tr("Select Date"), _content);
    select->setObjectName(QStringLiteral("selectDate"));
    select->setProperty("flat", true);
    connect(select, &QPushButton::clicked, this, [this] { _selectDate(); });
    header->addWidget(select);
    auto *refresh = new QPushButton(AppIcons::icon(AppIcon::Refresh, Qt::white, 18), tr("Refresh"), _content);
    refresh->setObjectName(QStringLiteral("refreshReports"));
    refresh->setToolTip(tr("Reload the figures (F5)"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    connect(refresh, &QPushButton::clicked, this, [this] {
        _container.read(reportsProvider).refresh();
        _lowStockPage = 0;
        _transactionsPage = 0;
        render();
    });
    header->addWidget(refresh);
    // The counter's day: its float, cash in and out, the X report and the close.
    auto *day = new QPushButton(AppIcons::icon(AppIcon::Wallet, AppTheme::primary, 18), tr("Day's Close"), _content);
    day->setObjectName(QStringLiteral("daysClose"));
    day->setProperty("flat", true);
    day->setToolTip(tr("Open the day, cash in and out, X and Z reports (F8)"));
    day->setShortcut(QKeySequence(Qt::Key_F8));
    connect(day, &QPushButton::clicked, this, [this] {
        if (OverlayHost *host = OverlayHost::of(this)) {
            AppDialog *dialog = DayCloseDialog::create(_container, this);
            host->showDialog(dialog, false);
            connect(host, &OverlayHost::dismissed, dialog, [this, dialog](QWidget *panel) {
                // Sales, refunds and the close may have changed the figures.
                if (panel == dialog)
                    _container.read(reportsProvider).refresh();
            });
        }
    });
    header->addWidget(day);
    return header;
}

// Total sales and the figures beside it: the count and each mode's takings.
QLayout *ReportsScreen::_buildFigures(const SalesFigures &f)
{
    auto *figures = new QHBoxLayout;
    figures->setSpacing(16);
    figures->addWidget(_buildHeroCard(f), 2);
    figures->addWidget(_buildStatCard(tr("Invoices"), QString::number(f.count), kOrange, AppIcon::Receipt,
                                      QStringLiteral("invoiceCount")),
                       1);
    figures->addWidget(_buildStatCard(tr("Cash"), NumberFormat::rupees(f.cash), AppTheme::success, AppIcon::Banknote,
                                      QStringLiteral("cash")),
                       1);
    figures->addWidget(
        _buildStatCard(tr("UPI"), NumberFormat::rupees(f.upi), kTeal, AppIcon::QrCode, QStringLiteral("upi")), 1);
    figures->addWidget(
        _buildStatCard(tr("Card"), NumberFormat::rupees(f.card), kPurple, AppIcon::Card, QStringLiteral("card")), 1);
    // Sold on credit: owed by customers in the book, not taken; shown once there is any.
    if (f.credit != 0)
        figures->addWidget(_buildStatCard(tr("On Credit"), NumberFormat::rupees(f.credit), kOrange, AppIcon::Person,
                                          QStringLiteral("credit")),
                           1);
    // Bills are paid in cash, by UPI or by card; older bills of another mode show under their own card.
    if (f.online != 0)
        figures->addWidget(_buildStatCard(tr("Online"), NumberFormat::rupees(f.online), AppTheme::grey, AppIcon::Globe,
                                          QStringLiteral("online")),
                           1);
    return figures;
}

// The GST collected and the low-stock list, side by side.
QLayout *ReportsScreen::_buildGstAndLowStock(const ReportsState &state, const SalesFigures &f)
{
    auto *panels = new QHBoxLayout;
    panels->setSpacing(16);
    auto *gst = new QWidget;
    auto *gstLayout = new QVBoxLayout(gst);
    gstLayout->setContentsMargins(0, 0, 0, 0);
    // Each to the paisa (the bills' figures are whole paise), net of the credit notes, and the
    // liability their sum.
    const qint64 cgst = NumberFormat::toPaisa(f.cgst);
    const qint64 sgst = NumberFormat::toPaisa(f.sgst);
    const qint64 igst = NumberFormat::toPaisa(f.igst);
    const qint64 tax = cgst + sgst + igst;
    const auto rupees = [](qint64 paisa) -> QString { return NumberFormat::rupeesFromPaisa(paisa); };
    gstLayout->addWidget(_buildGstRow(tr("CGST Collection"), rupees(cgst), QStringLiteral("cgst")));
    gstLayout->addWidget(_buildGstRow(tr("SGST Collection"), rupees(sgst), QStringLiteral("sgst")));
    // Sales to other states pay IGST; a shop that makes none sees no row for it.
    if (igst != 0)
        gstLayout->addWidget(_buildGstRow(tr("IGST Collection"), rupees(igst), QStringLiteral("igst")));
    gstLayout->addWidget(_buildGstRow(tr("Total Tax Liability"), rupees(tax), QStringLiteral("totalTax"), true));
    // The month's return is filed from beside its tax.
    auto *gstr1 = new QPushButton(tr("Export GSTR-1"), _content);
    gstr1->setObjectName(QStringLiteral("exportGstr1"));
    gstr1->setProperty("flat", true);
    gstr1->setToolTip(tr("Export the GST return (GSTR-1) of a month or quarter"));
    connect(gstr1, &QPushButton::clicked, this, [this] {
        if (OverlayHost *host = OverlayHost::of(this)) {
            AppDialog *dialog = GstReturnDialog::create(_container, this);
            host->showDialog(dialog, false);
            dialog->findChild<QComboBox *>(QStringLiteral("gstPeriod"))->setFocus();
        }
    });
    panels->addWidget(PageScaffold::section(_content, tr("GST Collection"),
                                            _showAllTime
                                                ? tr("Lifetime Tax Liability")
                                                : english().toString(state.selectedDate, QStringLiteral("MMMM yyyy")),
                                            AppIcon::Bank, AppTheme::primary, gst, gstr1),
                      1);

    const SharedList<Row> &low = state.lowStockItems;
    const int lowPages = pagesOf(low.size(), _lowStockPageSize);
    // A page kept from a longer list (a restock, a refresh) becomes this list's last.
    _lowStockPage = qMin(_lowStockPage, lowPages - 1);
    auto *lowBody = new QWidget;
    auto *lowLayout = new QVBoxLayout(lowBody);
    lowLayout->setContentsMargins(0, 0, 0, 0);
    if (low.isEmpty()) {
        lowLayout->addWidget(label(tr("All items are well stocked!"), 10, QFont::Medium, AppTheme::success, lowBody,
                                   QStringLiteral("wellStocked")));
    } else {
        for (qsizetype i = qsizetype(_lowStockPage) * _lowStockPageSize;
             i < low.size() && i < qsizetype(_lowStockPage + 1) * _lowStockPageSize; ++i) {
            auto *row = new QHBoxLayout;
            row->addWidget(label(low[i].textOr(QStringLiteral("name")), 10, QFont::Normal, AppTheme::onSurface, lowBody,
                                 QStringLiteral("lowName_%1").arg(i)));
            row->addStretch(1);
            // In its unit: "4 Left", "4.750 kg Left".
            row->addWidget(chip(Units::amount(low[i].realOr(QStringLiteral("stock_quantity"), 0),
                                              low[i].textOr(QStringLiteral("unit"), Units::kDefault))
                                    + QStringLiteral(" Left"),
                                AppTheme::danger, QColor(0xFF, 0xEB, 0xEE), lowBody));
            lowLayout->addLayout(row);
        }
    }
    QWidget *lowPager = low.size() > _lowStockPageSize ? PageScaffold::pager(
                            _lowStockPage, lowPages, [this] { nextLowStockPage(); },
                            [this] {
                                --_lowStockPage;
                                render();
                            },
                            QStringLiteral("lowStockPager"))
                                                       : nullptr;
    panels->addWidget(PageScaffold::section(_content, tr("Low Stock Alerts"), tr("Items with fewer than 5 left"),
                                            AppIcon::Warning, AppTheme::danger, lowBody, lowPager),
                      1);
    return panels;
}

// The invoices of the period, ten to a page.
QWidget *ReportsScreen::_buildTransactions(const ReportsState &state, const QString &period)
{
    const InvoiceList &list = *state.recentInvoices;
    const qsizetype rowCount = _showAllTime ? list.size() : state.dayRows.size();
    const auto rowAt = [&](qsizetype k) { return _showAllTime ? k : state.dayRows[k]; };
    const int txPages = pagesOf(rowCount, _transactionsPageSize);
    // A page kept from a longer list (another day, a refresh) becomes this list's last.
    _transactionsPage = qMin(_transactionsPage, txPages - 1);
    auto *txBody = new QWidget;
    auto *grid = new QGridLayout(txBody);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    const qsizetype first = qsizetype(_transactionsPage) * _transactionsPageSize;
    if (first >= rowCount) {
        grid->addWidget(label(tr("No transactions recorded."), 10, QFont::Normal, AppTheme::grey, txBody,
                              QStringLiteral("noTransactions")),
                        0, 0);
    } else {
        const QStringList headings{tr("INVOICE NO."), tr("DATE & TIME"), tr("CUSTOMER"), tr("PAYMENT MODE"),
                                   tr("TOTAL AMOUNT")};
        for (int c = 0; c < 5; ++c) {
            QLabel *h = label(headings[c], 8.5, QFont::Bold, AppTheme::onSurfaceVariant, txBody);
            h->setStyleSheet(h->styleSheet() + QStringLiteral("background: #F1F3F6; padding: 10px 8px;"));
            grid->addWidget(h, 0, c);
        }
        int r = 1;
        for (qsizetype k = first; k < rowCount && k < first + _transactionsPageSize; ++k, ++r) {
            const qsizetype i = rowAt(k);
            const QString name = list.customerName(i);
            const QString &modeText = list.paymentMode(i);
            const QStringList cells{
                list.invoiceNumber(i),
                english().toString(list.createdAt(i),
                                   _showAllTime ? QStringLiteral("dd MMM, hh:mm AP") : QStringLiteral("hh:mm AP")),
                name.trimmed().isEmpty() ? tr("Walk-in Customer") : name,
                modeText,
                NumberFormat::rupees(list.total(i)),
            };
            for (int c = 0; c < 5; ++c) {
                const QString rowLine = QStringLiteral("border-bottom: 1px solid #F0F0F0;");
                if (c == 3) {
                    // The chip sits in a cell of its own that carries the row's line like the others.
                    auto *holder = new QWidget(txBody);
                    holder->setObjectName(QStringLiteral("tx_%1_%2_cell").arg(r).arg(c));
                    holder->setAttribute(Qt::WA_StyledBackground);
                    holder->setStyleSheet(QStringLiteral("QWidget#%1 { %2 }").arg(holder->objectName(), rowLine));
                    auto *holderLayout = new QHBoxLayout(holder);
                    holderLayout->setContentsMargins(8, 6, 8, 6);
                    QLabel *tag = chip(cells[c], AppTheme::modeInk(modeText), AppTheme::modeTint(modeText), holder);
                    tag->setObjectName(QStringLiteral("tx_%1_%2").arg(r).arg(c));
                    holderLayout->addWidget(tag, 0, Qt::AlignLeft | Qt::AlignVCenter);
                    grid->addWidget(holder, r, c);
                    continue;
                }
                QLabel *cell =
                    label(cells[c], 9.5, c == 0 || c == 4 ? QFont::Bold : QFont::Normal, AppTheme::onSurface, txBody);
                cell->setObjectName(QStringLiteral("tx_%1_%2").arg(r).arg(c));
                cell->setStyleSheet(cell->styleSheet() + QStringLiteral("padding: 10px 8px; ") + rowLine);
                grid->addWidget(cell, r, c);
            }
        }
    }
    QWidget *txPager = rowCount > _transactionsPageSize ? PageScaffold::pager(
                           _transactionsPage, txPages, [this] { nextTransactionsPage(); },
                           [this] {
                               --_transactionsPage;
                               render();
                           },
                           QStringLiteral("transactionsPager"))
                                                        : nullptr;
    return PageScaffold::section(_content, _showAllTime ? tr("All Transactions") : tr("Recent Transactions"),
                                 _showAllTime                ? tr("Complete lifetime history")
                                     : period == tr("Today") ? tr("Invoices made today")
                                                             : tr("Invoices made on ") + period,
                                 AppIcon::Restore, kIndigo, txBody, txPager);
}
