#include "core/utils/shop_details_helper.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "core/utils/gstin.h"

QString ShopDetails::stateCode() const
{
    return Gstin::stateCode(gstin);
}

ShopDetails ShopDetailsHelper::getDetails(DatabaseHelper &database)
{
    const auto rows = database.connection().query(QStringLiteral("SELECT * FROM shop_profile WHERE id = 1"));
    if (rows.empty())
        return {};
    const Row &row = rows.front();
    ShopDetails details{row.textOr(QStringLiteral("name")), row.textOr(QStringLiteral("owner_name")),
                        row.textOr(QStringLiteral("address")), row.textOr(QStringLiteral("phone")),
                        row.textOr(QStringLiteral("gstin"))};
    details.turnoverAbove5Cr = row.integer(QStringLiteral("turnover_above_5cr")) != 0;
    details.composition = row.integer(QStringLiteral("composition")) != 0;
    details.upiId = row.textOr(QStringLiteral("upi_id"));
    details.upiName = row.textOr(QStringLiteral("upi_name"));
    details.roundToRupee = row.integer(QStringLiteral("round_to_rupee")) != 0;
    return details;
}

int ShopDetailsHelper::hsnDigits(DatabaseHelper &database)
{
    const auto rows =
        database.connection().query(QStringLiteral("SELECT turnover_above_5cr FROM shop_profile WHERE id = 1"));
    return !rows.empty() && rows.front().integer(QStringLiteral("turnover_above_5cr")) != 0 ? 6 : 4;
}

void ShopDetailsHelper::saveDetails(DatabaseHelper &database, const ShopDetails &d)
{
    const auto text = [](const QString &s) { return s.isNull() ? QStringLiteral("") : s; };
    database.connection().insert(QStringLiteral("shop_profile"),
                                 Row{{QStringLiteral("id"), qint64(1)},
                                     {QStringLiteral("name"), text(d.name)},
                                     {QStringLiteral("owner_name"), text(d.ownerName)},
                                     {QStringLiteral("address"), text(d.address)},
                                     {QStringLiteral("phone"), text(d.phone)},
                                     {QStringLiteral("gstin"), text(d.gstin)},
                                     {QStringLiteral("turnover_above_5cr"), qint64(d.turnoverAbove5Cr ? 1 : 0)},
                                     {QStringLiteral("composition"), qint64(d.composition ? 1 : 0)},
                                     {QStringLiteral("upi_id"), d.upiId.trimmed()},
                                     {QStringLiteral("upi_name"), d.upiName.trimmed()}},
                                 true);
}

void ShopDetailsHelper::setRoundToRupee(DatabaseHelper &database, bool on)
{
    database.connection().insert(
        QStringLiteral("shop_profile"),
        Row{{QStringLiteral("id"), qint64(1)}, {QStringLiteral("round_to_rupee"), qint64(on ? 1 : 0)}}, true);
}

void ShopDetailsHelper::saveDetails(DatabaseHelper &database, const QString &name, const QString &ownerName,
                                    const QString &address, const QString &phone, const QString &gstin)
{
    saveDetails(database, ShopDetails{name, ownerName, address, phone, gstin});
}
