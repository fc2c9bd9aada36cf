#pragma once

#include "core/utils/shop_details.h"

#include <QFrame>

class QVBoxLayout;

// The shop's profile as the settings page shows it: name, owner, address, phone and GSTIN,
// with placeholders for what is not set, and an edit button.
class ShopProfileCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShopProfileCard)

public:
    explicit ShopProfileCard(QWidget *parent = nullptr);

    void setDetails(const ShopDetails &details);
    // The texts shown, by role: "name", "owner", "address", "phone", "gstin".
    QString text(const QString &role) const;

signals:
    void editRequested();

private:
    QVBoxLayout *_layout;
};
