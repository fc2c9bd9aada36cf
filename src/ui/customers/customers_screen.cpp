#include "ui/customers/customers_screen.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/providers/provider_container.h"
#include "core/utils/number_format.h"
#include "services/data_service.h"
#include "services/ledger_papers.h"
#include "services/shop_events.h"
#include "ui/customers/customer_dialogs.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"
#include "ui/widgets/page_scaffold.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { Name, Phone, Balance, Limit, LastPurchase, LastPayment, Columns };

QString dateOr(const std::optional<QDateTime> &at, const QString &none)
{
    return at ? LedgerPapers::dateText(*at) : none;
}

QPushButton *action(QWidget *parent, AppIcon icon, const QString &text, const QString &name, const QKeySequence &keys,
                    bool primary = false)
{
    auto *button =
        new QPushButton(AppIcons::icon(icon, primary ? AppTheme::onPrimary : AppTheme::primary, 18), text, parent);
    button->setObjectName(name);
    if (!primary)
        button->setProperty("flat", true);
    button->setShortcut(keys);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(text, keys.toString(QKeySequence::NativeText)));
    return button;
}

} // namespace

CustomersScreen::CustomersScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , _container(container)
{
    setObjectName(QStringLiteral("customersScreen"));
    QVBoxLayout *layout = PageScaffold::fixedPage(this);
    QHBoxLayout *header = PageScaffold::header(this, tr("Customers"),
                                               tr("The customer book: what each customer owes, and their payments"));
    QPushButton *add = action(this, AppIcon::Add, tr("Add Customer"), QStringLiteral("addCustomer"),
                              QKeySequence(Qt::CTRL | Qt::Key_N), true);
    header->addWidget(add);
    layout->addLayout(header);

    auto *tools = new QHBoxLayout;
    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("customerSearch"));
    _search->setPlaceholderText(tr("Search customers by name or phone..."));
    _search->setAccessibleName(tr("Search customers by name or phone"));
    _search->setClearButtonEnabled(true);
    tools->addWidget(_search, 1);
    _dues = action(this, AppIcon::Wallet, tr("Dues"), QStringLiteral("dues"), QKeySequence(Qt::CTRL | Qt::Key_D));
    _dues->setCheckable(true);
    _dues->setToolTip(tr("Only the customers who owe, the longest owing first (Ctrl+D)"));
    tools->addWidget(_dues);
    layout->addLayout(tools);

    _table = new QTableWidget(0, Columns, this);
    _table->setObjectName(QStringLiteral("customersTable"));
    _table->setAccessibleName(tr("Customers"));
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->verticalHeader()->hide();
    _table->setWordWrap(false);
    _table->setTextElideMode(Qt::ElideRight);
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    _table->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    _table->horizontalHeader()->setMinimumSectionSize(80);
    layout->addWidget(_table, 1);

    auto *actions = new QHBoxLayout;
    _summary = AppTheme::label(QString(), 10, QFont::DemiBold, AppTheme::onSurfaceVariant, this,
                               QStringLiteral("customersSummary"));
    _summary->setWordWrap(true);
    actions->addWidget(_summary, 1);
    QPushButton *edit =
        action(this, AppIcon::Edit, tr("Edit"), QStringLiteral("editCustomer"), QKeySequence(Qt::CTRL | Qt::Key_E));
    QPushButton *statement = action(this, AppIcon::Receipt, tr("Statement"), QStringLiteral("customerStatement"),
                                    QKeySequence(Qt::CTRL | Qt::Key_T));
    QPushButton *receive = action(this, AppIcon::Banknote, tr("Receive Payment"), QStringLiteral("receivePayment"),
                                  QKeySequence(Qt::CTRL | Qt::Key_R), true);
    actions->addWidget(edit);
    actions->addWidget(statement);
    actions->addWidget(receive);
    layout->addLayout(actions);

    connect(add, &QPushButton::clicked, this, &CustomersScreen::addCustomer);
    connect(edit, &QPushButton::clicked, this, &CustomersScreen::editCustomer);
    connect(statement, &QPushButton::clicked, this, &CustomersScreen::showStatement);
    connect(receive, &QPushButton::clicked, this, &CustomersScreen::receivePayment);
    connect(_table, &QTableWidget::cellDoubleClicked, this, &CustomersScreen::showStatement);
    connect(_search, &QLineEdit::textChanged, this, &CustomersScreen::render);
    connect(_dues, &QPushButton::toggled, this, &CustomersScreen::reload);
    // Down from the search goes to the list; Enter in the list shows the statement.
    connect(_search, &QLineEdit::returnPressed, this, [this] {
        if (_table->rowCount() > 0) {
            _table->setFocus();
            _table->selectRow(0);
        }
    });
    auto *enter = new QShortcut(QKeySequence(Qt::Key_Return), _table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, &CustomersScreen::showStatement);
    // A sale on credit elsewhere changes a balance.
    connect(&container.read(shopEventsProvider), &ShopEvents::saleRecorded, this, [this] {
        if (isVisible())
            reload();
    });
    render();
}

void CustomersScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The search takes the keys, so a name or phone can be typed at once, unless a form opened
    // over the page already has them.
    const OverlayHost *host = OverlayHost::of(this);
    if (!isAncestorOf(QApplication::focusWidget()) && !(host && host->count() > 0))
        _search->setFocus();
    reload();
}

void CustomersScreen::reload()
{
    _loading = true;
    DataService &service = _container.read(dataServiceProvider);
    deliver(_dues->isChecked() ? service.loadDues() : service.loadCustomers(), this,
            [this](const QFuture<std::vector<CustomerAccount>> &done) {
                _loading = false;
                try {
                    _accounts = done.result();
                } catch (...) {
                    if (Messenger *messenger = Messenger::of(this))
                        messenger->showMessage(
                            tr("❌ Could not read the customer book: %1").arg(describeCurrentException()),
                            AppTheme::danger);
                }
                render();
            });
}

void CustomersScreen::render()
{
    const std::optional<CustomerAccount> before = selected();
    static const QRegularExpression notDigit(QStringLiteral("[^0-9]"));
    const QString typed = _search->text().trimmed();
    const QString digits = QString(typed).remove(notDigit);
    _shown.clear();
    for (size_t i = 0; i < _accounts.size(); ++i) {
        const Customer &c = _accounts[i].customer;
        const bool byPhone =
            !digits.isEmpty() && QString(c.phone).remove(QRegularExpression(QStringLiteral("[^0-9]"))).contains(digits);
        if (typed.isEmpty() || c.name.contains(typed, Qt::CaseInsensitive) || byPhone)
            _shown.push_back(i);
    }
    const bool dues = _dues->isChecked();
    _table->setHorizontalHeaderLabels({tr("Name"), tr("Phone"), tr("Balance Due"), tr("Credit Limit"),
                                       dues ? tr("Due Since") : tr("Last Purchase"), tr("Last Payment")});
    _table->setRowCount(int(_shown.size()));
    qint64 due = 0;
    int owing = 0;
    for (int row = 0; row < int(_shown.size()); ++row) {
        const CustomerAccount &a = _accounts[_shown[size_t(row)]];
        const QStringList cells{
            a.customer.name,
            a.customer.phone,
            NumberFormat::rupeesFromPaisa(a.balance),
            a.creditLimit ? NumberFormat::rupeesFromPaisa(*a.creditLimit) : tr("No limit"),
            dues ? dateOr(a.dueSince, QStringLiteral("—")) : dateOr(a.lastPurchase, tr("Never")),
            dateOr(a.lastPayment, tr("Never")),
        };
        for (int column = 0; column < Columns; ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            if (column == Balance || column == Limit)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (column == Balance && a.creditLimit && a.balance > *a.creditLimit) {
                item->setForeground(AppTheme::danger);
                item->setToolTip(tr("Over the credit limit of %1").arg(NumberFormat::rupeesFromPaisa(*a.creditLimit)));
            } else if (column == Name) {
                item->setToolTip(cells[column]);
            }
            _table->setItem(row, column, item);
        }
        if (a.balance > 0) {
            due += a.balance;
            ++owing;
        }
        if (before && before->customer.id == a.customer.id)
            _table->selectRow(row);
    }
    if (_accounts.empty())
        _summary->setText(_loading   ? tr("Reading the customer book...")
                              : dues ? tr("No customer owes anything.")
                                     : tr("No customers yet: add one, or give a buyer's name and phone on a "
                                          "bill."));
    else
        _summary->setText(
            tr("%1 shown · %2 due from %3").arg(_shown.size()).arg(NumberFormat::rupeesFromPaisa(due)).arg(owing));
    if (!_table->selectionModel()->hasSelection() && _table->rowCount() > 0)
        _table->selectRow(0);
}

QStringList CustomersScreen::rowTexts() const
{
    QStringList rows;
    for (int row = 0; row < _table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < Columns; ++column)
            cells << _table->item(row, column)->text();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

std::optional<CustomerAccount> CustomersScreen::selected() const
{
    const QModelIndexList rows = _table->selectionModel()->selectedRows();
    if (rows.isEmpty() || size_t(rows.front().row()) >= _shown.size())
        return std::nullopt;
    return _accounts[_shown[size_t(rows.front().row())]];
}

void CustomersScreen::addCustomer()
{
    openCustomer(std::nullopt);
}

void CustomersScreen::editCustomer()
{
    if (const std::optional<CustomerAccount> account = selected())
        openCustomer(account);
}

void CustomersScreen::openCustomer(const std::optional<CustomerAccount> &account)
{
    OverlayHost *host = OverlayHost::of(this);
    if (!host)
        return;
    const bool adding = !account;
    host->showDialog(
        CustomerDialog::create(
            _container, account,
            [this, adding](const CustomerAccount &saved) {
                if (Messenger *messenger = Messenger::of(this))
                    messenger->showMessage(
                        (adding ? tr("✅ %1 is in the customer book") : tr("✅ %1 is saved")).arg(saved.customer.name),
                        AppTheme::success, 4000);
                reload();
            }),
        false);
}

void CustomersScreen::receivePayment()
{
    const std::optional<CustomerAccount> account = selected();
    if (!account)
        return;
    if (OverlayHost *host = OverlayHost::of(this))
        host->showDialog(
            ReceivePaymentDialog::create(_container, *account, this, [this](const Receipt &) { reload(); }), false);
}

void CustomersScreen::showStatement()
{
    const std::optional<CustomerAccount> account = selected();
    if (!account)
        return;
    if (OverlayHost *host = OverlayHost::of(this))
        host->showDialog(StatementDialog::create(_container, *account, this), false);
}
