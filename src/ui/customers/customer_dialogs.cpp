/*
 * Builds three dialogs on a customer's account: one edits the details, one takes a payment, one
 * shows a statement between two dates. In each, the fields are read, the data service is asked,
 * and deliver() hands the finished future to a continuation that unwraps it inside a try, so a
 * failure ends up in the dialog's problem label. Printing is tied to the page behind the dialog
 * instead, which lets a receipt print after its dialog is dismissed. The provider container is
 * captured by reference in the slots, so it must outlive the dialogs and their pending work.
 */
#include "ui/customers/customer_dialogs.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/providers/provider_container.h"
#include "core/utils/number_format.h"
#include "services/counter_name.h"
#include "services/data_service.h"
#include "services/ledger_papers.h"
#include "services/printing_service.h"
#include "shop/billing/buyer.h"
#include "shop/billing/payment.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/print_helper.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// These are free functions with no class to lend a translation context, so one fixed context is
// named here.
QString tr(const char *text)
{
    return QCoreApplication::translate("CustomerDialogs", text);
}

// Starts hidden, so that no gap shows until say() gives it a text. The caller adds it to the
// layout where it belongs.
QLabel *problemLabel(AppDialog *dialog, const QString &name)
{
    auto *problem = AppTheme::label(QString(), 10, QFont::DemiBold, AppTheme::danger, dialog, name);
    problem->setWordWrap(true);
    problem->hide();
    return problem;
}

// An empty text hides the label, which is how an earlier problem is cleared. Returning void lets a
// slot report and leave in one statement, `return say(...)`.
void say(QLabel *problem, const QString &text)
{
    problem->setText(text);
    problem->setVisible(!text.isEmpty());
}

// Appends to the dialog's body, so the fields stand in the order of the calls.
QLineEdit *field(AppDialog *dialog, const QString &label, AppIcon icon, const QString &name, const QString &text = {})
{
    auto *edit = new QLineEdit(text);
    dialog->body()->addWidget(AppDialog::labelledField(label, edit, icon));
    edit->setObjectName(name); // after the field's label named it
    return edit;
}

// "₹750.00 due", "₹20.00 paid in advance", "Nothing due".
QString owing(qint64 balance)
{
    if (balance > 0)
        return tr("%1 due").arg(NumberFormat::rupeesFromPaisa(balance));
    // The sign goes into the words: -2000 is shown as 2000 paisa paid in advance, without a minus.
    if (balance < 0)
        return tr("%1 paid in advance").arg(NumberFormat::rupeesFromPaisa(-balance));
    return tr("Nothing due");
}

// Prints a receipt or statement on the layout chosen; the outcome is said over the page.
template <class Print> void printOn(ProviderContainer &container, QWidget *from, const QString &what, Print print)
{
    // The page may be closed while a layout is being chosen, the shop's details load or the
    // printer works; this pointer then turns null instead of dangling.
    const QPointer<QWidget> page(from);
    PrintHelper::showPrintOptions(from, [&container, page, what, print](const QString &layoutKey) {
        if (!page)
            return;
        deliver(container.read(dataServiceProvider).loadShopDetails(), page,
                [&container, page, what, print, layoutKey](const QFuture<ShopDetails> &shop) {
                    // To be called from inside a catch block only, since it words the exception
                    // being handled at that moment. Both stages below use it.
                    const auto fail = [page, what] {
                        if (Messenger *messenger = Messenger::of(page))
                            messenger->showMessage(
                                tr("❌ Could not print the %1: %2").arg(what, describeCurrentException()),
                                AppTheme::danger);
                    };
                    QFuture<PrintOutcome> printing;
                    // Two failures meet here: result() rethrows a failed load of the shop's
                    // details, and `print` may itself throw before it returns a future. A failure
                    // during the printing comes later, through the second future.
                    try {
                        printing = print(container.read(printingServiceProvider), layoutKey, shop.result());
                    } catch (...) {
                        fail();
                        return;
                    }
                    deliver(printing, page, [page, what, fail](const QFuture<PrintOutcome> &done) {
                        try {
                            const PrintOutcome outcome = done.result();
                            // Only a saved file is announced, because the user needs to know where
                            // it went; other outcomes returned without an exception pass in
                            // silence.
                            if (outcome.kind == PrintOutcome::Kind::SavedToFile)
                                if (Messenger *messenger = Messenger::of(page))
                                    messenger->showMessage(
                                        tr("✅ The %1 is saved to %2").arg(what, QDir::toNativeSeparators(outcome.file)),
                                        AppTheme::success, 6000);
                        } catch (...) {
                            fail();
                        }
                    });
                });
    });
}

} // namespace

AppDialog *CustomerDialog::create(ProviderContainer &container, const std::optional<CustomerAccount> &account,
                                  std::function<void(const CustomerAccount &)> onSaved)
{
    auto *dialog = new AppDialog(480);
    dialog->setObjectName(QStringLiteral("customerDialog"));
    dialog->setHeader(AppIcon::Person, AppTheme::primary, account ? tr("Edit Customer") : tr("Add Customer"));
    dialog->letBodyScroll();
    // Without an account, a default Customer fills the fields, and its id is the one sent when a
    // new customer is saved.
    const Customer c = account ? account->customer : Customer{};
    QLineEdit *name = field(dialog, tr("Name"), AppIcon::Person, QStringLiteral("bookName"), c.name);
    QLineEdit *phone = field(dialog, tr("Phone"), AppIcon::Phone, QStringLiteral("bookPhone"), c.phone);
    QLineEdit *address =
        field(dialog, tr("Address (optional)"), AppIcon::Location, QStringLiteral("bookAddress"), c.address);
    QLineEdit *gstin = field(dialog, tr("GSTIN (optional)"), AppIcon::Code, QStringLiteral("bookGstin"), c.gstin);
    auto *state = new QComboBox;
    state->setObjectName(QStringLiteral("bookState"));
    state->setAccessibleName(tr("State"));
    state->addItem(tr("Not given"), QString());
    // The first two characters of a choice are its stored value: one beginning with 27 is kept as
    // "27". That value, not the text shown, is matched with the customer's state and saved.
    for (const QString &choice : Buyer::stateChoices())
        state->addItem(choice, choice.left(2));
    // findData() gives -1 for a state that is not listed, and max() turns that into row 0, "Not
    // given".
    state->setCurrentIndex(std::max(0, state->findData(c.state)));
    dialog->body()->addWidget(AppTheme::label(tr("State"), 9, QFont::Medium, AppTheme::onSurfaceVariant, dialog));
    dialog->body()->addWidget(state);
    // This tests whether a limit exists, not its size: a limit of zero is filled in, while an
    // empty field stands for no limit at all.
    QLineEdit *limit =
        field(dialog, tr("Credit limit (empty: no limit)"), AppIcon::Rupee, QStringLiteral("creditLimit"),
              account && account->creditLimit ? NumberFormat::paisaText(*account->creditLimit) : QString());
    // Zero is shown as an empty field, and an empty field is read back as zero on saving.
    QLineEdit *opening =
        field(dialog, tr("Owed when the book began here"), AppIcon::Wallet, QStringLiteral("openingBalance"),
              account && account->openingBalance != 0 ? NumberFormat::paisaText(account->openingBalance) : QString());
    QLabel *problem = problemLabel(dialog, QStringLiteral("customerProblem"));
    dialog->body()->addWidget(problem);
    QPushButton *cancel = dialog->addButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *save = dialog->addButton(tr("Save Customer"), true);
    save->setObjectName(QStringLiteral("saveCustomer"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    const qint64 id = c.id;
    QObject::connect(save, &QPushButton::clicked, dialog, [=, &container] {
        // The values go in by position, so their order must follow CustomerEntry. The last two,
        // the credit limit and the opening balance, stay at none and 0 unless something is typed
        // for them.
        CustomerEntry entry{id,
                            name->text(),
                            phone->text(),
                            address->text(),
                            gstin->text(),
                            state->currentData().toString(),
                            std::nullopt,
                            0};
        QString why;
        // A blank limit is skipped and stays none. Each failure returns at once, so `why` is still
        // empty when the next field is read and one string can serve both.
        if (!limit->text().trimmed().isEmpty()) {
            entry.creditLimit = Payments::readAmount(limit->text(), &why);
            if (!why.isEmpty())
                return say(problem, tr("Credit limit: %1").arg(why));
        }
        if (!opening->text().trimmed().isEmpty()) {
            entry.openingBalance = Payments::readAmount(opening->text(), &why).value_or(0);
            if (!why.isEmpty())
                return say(problem, tr("Owed when the book began: %1").arg(why));
        }
        // The entry is checked here before anything is sent; what the data service itself refuses
        // comes back through the catch below.
        if (const QString wrong = CustomerBook::problem(entry); !wrong.isEmpty())
            return say(problem, wrong);
        // Disabled while the save is under way, so a second click cannot send the entry twice.
        // Only a failure enables it again, since success closes the dialog.
        save->setEnabled(false);
        deliver(container.read(dataServiceProvider).saveCustomer(entry), dialog,
                [dialog, problem, save, onSaved](const QFuture<CustomerAccount> &done) {
                    try {
                        // result() rethrows a failed save, so it has to come before dismiss(): the
                        // dialog then stays open with everything typed still in it.
                        const CustomerAccount saved = done.result();
                        dialog->dismiss();
                        // Called without a test for an empty function, so the caller must supply
                        // one.
                        onSaved(saved);
                    } catch (...) {
                        say(problem, describeCurrentException());
                        save->setEnabled(true);
                    }
                });
    });
    return dialog;
}

AppDialog *ReceivePaymentDialog::create(ProviderContainer &container, const CustomerAccount &account, QWidget *page,
                                        std::function<void(const Receipt &)> onReceived)
{
    auto *dialog = new AppDialog(440);
    dialog->setObjectName(QStringLiteral("receivePaymentDialog"));
    dialog->setHeader(AppIcon::Banknote, AppTheme::success, tr("Receive Payment"));
    auto *text =
        AppTheme::label(tr("%1 (%2): %3.").arg(account.customer.name, account.customer.phone, owing(account.balance)),
                        10, QFont::Normal, AppTheme::onSurface, dialog, QStringLiteral("paymentDue"));
    text->setWordWrap(true);
    dialog->body()->addWidget(text);
    QLineEdit *amount = field(dialog, tr("Amount received"), AppIcon::Rupee, QStringLiteral("paymentAmount"));
    // The balance is a hint, not a value: confirming with the field untouched takes no payment,
    // even when the whole sum is due.
    amount->setPlaceholderText(account.balance > 0 ? NumberFormat::paisaText(account.balance) : QStringLiteral("0.00"));
    auto *mode = new QComboBox;
    mode->setObjectName(QStringLiteral("paymentMode"));
    mode->setAccessibleName(tr("Paid by"));
    mode->addItems(Payments::modes());
    dialog->body()->addWidget(AppTheme::label(tr("Paid by"), 9, QFont::Medium, AppTheme::onSurfaceVariant, dialog));
    dialog->body()->addWidget(mode);
    QLineEdit *note = field(dialog, tr("Note (optional)"), AppIcon::Edit, QStringLiteral("paymentNote"));
    QLabel *problem = problemLabel(dialog, QStringLiteral("paymentProblem"));
    dialog->body()->addWidget(problem);
    QPushButton *cancel = dialog->addButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *receive = dialog->addButton(tr("Receive and Print Receipt"), true);
    receive->setObjectName(QStringLiteral("receivePayment"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    // The page is used after the dialog is dismissed and may be gone by then, so it is held weakly
    // and tested before each use.
    const QPointer<QWidget> from(page);
    const qint64 id = account.customer.id;
    QObject::connect(receive, &QPushButton::clicked, dialog, [=, &container] {
        QString why;
        const std::optional<qint64> paise = Payments::readAmount(amount->text(), &why);
        // No amount and no reason means nothing was typed; no amount with a reason means the text
        // could not be read. The two get different messages.
        if (!paise)
            return say(problem, why.isEmpty() ? tr("Type the amount received.") : tr("Amount: %1").arg(why));
        // Enter in the amount field clicks this same button, and click() does nothing on a
        // disabled one, so neither way can send a payment twice while the first is under way.
        receive->setEnabled(false);
        // Read at the click, so the payment goes out with the counter's name as set then, not as
        // it was when the dialog opened.
        const QString counter = CounterName::of(container.platform().preferences);
        deliver(
            container.read(dataServiceProvider).receivePayment(id, mode->currentText(), *paise, note->text(), counter),
            dialog, [&container, dialog, problem, receive, from, onReceived](const QFuture<Receipt> &done) {
                // Only the unwrapping sits inside the try. Past it the payment has been received,
                // and a later failure must not enable the button again and invite a second one.
                Receipt receipt;
                try {
                    receipt = done.result();
                } catch (...) {
                    say(problem, describeCurrentException());
                    receive->setEnabled(true);
                    return;
                }
                dialog->dismiss();
                if (Messenger *messenger = from ? Messenger::of(from) : nullptr)
                    messenger->showNow(tr("✅ Receipt %1: %2 from %3; %4")
                                           .arg(receipt.number, NumberFormat::rupeesFromPaisa(receipt.amount),
                                                receipt.customerName, owing(receipt.balanceAfter).toLower()),
                                       AppTheme::success, 6000);
                onReceived(receipt);
                // The page is tested again because onReceived has just run and may have closed it.
                // The receipt is copied into the print function, which is called only after a
                // layout is chosen, when this continuation has long returned.
                if (from)
                    printOn(container, from, tr("receipt"),
                            [receipt](PrintingService &printing, const QString &layoutKey, const ShopDetails &shop) {
                                return printing.printReceipt(layoutKey, receipt, shop);
                            });
            });
    });
    QObject::connect(amount, &QLineEdit::returnPressed, receive, &QPushButton::click);
    return dialog;
}

AppDialog *StatementDialog::create(ProviderContainer &container, const CustomerAccount &account, QWidget *page)
{
    auto *dialog = new AppDialog(620);
    dialog->setObjectName(QStringLiteral("statementDialog"));
    dialog->setHeader(AppIcon::Receipt, AppTheme::primary, tr("Statement of %1").arg(account.customer.name));
    // Both default dates come from one reading of the clock, so midnight cannot fall between them.
    // In February, 2 is below 4 and the year's start falls in the calendar year before; from April
    // on it falls in the same one.
    const QDate today = container.platform().clock->now().date();
    // From the start of the financial year (1 April) to today.
    const QDate yearStart(today.month() >= 4 ? today.year() : today.year() - 1, 4, 1);
    auto *range = new QHBoxLayout;
    const auto dateField = [dialog, range](const QString &label, const QDate &date, const QString &name) {
        auto *edit = new QDateEdit(date, dialog);
        edit->setObjectName(name);
        edit->setDisplayFormat(QStringLiteral("d MMM yyyy"));
        edit->setAccessibleName(label);
        range->addWidget(AppTheme::label(label, 9, QFont::DemiBold, AppTheme::onSurfaceVariant, dialog));
        range->addWidget(edit, 1);
        return edit;
    };
    QDateEdit *from = dateField(tr("From"), yearStart, QStringLiteral("statementFrom"));
    QDateEdit *to = dateField(tr("To"), today, QStringLiteral("statementTo"));
    dialog->body()->addLayout(range);

    auto *scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("statementLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(240);
    auto *holder = new QWidget;
    auto *grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 8, 0);
    // The labels take the spare width, which keeps the amounts in a column at the right.
    grid->setColumnStretch(0, 1);
    scroll->setWidget(holder);
    dialog->body()->addWidget(scroll, 1);
    QLabel *problem = problemLabel(dialog, QStringLiteral("statementProblem"));
    dialog->body()->addWidget(problem);

    QPushButton *close = dialog->addButton(tr("Cancel"));
    close->setText(tr("Close"));
    close->setObjectName(QStringLiteral("cancel"));
    QPushButton *print = dialog->addButton(tr("Print Statement"), true);
    print->setObjectName(QStringLiteral("printStatement"));
    // There is nothing to print until the first statement has arrived; the load below enables it.
    print->setEnabled(false);
    QObject::connect(close, &QPushButton::clicked, dialog, &AppDialog::dismiss);

    // The loading and printing slots hold copies of this pointer and so share one statement. It is
    // empty until a load succeeds; a load that fails leaves it, and the lines on screen, as they
    // were.
    auto shown = std::make_shared<std::optional<Statement>>();
    const qint64 id = account.customer.id;
    const auto load = [=, &container] {
        // A reversed range is refused before the data service is asked, and the lines already
        // shown stay.
        if (from->date() > to->date())
            return say(problem, tr("The statement's first day is after its last."));
        say(problem, QString());
        deliver(container.read(dataServiceProvider).loadStatement(id, from->date(), to->date()), dialog,
                [=](const QFuture<Statement> &done) {
                    try {
                        *shown = done.result();
                    } catch (...) {
                        say(problem, describeCurrentException());
                        return;
                    }
                    // takeAt() gives back the layout's item without deleting its widget. Both must
                    // go, or the old labels would stay on the holder underneath the new ones.
                    while (QLayoutItem *item = grid->takeAt(0)) {
                        delete item->widget();
                        delete item;
                    }
                    int row = 0;
                    for (const LinePaper::Line &line : LedgerPapers::statementLines(**shown)) {
                        // A heading spans both columns and shows no value; other lines put the
                        // label in column 0 and the value in column 1. Only an ordinary row is in
                        // normal weight, so every other kind stands out in bold.
                        const bool heading = line.kind == LinePaper::Line::Kind::Heading;
                        const QFont::Weight weight =
                            line.kind == LinePaper::Line::Kind::Row ? QFont::Normal : QFont::Bold;
                        QLabel *label = AppTheme::label(line.label, 10, weight, AppTheme::onSurface, holder,
                                                        QStringLiteral("line_%1_0").arg(row));
                        label->setWordWrap(true);
                        grid->addWidget(label, row, 0, 1, heading ? 2 : 1);
                        if (!heading) {
                            QLabel *value = AppTheme::label(line.value, 10, weight, AppTheme::onSurface, holder,
                                                            QStringLiteral("line_%1_1").arg(row));
                            value->setAlignment(Qt::AlignRight | Qt::AlignTop);
                            grid->addWidget(value, row, 1);
                        }
                        ++row;
                    }
                    grid->setRowStretch(row, 1);
                    print->setEnabled(true);
                });
    };
    QObject::connect(from, &QDateEdit::dateChanged, dialog, load);
    QObject::connect(to, &QDateEdit::dateChanged, dialog, load);
    const QPointer<QWidget> origin(page);
    QObject::connect(print, &QPushButton::clicked, dialog, [&container, shown, origin] {
        // The outer pointer is always set, so this tests the statement inside it. Without the page
        // there is nothing to show the print options over.
        if (!*shown || !origin)
            return;
        // Copied at the click: the dates can still be changed while the print options are open,
        // and a newer load would replace the shared statement. What prints is what was loaded when
        // the button was pressed.
        const Statement statement = **shown;
        printOn(container, origin, tr("statement"),
                [statement](PrintingService &printing, const QString &layoutKey, const ShopDetails &shop) {
                    return printing.printStatement(layoutKey, statement, shop);
                });
    });
    // The dates were set before their signals were connected, so nothing has asked for the first
    // statement yet.
    load();
    return dialog;
}
