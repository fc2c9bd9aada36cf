/*
 * Builds the form for editing the shop's details and hands the typed values to the caller's
 * callback. A click on save disables the button and calls onSave but leaves the dialog open, so
 * the caller decides what follows. After a failure it calls saveFailed, which enables the button
 * again for another try.
 */
#include "features/settings/shop_profile_dialog.h"

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A labelled field; the label's text also names the field.
QWidget *editableField(const QString &text, AppIcon icon, QLineEdit *field)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(AppTheme::label(text, 9, QFont::Medium, AppTheme::onSurfaceVariant, box));
    field->setObjectName(text);
    field->setPlaceholderText(text);
    field->addAction(AppIcons::icon(icon, AppTheme::onSurfaceVariant), QLineEdit::LeadingPosition);
    field->setMinimumHeight(40);
    // Setting the text leaves the cursor at its end; moving it back shows the start of a long
    // value.
    field->setCursorPosition(0);
    layout->addWidget(field);
    return box;
}

} // namespace

AppDialog *ShopProfileDialog::create(const ShopDetails &d, std::function<void(const ShopDetails &typed)> onSave)
{
    auto *dialog = new AppDialog(480);
    dialog->setObjectName(QStringLiteral("profileDialog"));
    dialog->setHeader(AppIcon::Storefront, AppTheme::primary, QObject::tr("Edit Shop Profile"));
    // The fields are made without a parent; the layouts they are added to give them one, so they
    // are deleted with the dialog.
    auto *name = new QLineEdit(d.name);
    auto *owner = new QLineEdit(d.ownerName);
    auto *address = new QLineEdit(d.address);
    auto *phone = new QLineEdit(d.phone);
    auto *gstin = new QLineEdit(d.gstin);
    auto *fields = new QWidget(dialog);
    auto *fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->setSpacing(10);
    fieldsLayout->addWidget(editableField(QObject::tr("Store Name"), AppIcon::Storefront, name));
    fieldsLayout->addWidget(editableField(QObject::tr("Owner Name"), AppIcon::Person, owner));
    fieldsLayout->addWidget(editableField(QObject::tr("Shop Address"), AppIcon::Location, address));
    fieldsLayout->addWidget(editableField(QObject::tr("Registered Phone"), AppIcon::Phone, phone));
    fieldsLayout->addWidget(editableField(QObject::tr("GSTIN / Tax ID"), AppIcon::Receipt, gstin));
    dialog->body()->addWidget(fields);
    QPushButton *cancel = dialog->addButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *save = dialog->addButton(QObject::tr("Save Changes"), true);
    // saveFailed finds the button by this name, so the two must change together.
    save->setObjectName(QStringLiteral("save"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    // With the dialog as context, the connection ends when the dialog is destroyed, before the
    // captured pointers could be used again.
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        // Disabled before the callback, so a second click cannot save twice and a saveFailed
        // called from within onSave still takes effect.
        save->setEnabled(false);
        // The values are passed by position, so their order must follow ShopDetails.
        onSave(ShopDetails{name->text(), owner->text(), address->text(), phone->text(), gstin->text()});
    });
    return dialog;
}

void ShopProfileDialog::saveFailed(AppDialog *dialog)
{
    if (auto *save = dialog->findChild<QPushButton *>(QStringLiteral("save")))
        save->setEnabled(true);
}
