#pragma once

#include "core/utils/shop_details.h"

class DatabaseHelper;

// Reads and writes the single shop_profile row. Runs on the database thread.
class ShopDetailsHelper
{
public:
    // The saved profile, or five empty texts when none was ever saved.
    static ShopDetails getDetails(DatabaseHelper &database);
    // Creates or replaces the profile row (id 1), storing the texts unchanged; the rounding to
    // the rupee stays as it was.
    static void saveDetails(DatabaseHelper &database, const QString &name, const QString &ownerName,
                            const QString &address, const QString &phone, const QString &gstin);
    static void saveDetails(DatabaseHelper &database, const ShopDetails &details);
    // The shop's rounding of every counter's bills to the rupee; the rest of the profile stays.
    static void setRoundToRupee(DatabaseHelper &database, bool on);
    // The fewest digits the shop's HSN codes may have: 4, or 6 above five crore of turnover.
    static int hsnDigits(DatabaseHelper &database);
};
