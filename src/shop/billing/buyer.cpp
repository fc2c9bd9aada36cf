#include "shop/billing/buyer.h"

#include "core/database/database.h"
#include "core/utils/gstin.h"

namespace Buyer {

QString problem(const CartState &cart)
{
    // Section 10(2)(c) of the CGST Act: no supply to another state under the scheme.
    if (cart.composition && cart.interState())
        return QStringLiteral("A shop under the composition scheme cannot sell to a buyer in another state (%1): "
                              "remove the buyer's state, or leave the scheme in the shop profile.")
            .arg(Gstin::placeOfSupply(cart.customerState));
    const QString gstin = cart.customerGstin.trimmed();
    if (!gstin.isEmpty()) {
        if (const QString why = Gstin::problem(gstin); !why.isEmpty())
            return QStringLiteral("The buyer's GSTIN is not valid: ") + why;
        if (cart.customerName.trimmed().isEmpty())
            return QStringLiteral("A bill to a buyer with a GSTIN carries their name: type it in Buyer.");
        if (!cart.customerState.isEmpty() && cart.customerState != gstin.left(2))
            return QStringLiteral("The buyer's state (%1) is not the state of their GSTIN (%2).")
                .arg(Gstin::placeOfSupply(cart.customerState), Gstin::placeOfSupply(gstin));
        return {};
    }
    if (cart.figures().taxable < kDetailsFrom)
        return {};
    QStringList missing;
    if (cart.customerName.trimmed().isEmpty())
        missing << QStringLiteral("name");
    if (cart.customerAddress.trimmed().isEmpty())
        missing << QStringLiteral("address");
    if (cart.customerState.isEmpty())
        missing << QStringLiteral("state");
    if (missing.isEmpty())
        return {};
    return QStringLiteral("A bill of ₹50,000 or more carries the buyer's name, address and state: give their %1 "
                          "in Buyer.")
        .arg(missing.join(QStringLiteral(", ")));
}

QStringList stateChoices()
{
    QStringList states;
    for (int code = 1; !Gstin::stateName(code).isEmpty(); ++code)
        states << Gstin::placeOfSupply(QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')));
    return states;
}

std::optional<Customer> find(Database &db, const QString &gstin, const QString &phone)
{
    const QString g = gstin.trimmed().toUpper();
    const QString p = phone.trimmed();
    std::vector<Row> rows;
    if (!g.isEmpty())
        rows = db.query(QStringLiteral("SELECT * FROM customers WHERE gstin = ? ORDER BY id LIMIT 1"), {g});
    if (rows.empty() && !p.isEmpty())
        rows = db.query(QStringLiteral("SELECT * FROM customers WHERE phone = ? ORDER BY id LIMIT 1"), {p});
    if (rows.empty())
        return std::nullopt;
    const Row &row = rows.front();
    return Customer{row.integer(QStringLiteral("id")),   row.textOr(QStringLiteral("name")),
                    row.textOr(QStringLiteral("phone")), row.textOr(QStringLiteral("address")),
                    row.textOr(QStringLiteral("gstin")), row.textOr(QStringLiteral("state"))};
}

} // namespace Buyer
