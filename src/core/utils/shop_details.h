#pragma once

#include <QString>

// The shop's identity as printed on invoices. A missing value is the empty text.
struct ShopDetails
{
    QString name;
    QString ownerName;
    QString address;
    QString phone;
    QString gstin;

    bool operator==(const ShopDetails &other) const = default;
};
