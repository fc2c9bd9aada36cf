/*
 * Shows the shop's details on a white card and reports a click on its edit button through the
 * editRequested signal; it neither loads nor saves anything itself. setDetails() throws the old
 * content away and builds new labels from the details it is given, tagging those that hold a value
 * with a "role" property. text() later finds a label by that tag, so it reads back just what is on
 * the card, placeholders and captions included.
 */
#include "ui/settings/shop_profile_card.h"

#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using AppTheme::label;

// An icon and a value; the value carries its role for reading back.
QWidget *profileRow(AppIcon icon, const QString &text, const QString &role)
{
    // Made without a parent; the layout the caller adds it to gives it one, and with that an
    // owner.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *image = new QLabel(row);
    image->setPixmap(AppIcons::pixmap(icon, AppTheme::grey, 20));
    // Aligned to the top so the icon stays beside the first line when a long address wraps.
    layout->addWidget(image, 0, Qt::AlignTop);
    QLabel *value = AppTheme::label(text, 10, QFont::Normal, AppTheme::onSurfaceVariant, row);
    value->setWordWrap(true);
    value->setProperty("role", role);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(value, 1);
    return row;
}

} // namespace

ShopProfileCard::ShopProfileCard(QWidget *parent)
    : QFrame(parent)
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("profileCard"));
    setStyleSheet(
        QStringLiteral("QFrame#profileCard { background: white; border: 1px solid #E6E6E6; border-radius: 16px; }"));
    _layout->setContentsMargins(24, 20, 24, 20);
    _layout->setSpacing(14);
}

QString ShopProfileCard::text(const QString &role) const
{
    // Labels without a role, such as the icons, yield an empty string here, so callers should pass
    // a role that is not empty. A role not on the card, such as "upi" when no UPI id is set, gives
    // an empty text.
    for (QLabel *l : findChildren<QLabel *>()) {
        if (l->property("role").toString() == role)
            return l->text();
    }
    return {};
}

void ShopProfileCard::setDetails(const ShopDetails &d)
{
    // The card's content is built anew as a whole.
    while (QLayoutItem *item = _layout->takeAt(0)) {
        // takeAt() hands over the layout item but not the widget in it, so both are deleted. The
        // widget goes at once, with all its children; if it lingered, text() could still find the
        // old labels under the same roles.
        delete item->widget();
        delete item;
    }
    auto *content = new QWidget(this);
    _layout->addWidget(content);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto *top = new QWidget(content);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(16);
    topLayout->addWidget(AppIcons::tile(AppIcon::Storefront, AppTheme::primary, 64, 34, 16, top), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(6);
    QLabel *name = label(d.name, 18, QFont::Bold, AppTheme::onSurface, top);
    name->setProperty("role", QStringLiteral("name"));
    name->setWordWrap(true);
    names->addWidget(name);
    auto *chip = new QFrame(top);
    chip->setObjectName(QStringLiteral("ownerChip"));
    chip->setStyleSheet(QStringLiteral("QFrame#ownerChip { background: #E3F2FD; border-radius: 12px; }"));
    auto *chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(10, 4, 12, 4);
    chipLayout->setSpacing(6);
    auto *person = new QLabel(chip);
    person->setPixmap(AppIcons::pixmap(AppIcon::Person, AppTheme::primary, 16));
    chipLayout->addWidget(person);
    QLabel *owner = label(tr("Owner: ") + d.ownerName, 9, QFont::Medium, AppTheme::primary, chip);
    owner->setProperty("role", QStringLiteral("owner"));
    chipLayout->addWidget(owner);
    names->addWidget(chip, 0, Qt::AlignLeft);
    topLayout->addLayout(names, 1);
    auto *edit = new QPushButton(AppIcons::icon(AppIcon::Edit, AppTheme::primary, 16), tr("Edit Shop Profile"), top);
    edit->setObjectName(QStringLiteral("editProfile"));
    // Sets QPushButton's own flat property, the same as calling setFlat(true).
    edit->setProperty("flat", true);
    edit->setCursor(Qt::PointingHandCursor);
    edit->setToolTip(tr("Edit the shop's profile"));
    // The button is rebuilt with the rest on every setDetails(), so the connection is made here
    // each time; the old one ended with the old button.
    connect(edit, &QPushButton::clicked, this, &ShopProfileCard::editRequested);
    topLayout->addWidget(edit, 0, Qt::AlignTop);
    layout->addWidget(top);

    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    layout->addWidget(divider);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(24);
    columns->addWidget(profileRow(AppIcon::Location, d.address.isEmpty() ? tr("No Address Provided") : d.address,
                                  QStringLiteral("address")),
                       1, Qt::AlignTop);
    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(
        profileRow(AppIcon::Phone, d.phone.isEmpty() ? tr("No Phone Provided") : d.phone, QStringLiteral("phone")));
    // The caption is part of the label, so with no number set text("gstin") gives "GSTIN: Not
    // Configured" and not an empty string.
    right->addWidget(profileRow(AppIcon::Receipt, tr("GSTIN: ") + (d.gstin.isEmpty() ? tr("Not Configured") : d.gstin),
                                QStringLiteral("gstin")));
    if (d.turnoverAbove5Cr)
        right->addWidget(profileRow(AppIcon::Code, tr("Turnover above ₹5 crore: HSN codes of 6 digits or more"),
                                    QStringLiteral("turnover")));
    if (d.composition)
        right->addWidget(profileRow(AppIcon::Code, tr("Composition scheme: bills of supply, no tax charged"),
                                    QStringLiteral("composition")));
    // The row depends on the id alone; a name without an id is not shown. Id "pay1" with name
    // "Shop" reads "UPI: pay1 (Shop)", and without a name just "UPI: pay1".
    if (!d.upiId.isEmpty())
        right->addWidget(profileRow(
            AppIcon::QrCode, tr("UPI: ") + d.upiId + (d.upiName.isEmpty() ? QString() : tr(" (%1)").arg(d.upiName)),
            QStringLiteral("upi")));
    // The same stretch as the address gives both columns an equal share of the width.
    columns->addLayout(right, 1);
    layout->addLayout(columns);
}
