#include "ui/billing/invoice_details_dialog.h"

#include "core/utils/number_format.h"
#include "services/invoice_document.h"
#include "shop/products/units.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/fitting_scroll_area.h"
#include "ui/widgets/overlay_host.h"
#include "ui/widgets/print_helper.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using AppTheme::label;

} // namespace

QWidget *InvoiceDetailsDialog::open(QWidget *from, const Invoice &invoice, const ShopDetails &shop,
                                    std::function<void(const QString &layoutKey)> onPrint,
                                    std::function<void()> onReturn, const Returns &returns)
{
    OverlayHost *host = OverlayHost::of(from);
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
    bandLayout->setContentsMargins(24, 6, 12, 6);
    bandLayout->addWidget(label(InvoiceDocument::title(invoice), 14, QFont::Bold, Qt::white, band));
    bandLayout->addStretch(1);
    if (onReturn) {
        auto *giveBack = new QToolButton(band);
        giveBack->setObjectName(QStringLiteral("returnItems"));
        giveBack->setText(QObject::tr("Return Items"));
        giveBack->setToolTip(QObject::tr("Take goods back against this invoice (Ctrl+R)"));
        giveBack->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        giveBack->setStyleSheet(QStringLiteral("QToolButton { color: white; font-weight: bold; padding: 4px 8px; }"));
        QObject::connect(giveBack, &QToolButton::clicked, band, [onReturn] { onReturn(); });
        bandLayout->addWidget(giveBack);
    }
    auto *print = new QToolButton(band);
    print->setObjectName(QStringLiteral("printInvoice"));
    print->setIcon(AppIcons::icon(AppIcon::Print, Qt::white, 22));
    print->setIconSize(QSize(22, 22));
    print->setToolTip(QObject::tr("Print Invoice (Ctrl+P)"));
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    print->setAccessibleName(QObject::tr("Print Invoice"));
    auto *close = new QToolButton(band);
    close->setObjectName(QStringLiteral("closeDetails"));
    close->setText(QStringLiteral("✕"));
    close->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 14pt; }"));
    close->setToolTip(QObject::tr("Close (Esc)"));
    close->setAccessibleName(QObject::tr("Close"));
    bandLayout->addWidget(print);
    bandLayout->addWidget(close);
    outer->addWidget(band);

    // As tall as the invoice needs, up to the window's height; longer invoices scroll.
    auto *scroll = new FittingScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("detailsScroll"));
    auto *body = new QWidget(scroll);
    body->setStyleSheet(QStringLiteral("background: white;"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 20);
    layout->setSpacing(8);

    auto *top = new QHBoxLayout;
    auto *shopColumn = new QVBoxLayout;
    shopColumn->setSpacing(2);
    QLabel *shopName = label(shop.name.toUpper(), 16, QFont::Bold, AppTheme::onSurface, body);
    shopName->setWordWrap(true);
    shopColumn->addWidget(shopName);
    // A line the profile has no value for is left out, not shown as a bare caption.
    const QString shopLines[] = {shop.address, shop.gstin.isEmpty() ? QString() : QObject::tr("GSTIN: ") + shop.gstin,
                                 shop.phone.isEmpty() ? QString() : QObject::tr("Ph: ") + shop.phone};
    for (const QString &line : shopLines) {
        if (line.isEmpty())
            continue;
        QLabel *l = label(line, 9, QFont::Normal, AppTheme::onSurfaceVariant, body);
        l->setWordWrap(true);
        shopColumn->addWidget(l);
    }
    shopColumn->addStretch(1);
    top->addLayout(shopColumn, 1);
    // One line for each: the caption in grey, its value in bold at the right.
    auto *meta = new QGridLayout;
    meta->setHorizontalSpacing(10);
    meta->setVerticalSpacing(4);
    const auto metaItem = [&](const QString &caption, const QString &value, const QString &name) {
        const int row = meta->rowCount();
        QLabel *c = label(caption, 8, QFont::Normal, AppTheme::grey, body);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLabel *v = label(value, 10, QFont::Bold, AppTheme::onSurface, body);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setObjectName(name);
        meta->addWidget(c, row, 0);
        meta->addWidget(v, row, 1);
    };
    metaItem(QObject::tr("Invoice #"), invoice.invoiceNumber, QStringLiteral("metaNumber"));
    metaItem(QObject::tr("Date"), english.toString(created, QStringLiteral("dd MMM yyyy")), QStringLiteral("metaDate"));
    metaItem(QObject::tr("Time"), english.toString(created, QStringLiteral("hh:mm AP")), QStringLiteral("metaTime"));
    if (const QString place = InvoiceDocument::placeOfSupply(invoice, shop); !place.isEmpty())
        metaItem(QObject::tr("Place of Supply"), place.mid(place.indexOf(QLatin1Char(':')) + 2),
                 QStringLiteral("metaPlace"));
    if (invoice.billOfSupply)
        metaItem(QObject::tr("Kind"), InvoiceDocument::title(invoice), QStringLiteral("metaKind"));
    metaItem(QObject::tr("Paid"), InvoiceDocument::modeText(invoice), QStringLiteral("metaPaid"));
    const QString returned =
        CreditNotes::returnedText(CreditNotes::returnedLines(returns.notes, int(invoice.items.size())));
    if (!returned.isEmpty())
        metaItem(QObject::tr("Goods back"), returned, QStringLiteral("metaReturned"));
    top->addLayout(meta);
    top->setAlignment(meta, Qt::AlignTop);
    layout->addLayout(top);
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    layout->addWidget(divider);

    // Who it was for, on one line: the caption, the name and the phone.
    auto *billTo = new QHBoxLayout;
    billTo->setSpacing(12);
    QLabel *caption = label(QObject::tr("BILL TO"), 8, QFont::Bold, AppTheme::grey, body);
    billTo->addWidget(caption, 0, Qt::AlignVCenter);
    QLabel *customer = label(InvoiceDocument::billTo(invoice), 11, QFont::Bold, AppTheme::onSurface, body);
    customer->setObjectName(QStringLiteral("billTo"));
    customer->setWordWrap(true);
    billTo->addWidget(customer, 1);
    if (invoice.customerPhone && !invoice.customerPhone->isEmpty() && *invoice.customerPhone != QStringLiteral("N/A")) {
        QLabel *phone =
            label(QObject::tr("Phone: ") + *invoice.customerPhone, 9, QFont::Normal, AppTheme::onSurfaceVariant, body);
        phone->setObjectName(QStringLiteral("billToPhone"));
        billTo->addWidget(phone, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    layout->addLayout(billTo);
    // A business buyer's GSTIN, the address and the state, as printed.
    QStringList buyer = InvoiceDocument::buyerLines(invoice);
    buyer.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("Ph: ")); });
    if (!buyer.isEmpty()) {
        QLabel *details = label(buyer.join(QLatin1Char('\n')), 9, QFont::Normal, AppTheme::onSurfaceVariant, body);
        details->setObjectName(QStringLiteral("billToDetails"));
        details->setWordWrap(true);
        layout->addWidget(details);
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
    const QStringList headings{QObject::tr("PRODUCT"), QObject::tr("QTY"), QObject::tr("PRICE"),
                               QObject::tr("DISC"),    QObject::tr("GST"), QObject::tr("TOTAL")};
    for (int c = 0; c < 6; ++c) {
        grid->setColumnStretch(c, shares[c]);
        QLabel *h = label(headings[c], 8.5, QFont::Bold, AppTheme::onSurfaceVariant, lines);
        h->setAlignment(aligns[c] | Qt::AlignVCenter);
        h->setStyleSheet(h->styleSheet() + QStringLiteral("background: #F1F3F6; padding: 6px 4px;"));
        grid->addWidget(h, 0, c);
    }
    int r = 1;
    for (const InvoiceItem &item : invoice.items) {
        // The whole line's discount, so quantity x price - discount + GST reads as the total.
        const LineFigures figures = LineFigures::of(item);
        const QString name = item.productName.isEmpty() ? QObject::tr("Unknown Item") : item.productName;
        const QString mrp = InvoiceDocument::mrpText(item);
        const QStringList cells{mrp.isEmpty() ? name : name + QLatin1Char('\n') + mrp,
                                Units::text(item.quantity, item.unit),
                                NumberFormat::groupedPaisa(NumberFormat::toPaisa(item.price)),
                                figures.discount != 0
                                    ? QString(QStringLiteral("-") + NumberFormat::groupedPaisa(figures.discount))
                                    : QStringLiteral("-"),
                                NumberFormat::groupedPaisa(figures.gst()),
                                NumberFormat::rupeesFromPaisa(figures.total())};
        for (int c = 0; c < 6; ++c) {
            QLabel *cell = label(cells[c], 9, c == 5 ? QFont::Bold : QFont::Normal, AppTheme::onSurface, lines);
            cell->setAlignment(aligns[c] | Qt::AlignVCenter);
            cell->setWordWrap(c == 0);
            cell->setObjectName(QStringLiteral("cell_%1_%2").arg(r).arg(c));
            cell->setStyleSheet(cell->styleSheet()
                                + QStringLiteral("padding: 3px 4px; border-bottom: 1px solid #EEEEEE;"));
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
    totalsLayout->setContentsMargins(0, 4, 0, 0);
    totalsLayout->setSpacing(2);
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
    // The lines a reader adds: the discount when there is one, and the rounding to the rupee
    // when the bill was rounded.
    const InvoiceDocument::Totals sums = InvoiceDocument::totals(invoice);
    const auto rupees = [](qint64 paisa) -> QString { return NumberFormat::rupeesFromPaisa(paisa); };
    summary(QObject::tr("Subtotal"), rupees(sums.subtotal), false);
    if (sums.discount != 0)
        summary(QObject::tr("Discount"), QStringLiteral("-") + rupees(sums.discount), false);
    if (sums.untaxed) {
        // A bill of supply charges no tax.
    } else if (sums.interState) {
        summary(QObject::tr("IGST"), rupees(sums.igst), false);
    } else {
        summary(QObject::tr("CGST"), rupees(sums.cgst), false);
        summary(QObject::tr("SGST"), rupees(sums.sgst), false);
    }
    if (sums.roundOff != 0)
        summary(QObject::tr("Round off"), InvoiceDocument::roundOffText(sums.roundOff), false);
    auto *line = new QFrame(totals);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    totalsLayout->addWidget(line);
    summary(QObject::tr("GRAND TOTAL"), rupees(sums.grand), true);
    if (sums.saved > 0) {
        QLabel *saved = label(InvoiceDocument::savedText(sums.saved), 9.5, QFont::DemiBold, AppTheme::success, totals);
        saved->setObjectName(QStringLiteral("savedOnMrp"));
        saved->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totalsLayout->addWidget(saved);
    }
    // How it was paid, as the bill printed it: the parts, the cash received and the change.
    for (const auto &[paidLabel, amount] : InvoiceDocument::paymentLines(invoice))
        summary(paidLabel.chopped(1), amount, false);
    totalsRow->addWidget(totals);
    layout->addLayout(totalsRow);

    // The credit notes against it: each one's number, date and refund, printed on any layout.
    for (size_t n = 0; n < returns.notes.size(); ++n) {
        const CreditNote &note = returns.notes[n];
        if (n == 0)
            layout->addWidget(label(QObject::tr("CREDIT NOTES"), 8, QFont::Bold, AppTheme::grey, body));
        auto *row = new QHBoxLayout;
        const QString facts = QStringLiteral("%1 · %2 · %3 refund %4")
                                  .arg(note.noteNumber, english.toString(note.createdAt, QStringLiteral("dd MMM yyyy")),
                                       note.refundMode, NumberFormat::rupeesFromPaisa(note.total()));
        QLabel *text = label(facts, 9.5, QFont::Normal, AppTheme::onSurface, body);
        text->setObjectName(QStringLiteral("creditNote_%1").arg(n));
        text->setWordWrap(true);
        if (!note.reason.isEmpty())
            text->setToolTip(QObject::tr("Reason: ") + note.reason);
        row->addWidget(text, 1);
        auto *printNote = new QToolButton(body);
        printNote->setObjectName(QStringLiteral("printCreditNote_%1").arg(n));
        printNote->setIcon(AppIcons::icon(AppIcon::Print, AppTheme::primary, 18));
        printNote->setToolTip(QObject::tr("Print credit note %1").arg(note.noteNumber));
        printNote->setAccessibleName(QObject::tr("Print credit note %1").arg(note.noteNumber));
        const auto onPrintNote = returns.onPrint;
        QObject::connect(printNote, &QToolButton::clicked, body, [printNote, note, onPrintNote] {
            PrintHelper::showPrintOptions(printNote, [note, onPrintNote](const QString &layoutKey) {
                if (onPrintNote)
                    onPrintNote(note, layoutKey);
            });
        });
        row->addWidget(printNote);
        layout->addLayout(row);
    }
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // A control reached by Tab below the fold (a credit note's print button) scrolls into sight.
    QObject::connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget *, QWidget *now) {
        if (now && scroll->widget() && scroll->widget()->isAncestorOf(now))
            scroll->ensureWidgetVisible(now);
    });

    const QPointer<QFrame> guard(dialog);
    QObject::connect(close, &QToolButton::clicked, dialog, [host, guard] {
        if (guard)
            host->dismiss(guard);
    });
    QObject::connect(print, &QToolButton::clicked, dialog,
                     [dialog, onPrint] { PrintHelper::showPrintOptions(dialog, onPrint); });
    host->showDialog(dialog, true);
    return dialog;
}
