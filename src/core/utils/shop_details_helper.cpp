#include "core/utils/shop_details_helper.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"

ShopDetails ShopDetailsHelper::getDetails(DatabaseHelper &database)
{
    const auto rows = database.connection().query(QStringLiteral("SELECT * FROM shop_profile WHERE id = 1"));
    if (rows.empty())
        return {};
    const Row &row = rows.front();
    return ShopDetails{row.textOr(QStringLiteral("name")), row.textOr(QStringLiteral("owner_name")),
                       row.textOr(QStringLiteral("address")), row.textOr(QStringLiteral("phone")),
                       row.textOr(QStringLiteral("gstin"))};
}

void ShopDetailsHelper::saveDetails(DatabaseHelper &database, const QString &name, const QString &ownerName,
                                    const QString &address, const QString &phone, const QString &gstin)
{
    const auto text = [](const QString &s) { return s.isNull() ? QStringLiteral("") : s; };
    database.connection().insert(QStringLiteral("shop_profile"),
                                 Row{{QStringLiteral("id"), qint64(1)},
                                     {QStringLiteral("name"), text(name)},
                                     {QStringLiteral("owner_name"), text(ownerName)},
                                     {QStringLiteral("address"), text(address)},
                                     {QStringLiteral("phone"), text(phone)},
                                     {QStringLiteral("gstin"), text(gstin)}},
                                 true);
}
