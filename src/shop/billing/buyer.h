#pragma once

#include "shop/billing/cart_state.h"

#include <QString>
#include <QStringList>

#include <optional>

class Database;

// A buyer in the customer book: found by GSTIN or phone as the cashier types, kept up to date
// by each bill made to them.
struct Customer
{
    qint64 id = 0;
    QString name;
    QString phone;
    QString address;
    QString gstin;
    QString state; // GST state code, "27"; empty: not known

    bool operator==(const Customer &other) const = default;
};

namespace Buyer {

// From this taxable value (in paise) a bill to a buyer without a GSTIN carries their name,
// address and state: fifty thousand rupees (Rule 46(e)).
constexpr qint64 kDetailsFrom = 50'000'00;

// What stops the bill going out with the buyer as given, in words fit to show; empty when
// nothing does. A GSTIN must be valid and comes with the buyer's name, and its state is the
// buyer's; a bill of fifty thousand rupees or more to a buyer without one needs their name,
// address and state.
QString problem(const CartState &cart);

// The GST states as a list offers them: "01-Jammu & Kashmir" ... "38-Ladakh".
QStringList stateChoices();

// The buyer with this GSTIN, else with this phone, as the book has them. Runs on the
// database thread.
std::optional<Customer> find(Database &db, const QString &gstin, const QString &phone);

} // namespace Buyer
