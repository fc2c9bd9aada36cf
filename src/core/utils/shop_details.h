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
    // The turnover of the last financial year was above five crore rupees: HSN codes then have
    // six digits at least.
    bool turnoverAbove5Cr = false;
    // Registered under the composition scheme: its bills are bills of supply, without tax.
    bool composition = false;
    // Where a UPI payment goes ("gupta.stores@okaxis") and the name the payer's app shows;
    // without an ID, bills carry no UPI code.
    QString upiId{};
    QString upiName{};
    // The shop's bills end in whole rupees, the difference printed as "Round off". Kept apart
    // from the profile: saving the profile leaves it as it is (ShopDetailsHelper::setRoundToRupee).
    bool roundToRupee = false;

    // The state code of the shop's GSTIN ("23"); empty without a valid one.
    QString stateCode() const;

    bool operator==(const ShopDetails &other) const = default;
};
