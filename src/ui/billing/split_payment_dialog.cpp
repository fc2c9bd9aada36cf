/*
 * Builds the dialog that splits one bill across several payment modes and puts the parts on the
 * cart. One reader turns the text boxes into payments for both the live status line and the
 * confirm button, so the two work from the same reading of what was typed. The bill's total is
 * taken once, when the dialog is built; the status is judged against that figure, and confirming
 * also compares it with the cart's present total. On success the cart is updated first, then the
 * dialog is dismissed, then the caller's callback runs.
 */
#include "ui/billing/split_payment_dialog.h"

#include "core/providers/provider_container.h"
#include "core/utils/number_format.h"
#include "services/state_providers.h"
#include "shop/billing/cart_provider.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

// The modes a bill may be split across: the counter's, and credit for a customer in the book.
const QStringList &splitModes()
{
    // Built once, at first use. Its length has to match the four slots of Fields::amounts, since
    // at() is called with each slot's index; a fifth mode would get no field.
    static const QStringList modes = Payments::modes() + QStringList{Payments::kCredit};
    return modes;
}

// Holds bare pointers and owns nothing, so it can be copied freely into the slots' captures.
struct Fields
{
    std::array<QLineEdit *, 4> amounts{}; // in the order of splitModes()
    QLineEdit *received = nullptr;
};

// The parts as typed, or why they cannot be read.
QList<Payment> typedParts(const Fields &fields, QString *why)
{
    // `why` is written only on failure, so callers start with an empty string and test that. An
    // empty list alone is no error: it is also what comes back when no amount is filled in.
    QList<Payment> parts;
    for (size_t i = 0; i < fields.amounts.size(); ++i) {
        const QString mode = splitModes().at(qsizetype(i));
        QString reason;
        const std::optional<qint64> amount = Payments::readAmount(fields.amounts[i]->text(), &reason);
        // The reason marks the failure, not a missing amount, which may just be an empty field.
        // One unreadable field throws away the parts read before it.
        if (!reason.isEmpty()) {
            *why = QObject::tr("%1: %2").arg(mode, reason);
            return {};
        }
        // A zero makes no part: 500.00 in cash with 0 by card gives a list of one.
        if (amount && *amount > 0)
            parts.append(Payment{mode, *amount, std::nullopt});
    }
    QString reason;
    const std::optional<qint64> received = Payments::readAmount(fields.received->text(), &reason);
    if (!reason.isEmpty()) {
        *why = QObject::tr("Cash received: %1").arg(reason);
        return {};
    }
    if (received) {
        // A cash amount of zero was skipped above, so it counts as no cash part here.
        auto cash =
            std::find_if(parts.begin(), parts.end(), [](const Payment &part) { return part.mode == Payments::kCash; });
        if (cash == parts.end()) {
            *why = QObject::tr("Cash received is for the cash part: type the cash amount first.");
            return {};
        }
        // The part's amount stays what was typed for the bill; what was handed over is kept beside
        // it.
        cash->tendered = *received;
    }
    return parts;
}

} // namespace

AppDialog *SplitPaymentDialog::create(ProviderContainer &container, std::function<void(const QList<Payment> &)> onUsed)
{
    // The confirm slot keeps this reference, so the cart's notifier must outlive the dialog.
    CartNotifier &cart = container.read(cartProvider);
    const qint64 grand = cart.state().figures().grand();
    auto *dialog = new AppDialog(440);
    dialog->setObjectName(QStringLiteral("splitDialog"));
    dialog->setHeader(AppIcon::Wallet, AppTheme::primary, QObject::tr("Split Payment"));

    auto *fieldsWidget = new QWidget(dialog);
    auto *layout = new QVBoxLayout(fieldsWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *bill = AppTheme::label(QObject::tr("Bill: %1").arg(NumberFormat::rupeesFromPaisa(grand)), 12, QFont::Bold,
                                 AppTheme::onSurface, fieldsWidget);
    bill->setObjectName(QStringLiteral("splitBill"));
    layout->addWidget(bill);

    Fields fields;
    const QList<Payment> &now = cart.state().parts;
    // Matched to splitModes() by position, so the two orders must change together.
    const std::array<AppIcon, 4> icons{AppIcon::Banknote, AppIcon::QrCode, AppIcon::Card, AppIcon::Person};
    for (size_t i = 0; i < fields.amounts.size(); ++i) {
        const QString mode = splitModes().at(qsizetype(i));
        auto *field = new QLineEdit;
        // Parts already on the cart fill the fields, so an earlier split can be amended. A mode
        // without a part stays empty.
        for (const Payment &part : now) {
            if (part.mode == mode)
                field->setText(NumberFormat::paisaText(part.amount));
        }
        field->setPlaceholderText(QStringLiteral("0.00"));
        layout->addWidget(AppDialog::labelledField(QObject::tr("%1 amount").arg(mode), field, icons[i]));
        field->setObjectName(QStringLiteral("split") + mode);
        fields.amounts[i] = field;
    }
    fields.received = new QLineEdit;
    for (const Payment &part : now) {
        if (part.mode == Payments::kCash && part.tendered)
            fields.received->setText(NumberFormat::paisaText(*part.tendered));
    }
    fields.received->setPlaceholderText(QObject::tr("Optional: for the change"));
    layout->addWidget(
        AppDialog::labelledField(QObject::tr("Cash received from the customer"), fields.received, AppIcon::Rupee));
    fields.received->setObjectName(QStringLiteral("splitReceived"));

    auto *status = AppTheme::label(QString(), 10, QFont::DemiBold, AppTheme::onSurface, fieldsWidget);
    status->setObjectName(QStringLiteral("splitStatus"));
    status->setWordWrap(true);
    layout->addWidget(status);
    dialog->letBodyScroll();
    dialog->body()->addWidget(fieldsWidget);

    // The balance, the change or what is wrong, as the parts are typed.
    const auto show = [fields, status, grand] {
        // Checks run in order: unreadable text, then the sum against the bill, then whatever else
        // Payments::problem() finds. With a bill of 1,000.00 and 600.00 typed, 100000 - 60000
        // leaves 40000 paisa as the balance to pay.
        QString why;
        const QList<Payment> parts = typedParts(fields, &why);
        if (why.isEmpty()) {
            const qint64 paid = Payments::paid(parts);
            if (paid < grand)
                why = QObject::tr("Balance to pay: %1").arg(NumberFormat::rupeesFromPaisa(grand - paid));
            else if (paid > grand)
                why = QObject::tr("The parts are %1 more than the bill.")
                          .arg(NumberFormat::rupeesFromPaisa(paid - grand));
            else
                why = Payments::problem(parts, grand);
        }
        // By now `why` holds an error, the balance or the excess; empty means the parts pay the
        // bill, and only then is change worked out.
        const bool covered = why.isEmpty();
        const qint64 change = covered ? Payments::change(parts) : 0;
        status->setText(
            covered ? (change > 0
                           ? QObject::tr("Paid in full. Change to give: %1").arg(NumberFormat::rupeesFromPaisa(change))
                           : QObject::tr("Paid in full."))
                    : why);
        status->setStyleSheet(
            QStringLiteral("color: %1;").arg((covered ? AppTheme::success : AppTheme::danger).name()));
    };
    for (QLineEdit *field : fields.amounts)
        QObject::connect(field, &QLineEdit::textChanged, status, show);
    QObject::connect(fields.received, &QLineEdit::textChanged, status, show);
    // The fields were filled before the signals were connected, so the first verdict has to be
    // asked for.
    show();

    QPushButton *cancel = dialog->addButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *use = dialog->addButton(QObject::tr("Use these Parts"), true);
    use->setObjectName(QStringLiteral("useSplit"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    QObject::connect(use, &QPushButton::clicked, dialog, [&cart, dialog, fields, status, grand, onUsed] {
        QString why;
        const QList<Payment> parts = typedParts(fields, &why);
        if (why.isEmpty())
            why = Payments::problem(parts, grand);
        // The bill may have changed under the dialog: the parts must cover it as it is now.
        if (why.isEmpty() && cart.state().figures().grand() != grand)
            why = QObject::tr("The bill changed to %1 meanwhile: type the parts again.")
                      .arg(NumberFormat::rupeesFromPaisa(cart.state().figures().grand()));
        // A refusal leaves the dialog open, the typed text as it was and the cart untouched.
        if (!why.isEmpty()) {
            status->setText(why);
            status->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::danger.name()));
            return;
        }
        cart.setParts(parts);
        dialog->dismiss();
        // The callback defaults to an empty function, and calling one of those throws.
        if (onUsed)
            onUsed(parts);
    });
    // Enter goes through the button's click, so it passes the same checks.
    for (QLineEdit *field : fields.amounts)
        QObject::connect(field, &QLineEdit::returnPressed, use, &QPushButton::click);
    QObject::connect(fields.received, &QLineEdit::returnPressed, use, &QPushButton::click);
    return dialog;
}
