#include "ui/billing/invoice_history_screen.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/providers/provider_container.h"
#include "core/utils/date_time_text.h"
#include "core/utils/number_format.h"
#include "services/data_service.h"
#include "services/invoice_document.h"
#include "services/printing_service.h"
#include "services/state_providers.h"
#include "shop/billing/invoice_history_model.h"
#include "ui/billing/invoice_details_dialog.h"
#include "ui/billing/return_dialog.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/data_problem.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/print_helper.h"
#include "ui/widgets/progress_spinner.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using AppTheme::label;

// The payment chip and the eye button, painted.
class HistoryDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every cell of a row, the chip's and the button's too, on the row's one background.
    static QColor background(const QStyleOptionViewItem &option)
    {
        if (option.state & QStyle::State_Selected)
            return QColor(0xE3, 0xF2, 0xFD);
        if (option.state & QStyle::State_MouseOver)
            return QColor(0xF7, 0xFA, 0xFF);
        return Qt::white;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->fillRect(option.rect, background(option));
        if (index.column() == InvoiceHistoryModel::Payment) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            const QString text = index.data().toString();
            const QFont font = AppTheme::font(8.5, QFont::Bold);
            const qreal w = QFontMetrics(font).horizontalAdvance(text) + 20;
            const QRectF chip(option.rect.left() + 8, option.rect.center().y() - 12, w, 24);
            p->setPen(Qt::NoPen);
            p->setBrush(AppTheme::modeTint(text));
            p->drawRoundedRect(chip, 12, 12);
            p->setPen(AppTheme::modeInk(text));
            p->setFont(font);
            p->drawText(chip, Qt::AlignCenter, text);
            p->restore();
            return;
        }
        if (index.column() == InvoiceHistoryModel::Action) {
            const QPoint at(option.rect.left() + 8, option.rect.center().y() - 11);
            p->drawPixmap(at, AppIcons::pixmap(AppIcon::Search, AppTheme::primary, 22));
            return;
        }
        // The text starts where its heading's does: the headings' 8 px padding, less the 3 px
        // the style itself leaves before a cell's text.
        QStyleOptionViewItem plain = option;
        plain.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_MouseOver);
        plain.rect.adjust(5, 0, 0, 0);
        QStyledItemDelegate::paint(p, plain, index);
    }
};

} // namespace

InvoiceHistoryScreen::InvoiceHistoryScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , _container(container)
    , _search(new QLineEdit(this))
    , _monthBox(new QComboBox(this))
    , _yearBox(new QComboBox(this))
    , _kindBox(new QComboBox(this))
    , _body(new QStackedWidget(this))
    , _table(new QTableView(this))
    , _model(new InvoiceHistoryModel(this))
{
    QVBoxLayout *layout = PageScaffold::fixedPage(this);
    QHBoxLayout *header =
        PageScaffold::header(this, tr("Invoice History"), tr("Search and audit all transaction records"));
    auto *refresh = new QPushButton(AppIcons::icon(AppIcon::Refresh, Qt::white, 18), tr("Refresh"), this);
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setToolTip(tr("Reload the invoices (F5)"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    connect(refresh, &QPushButton::clicked, this, [this] { _container.read(reportsProvider).refresh(); });
    header->addWidget(refresh, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(12);
    _search->setObjectName(QStringLiteral("historySearch"));
    AppIcons::iconField(_search, AppIcon::Search, tr("Search by Invoice # or Customer name..."));
    _search->setMinimumHeight(40);
    _search->setToolTip(tr("Search (Ctrl+F or /); Down or Enter goes to the results"));
    _search->installEventFilter(this);
    connect(_search, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    filters->addWidget(_search, 3);
    _monthBox->addItems(InvoiceHistoryModel::monthChoices());
    _monthBox->setObjectName(QStringLiteral("monthBox"));
    _monthBox->setMinimumHeight(40);
    connect(_monthBox, &QComboBox::currentTextChanged, this, [this] { applyFilter(); });
    // Each filter says what it chooses, reached by its letter too (Alt+M, Alt+Y).
    const auto filterLabel = [this, filters](const QString &text, QComboBox *box) {
        auto *label = new QLabel(text, this);
        label->setObjectName(box->objectName() + QStringLiteral("Label"));
        label->setBuddy(box);
        box->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        filters->addWidget(label);
    };
    filterLabel(tr("&Month"), _monthBox);
    filters->addWidget(_monthBox, 1);
    _yearBox->setObjectName(QStringLiteral("yearBox"));
    _yearBox->setMinimumHeight(40);
    _yearBox->addItem(QStringLiteral("All"));
    connect(_yearBox, &QComboBox::activated, this, [this] {
        _selectedYear = _yearBox->currentText();
        applyFilter();
    });
    filterLabel(tr("&Year"), _yearBox);
    filters->addWidget(_yearBox, 1);
    // Invoices, the credit notes issued against them, or both.
    _kindBox->setObjectName(QStringLiteral("kindBox"));
    _kindBox->setMinimumHeight(40);
    _kindBox->addItems(InvoiceHistoryModel::kindChoices());
    connect(_kindBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (_model->setKind(InvoiceHistoryModel::Kind(qMax(index, 0))))
            _table->scrollToTop();
    });
    filterLabel(tr("S&how"), _kindBox);
    filters->addWidget(_kindBox, 1);
    layout->addLayout(filters);

    auto *loading = new QWidget(_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(loading), 0, Qt::AlignCenter);
    _body->addWidget(loading);
    auto *frame = new QFrame(_body);
    frame->setObjectName(QStringLiteral("tableFrame"));
    // The rounded frame shows the table's focus; the table's own square focus line would stand
    // inside it.
    frame->setStyleSheet(
        QStringLiteral("QFrame#tableFrame { background: white; border: 1px solid #E6E6E6; border-radius: 12px; }"
                       "QFrame#tableFrame[focused=\"true\"] { border: 1px solid #0061A4; }"
                       "QTableView#historyTable, QTableView#historyTable:focus { border: none; }"));
    _tableFrame = frame;
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    _table->setObjectName(QStringLiteral("historyTable"));
    _table->installEventFilter(this);
    _table->setModel(_model);
    _table->setItemDelegate(new HistoryDelegate(_table));
    _table->setShowGrid(false);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One Tab stop: the arrows move inside the table, Tab leaves it.
    _table->setTabKeyNavigation(false);
    _table->setMouseTracking(true);
    _table->setCursor(Qt::PointingHandCursor);
    _table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _table->setToolTip(tr("Click or press Enter to see the invoice; Ctrl+R takes goods back against it"));
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    _table->verticalHeader()->setDefaultSectionSize(56);
    QHeaderView *columns = _table->horizontalHeader();
    columns->setFixedHeight(60);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionResizeMode(QHeaderView::Stretch);
    columns->setSectionResizeMode(InvoiceHistoryModel::Action, QHeaderView::Fixed);
    columns->resizeSection(InvoiceHistoryModel::Action, 90);
    // An invoice number is never cut: its column is as wide as the longest one, in bold.
    QFont bold = _table->font();
    bold.setBold(true);
    columns->setSectionResizeMode(InvoiceHistoryModel::Number, QHeaderView::Fixed);
    columns->resizeSection(InvoiceHistoryModel::Number,
                           QFontMetrics(bold).horizontalAdvance(QStringLiteral("INV-8888888888888")) + 32);
    // A credit note's row opens the invoice it is against, with the note among its returns.
    connect(_table, &QTableView::clicked, this,
            [this](const QModelIndex &index) { _showInvoiceDetails(_model->invoiceOf(index.row())); });
    connect(_table, &QTableView::activated, this,
            [this](const QModelIndex &index) { _showInvoiceDetails(_model->invoiceOf(index.row())); });
    frameLayout->addWidget(_table);
    _body->addWidget(frame);

    // Goods taken back against the invoice of the row in hand (a credit note's: its invoice).
    auto *giveBack = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    giveBack->setContext(Qt::WidgetWithChildrenShortcut);
    connect(giveBack, &QShortcut::activated, this, [this] {
        const QModelIndex current = _table->currentIndex();
        if (current.isValid())
            _startReturn(_model->invoiceOf(current.row()).id.value_or(0));
    });
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        _search->setFocus();
        _search->selectAll();
    });
    layout->addWidget(_body, 1);

    container.watch(reportsProvider, this, [this] { render(); });
    render();
}

bool InvoiceHistoryScreen::isShowingTable() const
{
    return _body->currentIndex() == 1;
}

void InvoiceHistoryScreen::render()
{
    const ReportsState &state = _container.read(reportsProvider).state();
    if (_problem) {
        _body->removeWidget(_problem);
        _problem->deleteLater();
        _problem = nullptr;
    }
    if (!state.isLoading && !state.error.isEmpty()) {
        // An empty list would look like a shop that sold nothing.
        _problem = new QWidget(_body);
        auto *column = new QVBoxLayout(_problem);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(DataProblem::card(_container, state.error, _problem));
        column->addStretch(1);
        _body->setCurrentIndex(_body->addWidget(_problem));
        return;
    }
    _body->setCurrentIndex(state.isLoading ? 0 : 1);
    if (state.isLoading)
        return;
    _model->setInvoices(state.recentInvoices);
    _model->setCreditNotes(state.creditNotes, state.returnedLines);
    // The year box offers the years that have invoices; a chosen year that has gone shows
    // "All" but is kept for when it comes back.
    const QStringList years = _model->yearChoices();
    QStringList shown;
    for (int i = 0; i < _yearBox->count(); ++i)
        shown << _yearBox->itemText(i);
    if (shown != years) {
        const QSignalBlocker quiet(_yearBox);
        _yearBox->clear();
        _yearBox->addItems(years);
    }
    applyFilter();
}

void InvoiceHistoryScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Slash && !qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
        _search->setFocus();
        _search->selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The page's keys (Ctrl+F, "/", arrows, Enter) work as soon as it is shown.
void InvoiceHistoryScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!isAncestorOf(QApplication::focusWidget()))
        (_model->rowCount() > 0 ? static_cast<QWidget *>(_table) : _search)->setFocus();
}

bool InvoiceHistoryScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _table && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        _tableFrame->setProperty("focused", event->type() == QEvent::FocusIn);
        _tableFrame->style()->unpolish(_tableFrame);
        _tableFrame->style()->polish(_tableFrame);
    }
    // From the search, Down or Enter goes to the first result.
    if (watched == _search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) && _model->rowCount() > 0) {
            _table->setFocus();
            _table->setCurrentIndex(_model->index(0, 0));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InvoiceHistoryScreen::applyFilter()
{
    if (_model->setFilter(_search->text(), _monthBox->currentText(), _selectedYear))
        _table->scrollToTop(); // a new list starts at its top
    const QSignalBlocker quiet(_yearBox);
    _yearBox->setCurrentText(_model->yearInForce());
}

void InvoiceHistoryScreen::_showInvoiceDetails(const Invoice &invoice)
{
    // One dialog at a time: the clicks of a double-click, or clicks faster than the dialog
    // opens, ask for it again while it is on its way or already open.
    if (_openingDetails || (_detailsDialog && _detailsDialog->isVisible()))
        return;
    _openingDetails = true;
    deliver(_container.read(dataServiceProvider).loadInvoiceDetails(invoice), this,
            [this, number = invoice.invoiceNumber](const QFuture<InvoiceDetails> &done) {
                _openingDetails = false;
                try {
                    const InvoiceDetails details = done.result();
                    _detailsDialog = openDetailsDialog(details);
                } catch (...) {
                    const QString error = describeCurrentException();
                    qWarning().noquote() << QStringLiteral("Invoice Error: ") + number + QStringLiteral(": ") + error;
                    if (Messenger *messenger = Messenger::of(this))
                        messenger->showMessage(tr("❌ Could not open invoice %1: %2").arg(number, error),
                                               AppTheme::danger);
                }
            });
}

QWidget *InvoiceHistoryScreen::openDetailsDialog(const InvoiceDetails &details)
{
    const Invoice &invoice = details.invoice;
    const ShopDetails &shop = details.shop;
    // Goods taken back: the invoice's lines are read again for what is left of each, and the
    // details give way to the return; once it is recorded they come back with its credit note.
    const auto onReturn = [this, invoice] {
        if (_detailsDialog)
            if (OverlayHost *host = OverlayHost::of(this))
                host->dismiss(_detailsDialog);
        _startReturn(invoice.id.value_or(0));
    };
    InvoiceDetailsDialog::Returns returns;
    returns.notes = details.creditNotes;
    returns.onPrint = [this, invoice, shop](const CreditNote &note, const QString &layoutKey) {
        tellPrinted(_container.read(printingServiceProvider).printCreditNote(layoutKey, note, invoice, shop),
                    tr("credit note %1").arg(note.noteNumber));
    };
    return InvoiceDetailsDialog::open(
        this, invoice, shop,
        [this, invoice, shop](const QString &layoutKey) {
            tellPrinted(_container.read(printingServiceProvider)
                            .reprint(layoutKey, invoice, shop, _container.platform().clock->now()),
                        tr("invoice %1").arg(invoice.invoiceNumber));
        },
        onReturn, returns);
}

void InvoiceHistoryScreen::_startReturn(qint64 invoiceId)
{
    deliver(_container.read(dataServiceProvider).loadForReturn(invoiceId), this,
            [this](const QFuture<DataService::ReturnStart> &done) {
                try {
                    const DataService::ReturnStart start = done.result();
                    if (!start.invoice)
                        throw AppError(tr("The invoice is no longer in the shop's data."));
                    const Invoice invoice = *start.invoice;
                    ReturnDialog::open(this, _container, invoice, start.lines,
                                       [this, invoice](const CreditNote &) { _showInvoiceDetails(invoice); });
                } catch (...) {
                    if (Messenger *messenger = Messenger::of(this))
                        messenger->showMessage(tr("❌ Could not take goods back: %1").arg(describeCurrentException()),
                                               AppTheme::danger);
                }
            });
}

void InvoiceHistoryScreen::tellPrinted(const QFuture<PrintOutcome> &printed, const QString &what)
{
    // A print the disk or the print server refused is told, as a checkout's is; so is one written
    // to a file, with the file's place.
    deliver(printed, this, [this, what](const QFuture<PrintOutcome> &done) {
        Messenger *messenger = Messenger::of(this);
        try {
            const PrintOutcome outcome = done.result();
            if (outcome.kind == PrintOutcome::Kind::SavedToFile && messenger)
                messenger->showMessage(
                    tr("✅ %1 saved to %2")
                        .arg(what.left(1).toUpper() + what.mid(1), QDir::toNativeSeparators(outcome.file)),
                    AppTheme::success, 6000);
        } catch (...) {
            if (messenger)
                messenger->showMessage(tr("❌ Could not print %1: %2").arg(what, describeCurrentException()),
                                       AppTheme::danger);
        }
    });
}
