#include "ui/settings/shop_profile_dialog.h"

#include "core/utils/gstin.h"
#include "services/upi_code.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A field whose text, when any, is checked by problemOf: the reason shows in a red line under
// it (named `name`, added to the parent's layout). The check returned says whether it passed.
std::function<bool()> checkedField(QLineEdit *field, const QString &name, QString (*problemOf)(const QString &),
                                   QWidget *parent, QLabel *&problem)
{
    problem = AppTheme::label(QString(), 9, QFont::Normal, AppTheme::danger, parent);
    problem->setObjectName(name);
    problem->setWordWrap(true);
    problem->hide();
    parent->layout()->addWidget(problem);
    return [field, problem, problemOf] {
        const QString typed = field->text().trimmed();
        const QString why = typed.isEmpty() ? QString() : problemOf(typed);
        problem->setText(why);
        problem->setVisible(!why.isEmpty());
        return why.isEmpty();
    };
}

} // namespace

AppDialog *ShopProfileDialog::create(const ShopDetails &d, std::function<void(const ShopDetails &typed)> onSave)
{
    auto *dialog = new AppDialog(480);
    dialog->setObjectName(QStringLiteral("profileDialog"));
    dialog->setHeader(AppIcon::Storefront, AppTheme::primary, QObject::tr("Edit Shop Profile"));
    auto *name = new QLineEdit(d.name);
    auto *owner = new QLineEdit(d.ownerName);
    auto *address = new QLineEdit(d.address);
    auto *phone = new QLineEdit(d.phone);
    auto *gstin = new QLineEdit(d.gstin);
    auto *fields = new QWidget(dialog);
    auto *fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->setSpacing(10);
    fieldsLayout->addWidget(AppDialog::labelledField(QObject::tr("Shop Name"), name, AppIcon::Storefront));
    fieldsLayout->addWidget(AppDialog::labelledField(QObject::tr("Owner Name"), owner, AppIcon::Person));
    fieldsLayout->addWidget(AppDialog::labelledField(QObject::tr("Shop Address"), address, AppIcon::Location));
    fieldsLayout->addWidget(AppDialog::labelledField(QObject::tr("Registered Phone"), phone, AppIcon::Phone));
    fieldsLayout->addWidget(AppDialog::labelledField(QObject::tr("GSTIN / Tax ID"), gstin, AppIcon::Receipt));
    // A GSTIN is checked as soon as it is typed (its state, its form, its check character), not
    // first when a return is exported; an empty one is a shop not yet registered.
    QLabel *gstinProblem = nullptr;
    const auto checkGstin = checkedField(gstin, QStringLiteral("gstinProblem"), Gstin::problem, fields, gstinProblem);
    QObject::connect(gstin, &QLineEdit::editingFinished, gstinProblem, checkGstin);
    QObject::connect(gstin, &QLineEdit::textEdited, gstinProblem, [gstin, gstinProblem, checkGstin] {
        // Judged once all fifteen characters are in; a mended one clears at once.
        if (gstin->text().trimmed().size() >= 15 || gstinProblem->isVisible())
            checkGstin();
    });
    // The turnover band decides how many digits the shop's HSN codes need.
    auto *turnover =
        new QCheckBox(QObject::tr("Turnover above ₹5 crore last financial year (HSN codes of 6 digits)"), fields);
    turnover->setObjectName(QStringLiteral("turnoverAbove5Cr"));
    turnover->setChecked(d.turnoverAbove5Cr);
    fieldsLayout->addWidget(turnover);
    // Under the composition scheme the shop charges no tax and issues bills of supply.
    auto *composition = new QCheckBox(QObject::tr("Composition scheme (bills of supply, no tax charged)"), fields);
    composition->setObjectName(QStringLiteral("composition"));
    composition->setChecked(d.composition);
    fieldsLayout->addWidget(composition);
    // Where UPI payments go: bills paid by UPI then show and print a code for the amount.
    auto *upiId = new QLineEdit(d.upiId);
    auto *upiName = new QLineEdit(d.upiName);
    fieldsLayout->addWidget(
        AppDialog::labelledField(QObject::tr("UPI ID (for a QR code on UPI bills)"), upiId, AppIcon::QrCode));
    fieldsLayout->addWidget(
        AppDialog::labelledField(QObject::tr("UPI payee name (as the bank has it)"), upiName, AppIcon::Person));
    upiId->setObjectName(QStringLiteral("upiId"));
    upiId->setPlaceholderText(QStringLiteral("guptastores@okaxis"));
    upiName->setObjectName(QStringLiteral("upiName"));
    upiName->setPlaceholderText(QObject::tr("The shop's name when left empty"));
    QLabel *upiProblem = nullptr;
    const auto checkUpi = checkedField(upiId, QStringLiteral("upiProblem"), UpiCode::problem, fields, upiProblem);
    QObject::connect(upiId, &QLineEdit::editingFinished, upiProblem, checkUpi);
    dialog->letBodyScroll();
    dialog->body()->addWidget(fields);
    QPushButton *cancel = dialog->addButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *save = dialog->addButton(QObject::tr("Save Changes"), true);
    save->setObjectName(QStringLiteral("save"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        if (!checkGstin()) {
            gstin->setFocus();
            return;
        }
        if (!checkUpi()) {
            upiId->setFocus();
            return;
        }
        save->setEnabled(false);
        ShopDetails typed{name->text(), owner->text(), address->text(), phone->text(), gstin->text()};
        typed.turnoverAbove5Cr = turnover->isChecked();
        typed.composition = composition->isChecked();
        typed.upiId = upiId->text().trimmed();
        typed.upiName = upiName->text().trimmed();
        onSave(typed);
    });
    return dialog;
}

void ShopProfileDialog::saveFailed(AppDialog *dialog)
{
    if (auto *save = dialog->findChild<QPushButton *>(QStringLiteral("save")))
        save->setEnabled(true);
}
