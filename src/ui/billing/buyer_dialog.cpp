#include "ui/billing/buyer_dialog.h"

#include "core/async/deliver.h"
#include "core/providers/provider_container.h"
#include "core/utils/gstin.h"
#include "services/data_service.h"
#include "services/state_providers.h"
#include "shop/billing/buyer.h"
#include "shop/billing/cart_provider.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The list's entry for a state code; 0, "not given", for none.
int stateIndex(const QString &code)
{
    const int number = code.toInt();
    return code.size() == 2 && !Gstin::stateName(number).isEmpty() ? number : 0;
}

QString stateCodeAt(int index)
{
    return index <= 0 ? QString() : QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0'));
}

} // namespace

AppDialog *BuyerDialog::create(ProviderContainer &container)
{
    CartNotifier &cart = container.read(cartProvider);
    const CartState &now = cart.state();
    auto *dialog = new AppDialog(480);
    dialog->setObjectName(QStringLiteral("buyerDialog"));
    dialog->setHeader(AppIcon::Person, AppTheme::primary, QObject::tr("Buyer on this Bill"));
    auto *gstin = new QLineEdit(now.customerGstin);
    gstin->setMaxLength(15);
    auto *name = new QLineEdit(now.customerName);
    auto *address = new QLineEdit(now.customerAddress);
    auto *state = new QComboBox;
    state->setObjectName(QStringLiteral("buyerState"));
    state->setAccessibleName(QObject::tr("Buyer's state"));
    state->addItem(QObject::tr("Not given (the shop's state)"));
    state->addItems(Buyer::stateChoices());
    state->setCurrentIndex(stateIndex(now.customerState));
    state->setMinimumHeight(40);

    auto *fields = new QWidget(dialog);
    auto *fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->setSpacing(10);
    fieldsLayout->addWidget(
        AppDialog::labelledField(QObject::tr("Buyer's GSTIN (for a B2B invoice)"), gstin, AppIcon::Receipt));
    fieldsLayout->addWidget(AppDialog::labelledField(QObject::tr("Name"), name, AppIcon::Person));
    fieldsLayout->addWidget(AppDialog::labelledField(QObject::tr("Address"), address, AppIcon::Location));
    // Named after labelledField, which names each field by its label.
    gstin->setObjectName(QStringLiteral("buyerGstin"));
    name->setObjectName(QStringLiteral("buyerName"));
    address->setObjectName(QStringLiteral("buyerAddress"));
    auto *stateLabel =
        AppTheme::label(QObject::tr("State (place of supply)"), 9, QFont::Bold, AppTheme::onSurfaceVariant, fields);
    stateLabel->setBuddy(state);
    fieldsLayout->addWidget(stateLabel);
    fieldsLayout->addWidget(state);
    auto *problem = AppTheme::label(QString(), 9, QFont::Normal, AppTheme::danger, fields);
    problem->setObjectName(QStringLiteral("buyerProblem"));
    problem->setWordWrap(true);
    problem->hide();
    fieldsLayout->addWidget(problem);
    dialog->letBodyScroll();
    dialog->body()->addWidget(fields);

    // A valid GSTIN sets the state and fills what the customer book knows of the buyer.
    const QPointer<QLineEdit> guard(gstin);
    const auto lookUp = [&container, guard, name, address, state, problem] {
        if (!guard)
            return;
        const QString typed = guard->text().trimmed().toUpper();
        const QString why = typed.isEmpty() ? QString() : Gstin::problem(typed);
        problem->setText(why);
        problem->setVisible(!why.isEmpty());
        if (typed.isEmpty() || !why.isEmpty())
            return;
        state->setCurrentIndex(stateIndex(typed.left(2)));
        deliver(container.read(dataServiceProvider).findCustomer(typed, QString()), guard.data(),
                [name, address](const QFuture<std::optional<Customer>> &done) {
                    std::optional<Customer> found;
                    try {
                        found = done.result();
                    } catch (...) {
                        return; // the book could not be read: the cashier types the details
                    }
                    if (!found)
                        return;
                    if (name->text().trimmed().isEmpty())
                        name->setText(found->name);
                    if (address->text().trimmed().isEmpty())
                        address->setText(found->address);
                });
    };
    QObject::connect(gstin, &QLineEdit::editingFinished, gstin, lookUp);
    QObject::connect(gstin, &QLineEdit::textEdited, gstin, [gstin, problem, lookUp] {
        if (gstin->text().trimmed().size() >= 15 || problem->isVisible())
            lookUp();
    });

    QPushButton *remove = dialog->addButton(QObject::tr("Remove Buyer"));
    remove->setObjectName(QStringLiteral("removeBuyer"));
    QPushButton *cancel = dialog->addButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *use = dialog->addButton(QObject::tr("Use for this Bill"), true);
    use->setObjectName(QStringLiteral("useBuyer"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    QObject::connect(remove, &QPushButton::clicked, dialog, [&cart, dialog] {
        cart.updateBuyer(QString(), QString(), QString());
        dialog->dismiss();
    });
    QObject::connect(use, &QPushButton::clicked, dialog, [&cart, dialog, gstin, name, address, state, problem] {
        // Checked as the bill will be: nothing goes on the cart while anything is wrong.
        CartState trial = cart.state();
        trial.customerGstin = gstin->text().trimmed().toUpper();
        trial.customerName = name->text();
        trial.customerAddress = address->text().trimmed();
        trial.customerState = stateCodeAt(state->currentIndex());
        if (trial.customerState.isEmpty() && !trial.customerGstin.isEmpty()
            && Gstin::problem(trial.customerGstin).isEmpty())
            trial.customerState = trial.customerGstin.left(2);
        QString why = Buyer::problem(trial);
        // A bill below fifty thousand may go without the details, but what is given is checked.
        if (why.isEmpty() && !trial.customerGstin.isEmpty())
            why = Gstin::problem(trial.customerGstin);
        if (!why.isEmpty()) {
            problem->setText(why);
            problem->show();
            return;
        }
        cart.updateCustomer(trial.customerName, trial.customerPhone);
        cart.updateBuyer(trial.customerGstin, trial.customerAddress, trial.customerState);
        dialog->dismiss();
    });
    return dialog;
}
