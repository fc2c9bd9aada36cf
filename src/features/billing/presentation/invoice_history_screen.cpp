#include "features/billing/presentation/invoice_history_screen.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_time_text.h"
#include "core/utils/number_format.h"
#include "core/utils/print_helper.h"
#include "core/widgets/messenger.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "features/billing/presentation/invoice_history_model.h"
#include "features/reports/presentation/reports_provider.h"
#include "services/data_service.h"
#include "services/invoice_document.h"
#include "services/printing_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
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
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using AppTheme::label;

QString money(double amount)
{
    return QStringLiteral("₹") + NumberFormat::fixed2(amount);
}

// The payment chip and the eye button, painted.
class HistoryDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == InvoiceHistoryModel::Payment) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->fillRect(option.rect,
                        option.state & QStyle::State_MouseOver ? QColor(0xF7, 0xFA, 0xFF) : QColor(Qt::white));
            const bool cash = index.data(InvoiceHistoryModel::CashRole).toBool();
            const QString text = index.data().toString();
            const QFont font = AppTheme::font(8.5, QFont::Bold);
            const qreal w = QFontMetrics(font).horizontalAdvance(text) + 20;
            const QRectF chip(option.rect.left() + 8, option.rect.center().y() - 12, w, 24);
            p->setPen(Qt::NoPen);
            p->setBrush(cash ? QColor(0xE8, 0xF5, 0xE9) : QColor(0xF3, 0xE5, 0xF5));
            p->drawRoundedRect(chip, 12, 12);
            p->setPen(cash ? QColor(0x2E, 0x7D, 0x32) : QColor(0x7B, 0x1F, 0xA2));
            p->setFont(font);
            p->drawText(chip, Qt::AlignCenter, text);
            p->restore();
            return;
        }
        if (index.column() == InvoiceHistoryModel::Action) {
            p->fillRect(option.rect,
                        option.state & QStyle::State_MouseOver ? QColor(0xF7, 0xFA, 0xFF) : QColor(Qt::white));
            const QPoint at(option.rect.left() + 12, option.rect.center().y() - 11);
            p->drawPixmap(at, AppIcons::pixmap(AppIcon::Search, AppTheme::primary, 22));
            return;
        }
        QStyleOptionViewItem plain = option;
        plain.state &= ~QStyle::State_HasFocus;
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
    _search->setPlaceholderText(tr("Search by Invoice # or Customer name..."));
    _search->addAction(AppIcons::icon(AppIcon::Search, AppTheme::grey), QLineEdit::LeadingPosition);
    _search->setMinimumHeight(40);
    _search->setToolTip(tr("Search (Ctrl+F or /); Down or Enter goes to the results"));
    _search->installEventFilter(this);
    connect(_search, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    filters->addWidget(_search, 3);
    _monthBox->addItems(InvoiceHistoryModel::monthChoices());
    _monthBox->setObjectName(QStringLiteral("monthBox"));
    _monthBox->setMinimumHeight(40);
    connect(_monthBox, &QComboBox::currentTextChanged, this, [this] { applyFilter(); });
    filters->addWidget(_monthBox, 1);
    _yearBox->setObjectName(QStringLiteral("yearBox"));
    _yearBox->setMinimumHeight(40);
    _yearBox->addItem(QStringLiteral("All"));
    connect(_yearBox, &QComboBox::activated, this, [this] {
        _selectedYear = _yearBox->currentText();
        applyFilter();
    });
    filters->addWidget(_yearBox, 1);
    layout->addLayout(filters);

    auto *loading = new QWidget(_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(loading), 0, Qt::AlignCenter);
    _body->addWidget(loading);
    auto *frame = new QFrame(_body);
    frame->setObjectName(QStringLiteral("tableFrame"));
    frame->setStyleSheet(
        QStringLiteral("QFrame#tableFrame { background: white; border: 1px solid #E6E6E6; border-radius: 12px; }"));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    _table->setObjectName(QStringLiteral("historyTable"));
    _table->setModel(_model);
    _table->setItemDelegate(new HistoryDelegate(_table));
    _table->setShowGrid(false);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setMouseTracking(true);
    _table->setCursor(Qt::PointingHandCursor);
    _table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _table->setToolTip(tr("Click or press Enter to see the invoice"));
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    _table->verticalHeader()->setDefaultSectionSize(56);
    QHeaderView *columns = _table->horizontalHeader();
    columns->setFixedHeight(60);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionResizeMode(QHeaderView::Stretch);
    columns->setSectionResizeMode(InvoiceHistoryModel::Action, QHeaderView::Fixed);
    columns->resizeSection(InvoiceHistoryModel::Action, 90);
    connect(_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        _showInvoiceDetails(_model->invoices()->invoice(_model->invoiceAt(index.row())));
    });
    connect(_table, &QTableView::activated, this, [this](const QModelIndex &index) {
        _showInvoiceDetails(_model->invoices()->invoice(_model->invoiceAt(index.row())));
    });
    frameLayout->addWidget(_table);
    _body->addWidget(frame);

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
    _body->setCurrentIndex(state.isLoading ? 0 : 1);
    if (state.isLoading)
        return;
    _model->setInvoices(state.recentInvoices);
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
        _table->setFocus();
}

bool InvoiceHistoryScreen::eventFilter(QObject *watched, QEvent *event)
{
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
    _model->setFilter(_search->text(), _monthBox->currentText(), _selectedYear);
    const QSignalBlocker quiet(_yearBox);
    _yearBox->setCurrentText(_model->yearInForce());
}

void InvoiceHistoryScreen::_showInvoiceDetails(const Invoice &invoice)
{
    deliver(_container.read(dataServiceProvider).loadInvoiceDetails(invoice), this,
            [this, number = invoice.invoiceNumber](const QFuture<InvoiceDetails> &done) {
                try {
                    const InvoiceDetails details = done.result();
                    openDetailsDialog(details.invoice, details.shop);
                } catch (...) {
                    const QString error = describeCurrentException();
                    qWarning().noquote() << QStringLiteral("Invoice Error: ") + number + QStringLiteral(": ") + error;
                    if (Messenger *messenger = Messenger::of(this))
                        messenger->showMessage(tr("❌ Could not open invoice %1: %2").arg(number, error),
                                               AppTheme::danger);
                }
            });
}

QWidget *InvoiceHistoryScreen::openDetailsDialog(const Invoice &invoice, const ShopDetails &shop)
{
    OverlayHost *host = OverlayHost::of(this);
    if (!host)
        return nullptr;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime &created = invoice.createdAt;

    auto *dialog = new QFrame;
    dialog->setObjectName(QStringLiteral("invoiceDetails"));
    dialog->setFixedWidth(650);
    dialog->setStyleSheet(QStringLiteral("QFrame#invoiceDetails { background: white; border-radius: 16px; }"));
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *band = new QWidget(dialog);
    band->setObjectName(QStringLiteral("band"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral(
        "QWidget#band { background: #0D47A1; border-top-left-radius: 16px; border-top-right-radius: 16px; }"));
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(24, 14, 12, 14);
    bandLayout->addWidget(label(tr("TAX INVOICE"), 14, QFont::Bold, Qt::white, band));
    bandLayout->addStretch(1);
    auto *print = new QToolButton(band);
    print->setObjectName(QStringLiteral("printInvoice"));
    print->setIcon(AppIcons::icon(AppIcon::Print, Qt::white, 22));
    print->setIconSize(QSize(22, 22));
    print->setToolTip(tr("Print Invoice (Ctrl+P)"));
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    print->setAccessibleName(tr("Print Invoice"));
    auto *close = new QToolButton(band);
    close->setObjectName(QStringLiteral("closeDetails"));
    close->setText(QStringLiteral("✕"));
    close->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 14pt; }"));
    close->setToolTip(tr("Close (Esc)"));
    close->setAccessibleName(tr("Close"));
    bandLayout->addWidget(print);
    bandLayout->addWidget(close);
    outer->addWidget(band);

    auto *scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    body->setStyleSheet(QStringLiteral("background: white;"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(12);

    auto *top = new QHBoxLayout;
    auto *shopColumn = new QVBoxLayout;
    shopColumn->setSpacing(2);
    QLabel *shopName = label(shop.name.toUpper(), 16, QFont::Bold, AppTheme::onSurface, body);
    shopName->setWordWrap(true);
    shopColumn->addWidget(shopName);
    for (const QString &line : {shop.address, QString(tr("GSTIN: ") + shop.gstin), QString(tr("Ph: ") + shop.phone)}) {
        QLabel *l = label(line, 9, QFont::Normal, AppTheme::onSurfaceVariant, body);
        l->setWordWrap(true);
        shopColumn->addWidget(l);
    }
    top->addLayout(shopColumn, 1);
    auto *meta = new QVBoxLayout;
    meta->setSpacing(6);
    const auto metaItem = [&](const QString &caption, const QString &value, const QString &name) {
        auto *item = new QVBoxLayout;
        item->setSpacing(0);
        QLabel *c = label(caption, 8, QFont::Normal, AppTheme::grey, body);
        c->setAlignment(Qt::AlignRight);
        QLabel *v = label(value, 10, QFont::Bold, AppTheme::onSurface, body);
        v->setAlignment(Qt::AlignRight);
        v->setObjectName(name);
        item->addWidget(c);
        item->addWidget(v);
        meta->addLayout(item);
    };
    metaItem(tr("Invoice #"), invoice.invoiceNumber, QStringLiteral("metaNumber"));
    metaItem(tr("Date"), english.toString(created, QStringLiteral("dd MMM yyyy")), QStringLiteral("metaDate"));
    metaItem(tr("Time"), english.toString(created, QStringLiteral("hh:mm AP")), QStringLiteral("metaTime"));
    top->addLayout(meta);
    layout->addLayout(top);
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    layout->addWidget(divider);

    layout->addWidget(label(tr("BILL TO"), 8, QFont::Bold, AppTheme::grey, body));
    QLabel *customer = label(InvoiceDocument::billTo(invoice), 11, QFont::Bold, AppTheme::onSurface, body);
    customer->setObjectName(QStringLiteral("billTo"));
    customer->setWordWrap(true);
    layout->addWidget(customer);
    if (invoice.customerPhone && *invoice.customerPhone != QStringLiteral("N/A")) {
        QLabel *phone =
            label(tr("Phone: ") + *invoice.customerPhone, 9, QFont::Normal, AppTheme::onSurfaceVariant, body);
        phone->setObjectName(QStringLiteral("billToPhone"));
        layout->addWidget(phone);
    }

    // The lines: shares 3, 1, 2, 1, 1, 2 of the width.
    auto *lines = new QFrame(body);
    lines->setObjectName(QStringLiteral("itemsTable"));
    auto *grid = new QGridLayout(lines);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    const int shares[] = {3, 1, 2, 1, 1, 2};
    const Qt::Alignment aligns[] = {Qt::AlignLeft,  Qt::AlignHCenter, Qt::AlignRight,
                                    Qt::AlignRight, Qt::AlignRight,   Qt::AlignRight};
    const QStringList headings{tr("PRODUCT"), tr("QTY"), tr("PRICE"), tr("DISC"), tr("GST"), tr("TOTAL")};
    for (int c = 0; c < 6; ++c) {
        grid->setColumnStretch(c, shares[c]);
        QLabel *h = label(headings[c], 8.5, QFont::Bold, AppTheme::onSurfaceVariant, lines);
        h->setAlignment(aligns[c] | Qt::AlignVCenter);
        h->setStyleSheet(h->styleSheet() + QStringLiteral("background: #F1F3F6; padding: 8px 4px;"));
        grid->addWidget(h, 0, c);
    }
    int r = 1;
    for (const InvoiceItem &item : invoice.items) {
        const QStringList cells{item.productName.isEmpty() ? tr("Unknown Item") : item.productName,
                                QString::number(item.quantity),
                                NumberFormat::fixed2(item.price),
                                item.discount > 0 ? QString(QStringLiteral("-") + NumberFormat::fixed2(item.discount))
                                                  : QStringLiteral("-"),
                                NumberFormat::fixed2(item.gstAmount),
                                money(item.total)};
        for (int c = 0; c < 6; ++c) {
            QLabel *cell = label(cells[c], 9, c == 5 ? QFont::Bold : QFont::Normal, AppTheme::onSurface, lines);
            cell->setAlignment(aligns[c] | Qt::AlignVCenter);
            cell->setWordWrap(c == 0);
            cell->setObjectName(QStringLiteral("cell_%1_%2").arg(r).arg(c));
            cell->setStyleSheet(cell->styleSheet()
                                + QStringLiteral("padding: 8px 4px; border-bottom: 1px solid #EEEEEE;"));
            grid->addWidget(cell, r, c);
        }
        ++r;
    }
    layout->addWidget(lines);

    auto *totalsRow = new QHBoxLayout;
    totalsRow->addStretch(1);
    auto *totals = new QFrame(body);
    totals->setObjectName(QStringLiteral("totalsBox"));
    totals->setFixedWidth(280);
    auto *totalsLayout = new QVBoxLayout(totals);
    totalsLayout->setContentsMargins(0, 8, 0, 0);
    totalsLayout->setSpacing(6);
    const auto summary = [&](const QString &text, const QString &value, bool grand) {
        auto *row = new QHBoxLayout;
        row->addWidget(label(text, grand ? 12 : 9.5, grand ? QFont::Bold : QFont::Normal,
                             grand ? AppTheme::onSurface : AppTheme::onSurfaceVariant, totals));
        row->addStretch(1);
        QLabel *v =
            label(value, grand ? 15 : 9.5, QFont::Bold, grand ? AppTheme::primary : AppTheme::onSurface, totals);
        v->setObjectName(QStringLiteral("amount_") + text);
        row->addWidget(v);
        totalsLayout->addLayout(row);
    };
    summary(tr("Subtotal"), money(invoice.subtotal), false);
    summary(tr("CGST"), money(invoice.cgst), false);
    summary(tr("SGST"), money(invoice.sgst), false);
    auto *line = new QFrame(totals);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    totalsLayout->addWidget(line);
    summary(tr("GRAND TOTAL"), money(invoice.total), true);
    totalsRow->addWidget(totals);
    layout->addLayout(totalsRow);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    const QPointer<QFrame> guard(dialog);
    connect(close, &QToolButton::clicked, dialog, [host, guard] {
        if (guard)
            host->dismiss(guard);
    });
    connect(print, &QToolButton::clicked, dialog, [this, dialog, invoice, shop] {
        PrintHelper::showPrintOptions(dialog, [this, invoice, shop](const QString &layoutKey) {
            _container.read(printingServiceProvider)
                .reprint(layoutKey, invoice, shop, _container.platform().clock->now());
        });
    });
    dialog->setMinimumHeight(qMin(560, height() - 40));
    host->showDialog(dialog, true);
    return dialog;
}
