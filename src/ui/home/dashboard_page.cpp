/*
 * Builds the home page anew from the current report state whenever something it shows changes.
 * render() drops the old content widget and has the _build methods fill a fresh one, using the
 * reports provider's state plus the owner, shop and numbering answer held in the page. Reads of
 * the shop details and of past invoices come back later and call render() when they alter what is
 * shown. A timer looks for a change of day, and buttons either act on the providers or move to
 * another page by its index.
 */
#include "ui/home/dashboard_page.h"

#include "core/async/deliver.h"
#include "core/navigation/navigation_provider.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/providers/provider_container.h"
#include "core/utils/date_time_text.h"
#include "core/utils/number_format.h"
#include "services/data_service.h"
#include "services/invoice_numbers.h"
#include "services/state_providers.h"
#include "shop/billing/invoice_series.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/data_problem.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/page_scaffold.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the figure cards and the tiles of the invoice rows.
const QColor kTeal{0x00, 0x89, 0x7B};
const QColor kBlue{0x19, 0x76, 0xD2};

using AppTheme::label;

// Dates on this page are written with English day and month names and AM/PM, whatever the locale
// of the machine.
QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// A card that is one button: white with a border, or the blue gradient when primary.
class StatCard final : public QAbstractButton
{
public:
    // Hover tracking makes the card repaint when the pointer enters or leaves, which paintEvent()
    // relies on for its background. Strong focus lets the card be reached with Tab as well as by a
    // click.
    StatCard(bool primary, QWidget *parent)
        : QAbstractButton(parent)
        , _primary(primary)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The layout is added after construction, so a card without one falls back to 200 by 150.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(200, 150); }

protected:
    // Paints only the background, border and focus mark; the icon and texts are child widgets
    // lying on top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The box is drawn in by 1 on each side because a pen is centred on its line: the focus
        // border, 2 wide, reaches 1 outwards and would otherwise be cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (_primary) {
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, QColor(0x0D, 0x47, 0xA1));
            g.setColorAt(1, QColor(0x19, 0x76, 0xD2));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
        } else {
            p.setPen(QPen(hasFocus() ? AppTheme::primary : QColor(0xE6, 0xE6, 0xE6), hasFocus() ? 2 : 1));
            p.setBrush(underMouse() ? QColor(0xF7, 0xFA, 0xFF) : QColor(Qt::white));
        }
        p.drawRoundedRect(box, 16, 16);
        // The primary card has no border to thicken, so its focus is a dashed white line inside
        // the gradient. It lies 3 further in, and its radius of 13 is the outer 16 less those 3,
        // which keeps the corners parallel.
        if (_primary && hasFocus()) {
            p.setPen(QPen(Qt::white, 2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 13, 13);
        }
    }

private:
    bool _primary;
};

} // namespace

// The two reads started first deliver their results to handlers of their own, so the page is drawn
// at once without the owner's name and drawn again when they arrive.
DashboardPage::DashboardPage(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , _container(container)
    , _backup(container, this)
{
    _layout = PageScaffold::scrollPage(this);

    _loadProfileData();
    _chooseNumbering();
    // The day's automatic backup, once per start of the program, and again each new day.
    _backup.checkAndRunAutoBackup();
    // Each change of the reports state redraws the page, so the buttons that change the date or
    // refresh need not call render() themselves.
    container.watch(reportsProvider, this, [this] { render(); });
    render();
    auto *dayWatch = new QTimer(this);
    dayWatch->setInterval(kDayCheckMs);
    connect(dayWatch, &QTimer::timeout, this, &DashboardPage::checkTheDay);
    dayWatch->start();
}

// Settles how invoices are numbered, once. A shop that has already decided is left alone, one
// without invoices gets the usual prefix without being asked, and one with invoices sees the
// question, since its numbers would change form midway.
void DashboardPage::_chooseNumbering()
{
    if (InvoiceNumbers::decided(_container.platform().preferences))
        return;
    deliver(_container.read(dataServiceProvider).hasInvoices(), this, [this](const QFuture<bool> &done) {
        bool sold = false;
        try {
            sold = done.result();
        } catch (...) {
            // Nothing is kept on a failed read: taking it as "no invoices" would start a series in
            // a shop that may have sold already.
            return; // asked again at the next start
        }
        if (sold) {
            // The flag outlives the widgets: each render() builds the question again until an
            // answer clears it, and nothing is stored before that.
            _askNumbering = true;
            render();
        } else {
            InvoiceNumbers::keep(_container.platform().preferences, InvoiceNumbers::kUsualPrefix);
        }
    });
}

// Builds the card for the current _content, which render() has to create beforehand. Both answers
// go through one handler and differ in the prefix kept and the message shown.
QWidget *DashboardPage::_buildNumberingQuestion()
{
    auto *card = new QFrame(_content);
    card->setObjectName(QStringLiteral("numberingQuestion"));
    card->setStyleSheet(QStringLiteral("QFrame#numberingQuestion { background: #FFF8E1; border: 1px solid #FFE082; "
                                       "border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    // The example is made from today's date with the same stem() that belongs to the series. Its
    // six digits have to match InvoiceSeries::kDigits, because the message after "Start the
    // Series" cuts that many characters off the end to get the stem.
    const QString first = InvoiceSeries::stem(InvoiceNumbers::kUsualPrefix, _container.platform().clock->now().date())
        + QStringLiteral("000001");
    layout->addWidget(label(tr("Invoice numbers"), 12, QFont::Bold, AppTheme::onSurface, card));
    // Swaps the last digit only, so a number ending in 000001 is followed by one ending in 000002.
    const QString second = first.left(first.size() - 1) + QLatin1Char('2');
    // A number is not broken at its slashes when the text wraps.
    const auto whole = [](QString number) { return number.replace(QStringLiteral("/"), QStringLiteral("/\u2060")); };
    QLabel *text = label(tr("GST rules ask for invoice numbers that run on without gaps in each financial year, 16 "
                            "characters at most. Number new invoices %1, %2 and on, from 1 again each 1 April? The "
                            "invoices made so far keep their numbers; the prefix can be changed in Settings.")
                             .arg(whole(first), whole(second)),
                         10, QFont::Normal, AppTheme::onSurfaceVariant, card, QStringLiteral("numberingText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The prefix is kept and the flag cleared before render(), so the new content comes without
    // the question. That render() replaces the card holding the clicked button; the old content
    // goes by deleteLater(), so the button outlives its own click handler. The message is found
    // from the page, which stays.
    const auto answer = [this](const QString &prefix, const QString &said) {
        InvoiceNumbers::keep(_container.platform().preferences, prefix);
        _askNumbering = false;
        render();
        if (Messenger *messenger = Messenger::of(this))
            messenger->showNow(said, AppTheme::success, 5000);
    };
    auto *keep = new QPushButton(tr("Keep the Old Numbers"), card);
    keep->setObjectName(QStringLiteral("keepOldNumbers"));
    connect(keep, &QPushButton::clicked, this, [answer] {
        answer(QString(),
               tr("Invoices keep their numbers by the moment of sale (INV-…); a series can be started "
                  "in Settings."));
    });
    auto *start = new QPushButton(tr("Start the Series"), card);
    start->setObjectName(QStringLiteral("startSeries"));
    // Takes copies of answer and first, as both are locals that are gone by the time the button is
    // clicked.
    connect(start, &QPushButton::clicked, this, [answer, first] {
        answer(InvoiceNumbers::kUsualPrefix,
               tr("New invoices take the next number of the series %1.")
                   .arg(first.left(first.size() - InvoiceSeries::kDigits)));
    });
    for (QPushButton *button : {keep, start}) {
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    start->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: "
                                        "8px 16px; font-weight: 600; }")
                             .arg(AppTheme::primary.name()));
    keep->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; "
                                       "border-radius: 8px; padding: 8px 16px; font-weight: 600; }")
                            .arg(AppTheme::primary.name()));
    layout->addLayout(buttons);
    return card;
}

// Called by the timer. While followDay() returns false a tick does nothing more, so neither the
// backup nor the redraw is repeated every time.
void DashboardPage::checkTheDay()
{
    // A program left open past midnight: "today" is the new day on every page showing it
    // (unless another date was picked), and the new day gets its backup.
    if (_container.read(reportsProvider).followDay(_container.platform().clock->now())) {
        _backup.checkAndRunAutoBackup();
        render(); // the greeting, and whether the date shown is today
    }
}

QString DashboardPage::_getGreeting() const
{
    return greetingAt(_container.platform().clock->now().time());
}

// Takes the time as an argument so that it depends on no clock. The limits are whole hours and
// belong to the later greeting: 11:59 is morning, 12:00 afternoon, 16:59 still afternoon and 17:00
// evening. The hours after midnight count as morning.
QString DashboardPage::greetingAt(const QTime &time)
{
    const int hour = time.hour();
    if (hour < 12)
        return QStringLiteral("Good Morning");
    if (hour < 17)
        return QStringLiteral("Good Afternoon");
    return QStringLiteral("Good Evening");
}

// Reads the owner and shop for the header. It runs at the start and again from the refresh button,
// so changed details appear without a restart.
void DashboardPage::_loadProfileData()
{
    deliver(_container.read(dataServiceProvider).loadShopDetails(), this, [this](const QFuture<ShopDetails> &done) {
        try {
            // The result is taken whole before any field is set; if it throws, the name, shop and
            // address all keep their earlier values and do not mix.
            const ShopDetails shop = done.result();
            _ownerName = shop.ownerName;
            _shopName = shop.name;
            _shopAddress = shop.address;
            render();
        } catch (...) {
            // The page keeps what it showed.
        }
    });
}

// Searches the current content only, because content already replaced can still exist as a child
// of the page until its deferred deletion. A label that is missing and one that is blank both give
// an empty string.
QString DashboardPage::textOf(const QString &name) const
{
    auto *l = _content ? _content->findChild<QLabel *>(name) : nullptr;
    return l ? l->text() : QString();
}

// Finds the rows by the object name that _buildTransactionsAndTips() gives them. Separator lines
// have other names, so they are not counted as rows.
QStringList DashboardPage::transactionRows() const
{
    QStringList rows;
    if (!_content)
        return rows;
    for (QWidget *row : _content->findChildren<QWidget *>(QStringLiteral("transaction"))) {
        QStringList parts;
        for (QLabel *l : row->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                parts << l->text();
        rows << parts.join(QStringLiteral(" | "));
    }
    return rows;
}

// Offers days from the start of 2020 up to today, so no future day can be picked. The selected
// moment is the one held when the picker opened; picking the same day again does nothing if that
// moment was already midnight.
void DashboardPage::_selectDate()
{
    const QDateTime selected = _container.read(reportsProvider).state().selectedDate;
    const QDate today = _container.platform().clock->now().date();
    DatePicker::show(this, selected.date(), QDate(2020, 1, 1), today, [this, selected](const QDate &picked) {
        const QDateTime midnight(picked, QTime(0, 0));
        // Equality is of the exact moment: today at midnight differs from the start-up moment.
        if (midnight != selected)
            _container.read(reportsProvider).changeDate(midnight);
    });
}

// Makes one clickable figure. The name is the base for three object names: "revenue" gives the
// card its own, and "revenueLabel" and "revenueValue" its two texts, which textOf() can then look
// up. The colour is used for the icon tile only, and a primary card replaces it with white.
QWidget *DashboardPage::_buildStatCard(const QColor &colour, AppIcon icon, std::function<void()> onClick,
                                       const QString &text, const QString &value, const QString &name, bool isPrimary)
{
    auto *card = new StatCard(isPrimary, _content);
    card->setObjectName(name);
    // The card has no button text of its own, since the words are in child labels, so a screen
    // reader needs the name given here.
    card->setAccessibleName(text);
    card->setToolTip(text);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->addWidget(AppIcons::tile(icon, isPrimary ? QColor(Qt::white) : colour, 44, 24, 12, card));
    top->addStretch(1);
    auto *arrow = new QLabel(card);
    arrow->setPixmap(AppIcons::pixmap(AppIcon::ArrowForward, isPrimary ? QColor(Qt::white) : AppTheme::grey, 20));
    top->addWidget(arrow, 0, Qt::AlignTop);
    layout->addLayout(top);
    const QColor ink = isPrimary ? QColor(Qt::white) : AppTheme::onSurface;
    layout->addWidget(label(text, 11.25, QFont::Medium, isPrimary ? QColor(0xE3, 0xF2, 0xFD) : AppTheme::grey, card,
                            name + QStringLiteral("Label")));
    layout->addWidget(label(value, 19.5, QFont::Black, ink, card, name + QStringLiteral("Value")));
    // Mouse events pass through the children to the card, so a click on the figure or icon counts
    // as a click on the button. This reaches only the children present now; a label added later
    // has to set the attribute itself, as _buildFigures() does.
    for (QWidget *child : card->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(card, &QAbstractButton::clicked, this, std::move(onClick));
    return card;
}

// The row is made without a parent, and the caller has to give it one to take over its deletion.
QWidget *DashboardPage::_buildTipRow(const QString &title, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(2);
    layout->addWidget(label(title, 10, QFont::Bold, Qt::white, row));
    QLabel *body = label(text, 9, QFont::Normal, QColor(0xE3, 0xF2, 0xFD), row);
    body->setWordWrap(true);
    layout->addWidget(body);
    return row;
}

// Replaces the whole content and does not update single labels, so a widget pointer from an
// earlier run must not be kept. Every state the page can show is chosen here.
void DashboardPage::render()
{
    const ReportsState &state = _container.read(reportsProvider).state();
    const QDateTime now = _container.platform().clock->now();
    // Compares days, not moments, because the selected value may carry a time. The cards use it to
    // choose between "Today's Revenue" and "Revenue".
    const bool isToday = state.selectedDate.date() == now.date();

    if (_content) {
        _layout->removeWidget(_content);
        // Deferred, because render() is often reached from a click on a button inside this very
        // content, and deleting it at once would destroy the button while it is still sending its
        // signal.
        _content->deleteLater();
    }
    // Assigned before any _build method runs, since they create their widgets as children of
    // _content. Adding it to the page's layout gives it its parent.
    _content = new QWidget;
    _layout->addWidget(_content);
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    // On an error only the header and the problem card appear. The header stays so that refresh is
    // still within reach, and the return keeps the other builders away from the figures.
    if (!state.error.isEmpty()) {
        // Figures of nothing would look like a shop that sold nothing.
        layout->addLayout(_buildHeader());
        layout->addWidget(DataProblem::card(_container, state.error, _content));
        layout->addStretch(1);
        return;
    }
    if (_askNumbering)
        layout->addWidget(_buildNumberingQuestion());
    layout->addWidget(_buildDateSelector(state), 0, Qt::AlignLeft);
    layout->addLayout(_buildHeader());
    layout->addLayout(_buildFigures(state, isToday));
    layout->addLayout(_buildTransactionsAndTips(state));
    layout->addStretch(1);
}

// The day the figures are about, as a button that opens the date picker.
QWidget *DashboardPage::_buildDateSelector(const ReportsState &state)
{
    // The button shows the day of the reports state, not the day of the clock, so it keeps naming
    // an earlier day that was picked.
    auto *selector = new QPushButton(
        AppIcons::icon(AppIcon::Calendar, AppTheme::primary, 18),
        english().toString(state.selectedDate, QStringLiteral("dddd, dd MMMM yyyy")) + QStringLiteral("  ▾"), _content);
    selector->setObjectName(QStringLiteral("dateSelector"));
    selector->setProperty("flat", true);
    selector->setToolTip(tr("Choose the day the figures are about"));
    selector->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #1A1C1E; border: 1px solid "
                                           "#E0E0E0; border-radius: 10px; padding: 6px 12px; }"));
    connect(selector, &QPushButton::clicked, this, [this] { _selectDate(); });
    return selector;
}

// The greeting and the shop; refresh and "New Invoice".
QLayout *DashboardPage::_buildHeader()
{
    // Makes a click handler for one page. The inner function carries its own copies of this and
    // the index, so it stays valid after the builder has returned, and the provider is looked up
    // only on the click. Indexes count from 0: 1 is Billing, which the tooltip below gives as
    // Ctrl+2.
    const auto go = [this](int page) { return [this, page] { _container.read(navigationProvider).setIndex(page); }; };
    auto *header = new QHBoxLayout;
    auto *greeting = new QVBoxLayout;
    greeting->setSpacing(4);
    // Until the shop details arrive, or when no owner is entered, the greeting ends plainly as in
    // "Good Morning!"; with an owner the name follows after a comma.
    const QString greetingText = _getGreeting()
        + (_ownerName.isEmpty() ? QStringLiteral("!") : QStringLiteral(", ") + _ownerName + QStringLiteral("!"));
    greeting->addWidget(
        label(greetingText, 21, QFont::Black, AppTheme::onSurface, _content, QStringLiteral("greeting")));
    // Without a shop name the line is not built at all, so textOf("shopLine") gives an empty
    // string and an address alone is not shown. The bullet appears only when there is an address
    // after it.
    if (!_shopName.isEmpty()) {
        auto *shopLine = new QHBoxLayout;
        shopLine->setSpacing(6);
        auto *icon = new QLabel(_content);
        icon->setPixmap(AppIcons::pixmap(AppIcon::Storefront, AppTheme::grey, 18));
        shopLine->addWidget(icon);
        shopLine->addWidget(
            label(_shopName + (_shopAddress.isEmpty() ? QString() : QStringLiteral(" • ") + _shopAddress), 10,
                  QFont::Normal, AppTheme::grey, _content, QStringLiteral("shopLine")));
        shopLine->addStretch(1);
        greeting->addLayout(shopLine);
    }
    header->addLayout(greeting, 1);
    auto *refresh = new QToolButton(_content);
    refresh->setObjectName(QStringLiteral("refreshDashboard"));
    refresh->setIcon(AppIcons::icon(AppIcon::Refresh, AppTheme::primary));
    refresh->setIconSize(QSize(22, 22));
    refresh->setToolTip(tr("Refresh Dashboard"));
    refresh->setAccessibleName(tr("Refresh Dashboard"));
    // Both sources of the page are asked again. The figures return through the watch on the
    // reports provider, the names through the handler in _loadProfileData(), so each redraws the
    // page by itself.
    connect(refresh, &QToolButton::clicked, this, [this] {
        _container.read(reportsProvider).refresh();
        _loadProfileData();
    });
    header->addWidget(refresh, 0, Qt::AlignVCenter);
    auto *newInvoice = new QPushButton(AppIcons::icon(AppIcon::Add, Qt::white, 18), tr("New Invoice"), _content);
    newInvoice->setObjectName(QStringLiteral("newInvoice"));
    newInvoice->setToolTip(tr("Go to Billing (Ctrl+2)"));
    connect(newInvoice, &QPushButton::clicked, this, go(1));
    header->addWidget(newInvoice, 0, Qt::AlignVCenter);
    return header;
}

// The day's revenue, UPI sales and invoices, and the low-stock count; each opens its page.
QLayout *DashboardPage::_buildFigures(const ReportsState &state, bool isToday)
{
    const auto go = [this](int page) { return [this, page] { _container.read(navigationProvider).setIndex(page); }; };
    auto *cards = new QHBoxLayout;
    cards->setSpacing(16);
    // Revenue is what the day's sales come to after the goods taken back on it.
    QWidget *revenue = _buildStatCard(kBlue, AppIcon::Wallet, go(4), isToday ? tr("Today's Revenue") : tr("Revenue"),
                                      NumberFormat::rupees(state.day.net()), QStringLiteral("revenue"), true);
    // Decided by the number of returns, not by their amount, so a day with none shows no second
    // line. With sales of 5000 and returns of 400 the line gives both amounts, which explains why
    // the figure above is below the sales.
    if (state.day.returnCount != 0) {
        const QString detail = tr("Sales %1 - Returns %2")
                                   .arg(NumberFormat::rupees(state.day.total), NumberFormat::rupees(state.day.returns));
        QLabel *returns =
            label(detail, 9, QFont::Medium, QColor(0xE3, 0xF2, 0xFD), revenue, QStringLiteral("revenueReturns"));
        // Needed here because _buildStatCard() had already treated its children when this label
        // was made; without it a click on the line would miss the card.
        returns->setAttribute(Qt::WA_TransparentForMouseEvents);
        revenue->layout()->addWidget(returns);
        // Takes the place of the card's title as tooltip, which keeps the two amounts readable
        // where the line is cut short.
        revenue->setToolTip(detail);
    }
    cards->addWidget(revenue);
    QWidget *upi = _buildStatCard(kTeal, AppIcon::QrCode, go(4), tr("UPI Sales"), NumberFormat::rupees(state.day.upi),
                                  QStringLiteral("upi"));
    // The other modes' takings under it, so the three add up to the revenue.
    const QString others =
        tr("Cash %1 · Card %2").arg(NumberFormat::rupees(state.day.cash), NumberFormat::rupees(state.day.card));
    QLabel *otherModes = label(others, 9, QFont::Medium, AppTheme::grey, upi, QStringLiteral("otherModes"));
    otherModes->setAttribute(Qt::WA_TransparentForMouseEvents);
    upi->layout()->addWidget(otherModes);
    upi->setToolTip(others);
    cards->addWidget(upi);
    cards->addWidget(_buildStatCard(kBlue, AppIcon::Receipt, go(2), isToday ? tr("Invoices Today") : tr("Invoices"),
                                    QString::number(state.day.count), QStringLiteral("invoices")));
    // The count comes from the state itself and not from its day part, so its title has no wording
    // for "today".
    cards->addWidget(_buildStatCard(AppTheme::danger, AppIcon::Warning, go(3), tr("Low Stock Items"),
                                    QString::number(state.lowStockItems.size()), QStringLiteral("lowStock")));
    // The cards share one height: a card with a line under its figure makes them all taller.
    for (int i = 0; i < cards->count(); ++i) {
        QWidget *card = cards->itemAt(i)->widget();
        card->setSizePolicy(card->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    }
    return cards;
}

// The day's five newest invoices beside the tips.
QLayout *DashboardPage::_buildTransactionsAndTips(const ReportsState &state)
{
    const auto go = [this](int page) { return [this, page] { _container.read(navigationProvider).setIndex(page); }; };
    auto *panels = new QHBoxLayout;
    panels->setSpacing(16);
    auto *transactions = new QFrame(_content);
    transactions->setObjectName(QStringLiteral("transactionsPanel"));
    // The style is tied to the object name because the separator lines inside are frames too and
    // would otherwise take the same border and background.
    transactions->setStyleSheet(QStringLiteral(
        "QFrame#transactionsPanel { background: white; border: 1px solid #E6E6E6; border-radius: 16px; }"));
    auto *tLayout = new QVBoxLayout(transactions);
    tLayout->setContentsMargins(20, 16, 20, 16);
    auto *tHeader = new QHBoxLayout;
    auto *tTitles = new QVBoxLayout;
    tTitles->addWidget(label(tr("Recent Transactions"), 13, QFont::Bold, AppTheme::onSurface, transactions));
    tTitles->addWidget(label(english().toString(state.selectedDate, QStringLiteral("dd MMMM yyyy")), 9, QFont::Normal,
                             AppTheme::grey, transactions, QStringLiteral("transactionsDate")));
    tHeader->addLayout(tTitles, 1);
    auto *viewAll = new QPushButton(tr("View All"), transactions);
    viewAll->setProperty("flat", true);
    viewAll->setObjectName(QStringLiteral("viewAll"));
    connect(viewAll, &QPushButton::clicked, this, go(2));
    tHeader->addWidget(viewAll, 0, Qt::AlignTop);
    tLayout->addLayout(tHeader);
    auto *divider = new QFrame(transactions);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    tLayout->addWidget(divider);

    // dayRows holds row numbers in this list, so the two have to come from the same state. The
    // pointer is followed before the loop and therefore has to be set even on a day without
    // invoices.
    const InvoiceList &list = *state.recentInvoices;
    int shown = 0;
    // Follows the order of dayRows and stops after five, so which invoices appear depends on how
    // that list is sorted.
    for (const qsizetype i : state.dayRows) {
        if (shown == 5)
            break;
        // Draws a line before every row but the first and counts the row in the same step: five
        // invoices get four lines, and none hangs at the end.
        if (shown++ > 0) {
            auto *line = new QFrame(transactions);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: #F2F2F2;"));
            tLayout->addWidget(line);
        }
        auto *row = new QWidget(transactions);
        // This name ties three places together: the hover style just below, and transactionRows(),
        // which looks rows up by it.
        row->setObjectName(QStringLiteral("transaction"));
        row->setAttribute(Qt::WA_Hover);
        // A plain QWidget does not paint a style sheet background without this attribute, and the
        // hover attribute makes it repaint as the pointer comes and goes.
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QStringLiteral("QWidget#transaction:hover { background: #F7FAFF; border-radius: 8px; }"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(6, 8, 6, 8);
        rowLayout->setSpacing(12);
        rowLayout->addWidget(AppIcons::tile(AppIcon::Receipt, kBlue, 40, 20, 20, row));
        auto *texts = new QVBoxLayout;
        auto *titleLine = new QHBoxLayout;
        const QString name = list.customerName(i);
        // The name is trimmed only for the test: one made of spaces becomes "Walk-in Customer",
        // while any other is shown exactly as stored.
        titleLine->addWidget(
            label(name.trimmed().isEmpty() ? tr("Walk-in Customer") : name, 10, QFont::Bold, AppTheme::onSurface, row));
        // An exact match with the stored word; every other mode gets the purple chip and the name
        // chipOther.
        const bool cash = list.paymentMode(i) == QStringLiteral("Cash");
        QLabel *chip =
            label(list.paymentMode(i), 8, QFont::Bold, cash ? QColor(0x2E, 0x7D, 0x32) : QColor(0x7B, 0x1F, 0xA2), row);
        // Added to the style that label() has set and not put in its place, so the text keeps that
        // styling.
        chip->setStyleSheet(chip->styleSheet()
                            + QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px;")
                                  .arg(cash ? QStringLiteral("#E8F5E9") : QStringLiteral("#F3E5F5")));
        chip->setObjectName(cash ? QStringLiteral("chipCash") : QStringLiteral("chipOther"));
        titleLine->addWidget(chip);
        titleLine->addStretch(1);
        texts->addLayout(titleLine);
        // The time uses a 12-hour clock with two digits, so 14:05 reads "02:05 PM".
        texts->addWidget(label(QStringLiteral("#") + list.invoiceNumber(i) + QStringLiteral("  •  ")
                                   + english().toString(list.createdAt(i), QStringLiteral("hh:mm AP")),
                               8.5, QFont::Normal, AppTheme::grey, row));
        rowLayout->addLayout(texts, 1);
        rowLayout->addWidget(label(NumberFormat::rupees(list.total(i)), 11, QFont::Bold, AppTheme::onSurface, row));
        tLayout->addWidget(row);
    }
    // Follows from the loop having counted no row. The picture and sentence stand in for the list,
    // while the panel keeps its heading and "View All".
    if (shown == 0) {
        auto *empty = new QVBoxLayout;
        auto *icon = new QLabel(transactions);
        icon->setPixmap(AppIcons::pixmap(AppIcon::Inbox, QColor(0xBD, 0xBD, 0xBD), 56));
        empty->addWidget(icon, 0, Qt::AlignCenter);
        empty->addWidget(label(tr("No transactions found for this date."), 10, QFont::Normal, AppTheme::grey,
                               transactions, QStringLiteral("noTransactions")),
                         0, Qt::AlignCenter);
        tLayout->addSpacing(20);
        tLayout->addLayout(empty);
        tLayout->addSpacing(20);
    }
    tLayout->addStretch(1);
    // Shares the width 7 to 3 with the tips panel added at the end.
    panels->addWidget(transactions, 7);

    auto *tips = new QFrame(_content);
    tips->setObjectName(QStringLiteral("tipsPanel"));
    tips->setStyleSheet(
        QStringLiteral("QFrame#tipsPanel { border-radius: 16px; background: qlineargradient(x1:0, y1:0, "
                       "x2:1, y2:1, stop:0 #1565C0, stop:1 #1E88E5); }"));
    auto *tipsLayout = new QVBoxLayout(tips);
    tipsLayout->setContentsMargins(20, 16, 20, 16);
    auto *tipsHeader = new QHBoxLayout;
    auto *bulb = new QLabel(tips);
    bulb->setPixmap(AppIcons::pixmap(AppIcon::Lightbulb, Qt::white, 22));
    tipsHeader->addWidget(bulb);
    tipsHeader->addWidget(label(tr("Quick Tips"), 13, QFont::Bold, Qt::white, tips));
    tipsHeader->addStretch(1);
    tipsLayout->addLayout(tipsHeader);
    // Fixed texts that do not look at the state, so the number of units named here has to be kept
    // right by hand.
    const std::pair<QString, QString> tipTexts[] = {
        {tr("Stock Alert"), tr("Check the Stock tab to update items running below 5 units.")},
        {tr("GST Reports"), tr("Navigate to Reports at the month-end for 1-click GST filing data.")},
        {tr("Search Invoices"), tr("Use the Invoices page to reprint lost customer invoices instantly.")},
    };
    // Uses the index to leave out the line before the first tip, so three tips have two lines
    // between them.
    for (size_t t = 0; t < std::size(tipTexts); ++t) {
        if (t > 0) {
            auto *line = new QFrame(tips);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,40);"));
            tipsLayout->addWidget(line);
        }
        QWidget *tip = _buildTipRow(tipTexts[t].first, tipTexts[t].second);
        // Hands the row, made without a parent, to the panel, which then deletes it together with
        // the rest of the content.
        tip->setParent(tips);
        tipsLayout->addWidget(tip);
    }
    tipsLayout->addStretch(1);
    panels->addWidget(tips, 3);
    return panels;
}
