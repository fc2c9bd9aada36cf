#include "ui/billing/return_dialog.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "core/utils/number_format.h"
#include "services/counter_name.h"
#include "services/data_service.h"
#include "services/invoice_document.h"
#include "services/printing_service.h"
#include "services/state_providers.h"
#include "shop/billing/payment.h"
#include "shop/products/units.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The credit note just recorded, printed on the checkout's A4 as a sale's invoice is; a print
// that fails is said over the page, the note staying recorded.
void printRecorded(QWidget *page, ProviderContainer &container, const CreditNote &note, const Invoice &invoice)
{
    const auto tell = [page, number = note.noteNumber](const QString &why) {
        if (Messenger *messenger = Messenger::of(page))
            messenger->showMessage(
                QObject::tr("⚠️ Credit note %1 is recorded but was not printed: %2").arg(number, why),
                AppTheme::danger);
    };
    deliver(container.read(dataServiceProvider).loadShopDetails(), page,
            [page, &container, note, invoice, tell](const QFuture<ShopDetails> &shop) {
                try {
                    const QFuture<PrintOutcome> printed =
                        container.read(printingServiceProvider)
                            .printCreditNote(InvoiceDocument::kCheckoutLayout, note, invoice, shop.result());
                    deliver(printed, page, [tell](const QFuture<PrintOutcome> &done) {
                        try {
                            done.result();
                        } catch (...) {
                            tell(describeCurrentException());
                        }
                    });
                } catch (...) {
                    tell(describeCurrentException());
                }
            });
}

} // namespace

AppDialog *ReturnDialog::open(QWidget *from, ProviderContainer &container, const Invoice &invoice,
                              const std::vector<ReturnableLine> &lines,
                              std::function<void(const CreditNote &note)> onRecorded)
{
    OverlayHost *host = OverlayHost::of(from);
    if (!host)
        return nullptr;
    auto *dialog = new AppDialog(560);
    dialog->setObjectName(QStringLiteral("returnDialog"));
    dialog->setHeader(AppIcon::Receipt, AppTheme::primary, QObject::tr("Return Items: %1").arg(invoice.invoiceNumber));
    dialog->letBodyScroll();
    auto *fields = new QWidget(dialog);
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(0, 1);
    grid->addWidget(AppTheme::label(QObject::tr("Item"), 9, QFont::Medium, AppTheme::onSurfaceVariant, fields), 0, 0);
    grid->addWidget(
        AppTheme::label(QObject::tr("Left to return"), 9, QFont::Medium, AppTheme::onSurfaceVariant, fields), 0, 1);
    grid->addWidget(AppTheme::label(QObject::tr("Coming back"), 9, QFont::Medium, AppTheme::onSurfaceVariant, fields),
                    0, 2);
    struct Box
    {
        qint64 invoiceItemId;
        QDoubleSpinBox *box;
    };
    auto boxes = std::make_shared<std::vector<Box>>();
    int row = 1;
    for (const ReturnableLine &line : lines) {
        auto *name = AppTheme::label(line.item.productName, 10, QFont::Normal, AppTheme::onSurface, fields);
        name->setWordWrap(true);
        grid->addWidget(name, row, 0);
        grid->addWidget(AppTheme::label(Units::text(double(line.left()) / 1000, line.item.unit), 10, QFont::Normal,
                                        AppTheme::onSurfaceVariant, fields),
                        row, 1);
        auto *box = new QDoubleSpinBox(fields);
        box->setObjectName(QStringLiteral("returnQuantity_%1").arg(row - 1));
        box->setAccessibleName(QObject::tr("Quantity of %1 coming back").arg(line.item.productName));
        // Pieces come back whole; measured goods to the gram.
        box->setDecimals(Units::isCounted(line.item.unit) ? 0 : 3);
        box->setRange(0, double(line.left()) / 1000);
        box->setEnabled(line.left() > 0);
        box->setMinimumHeight(34);
        grid->addWidget(box, row, 2);
        boxes->push_back({line.invoiceItemId, box});
        ++row;
    }
    dialog->body()->addWidget(fields);

    auto *mode = new QComboBox(dialog);
    mode->setObjectName(QStringLiteral("refundMode"));
    mode->setAccessibleName(QObject::tr("Refund mode"));
    // The refund goes back the way the bill was paid; a bill paid in parts is refunded in cash
    // unless the cashier picks another mode.
    // A bill to a customer in the book may be put against what they owe instead.
    QStringList modes = Payments::modes();
    if (invoice.customerId)
        modes << Payments::kCredit;
    mode->addItems(modes);
    mode->setCurrentText(modes.contains(invoice.paymentMode) ? invoice.paymentMode : Payments::kCash);
    mode->setMinimumHeight(36);
    auto *modeLabel = AppTheme::label(QObject::tr("Refund in"), 9, QFont::Medium, AppTheme::onSurfaceVariant, dialog);
    modeLabel->setBuddy(mode);
    dialog->body()->addWidget(modeLabel);
    dialog->body()->addWidget(mode);
    auto *reason = new QLineEdit;
    dialog->body()->addWidget(AppDialog::labelledField(QObject::tr("Reason (optional)"), reason, AppIcon::Edit));
    reason->setObjectName(QStringLiteral("returnReason"));
    auto *problem = AppTheme::label(QString(), 9, QFont::Normal, AppTheme::danger, dialog);
    problem->setObjectName(QStringLiteral("returnProblem"));
    problem->setWordWrap(true);
    problem->hide();
    dialog->body()->addWidget(problem);

    QPushButton *cancel = dialog->addButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *confirm = dialog->addButton(QObject::tr("Record Return"), true);
    confirm->setObjectName(QStringLiteral("recordReturn"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    // A whole invoice already back offers nothing, and says so.
    if (std::all_of(lines.begin(), lines.end(), [](const ReturnableLine &line) { return line.left() <= 0; })) {
        problem->setText(QObject::tr("Everything on invoice %1 has already come back.").arg(invoice.invoiceNumber));
        problem->show();
        confirm->setEnabled(false);
    }
    const QPointer<QWidget> page(from);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [=, &container] {
        ReturnRequest request;
        request.invoiceId = invoice.id.value_or(0);
        for (const Box &each : *boxes) {
            const qint64 quantity = Units::thousandths(each.box->value());
            if (quantity > 0)
                request.quantities.push_back({each.invoiceItemId, quantity});
        }
        if (request.quantities.empty()) {
            problem->setText(QObject::tr("Choose how many of an item come back."));
            problem->show();
            return;
        }
        request.refundMode = mode->currentText();
        request.reason = reason->text();
        request.nowMicros = container.platform().clock->nowMicros();
        request.counter = CounterName::of(container.platform().preferences);
        confirm->setEnabled(false);
        deliver(container.read(dataServiceProvider).recordReturn(request), dialog,
                [=, &container](const QFuture<CreditNote> &done) {
                    try {
                        const CreditNote note = done.result();
                        // The goods are back on the shelf: the catalogue is read again.
                        container.invalidate(productsProvider);
                        // The day's figures, net of it, are read again.
                        container.read(reportsProvider).refresh();
                        if (page)
                            if (Messenger *messenger = Messenger::of(page))
                                messenger->showMessage(QObject::tr("✅ Credit note %1 recorded: refund %2 in %3")
                                                           .arg(note.noteNumber,
                                                                NumberFormat::rupeesFromPaisa(note.total()),
                                                                note.refundMode),
                                                       AppTheme::success, 8000);
                        dialog->dismiss();
                        if (page)
                            printRecorded(page, container, note, invoice);
                        if (onRecorded)
                            onRecorded(note);
                    } catch (...) {
                        problem->setText(describeCurrentException());
                        problem->show();
                        confirm->setEnabled(true);
                    }
                });
    });
    host->showDialog(dialog, false);
    if (!boxes->empty())
        boxes->front().box->setFocus();
    return dialog;
}
