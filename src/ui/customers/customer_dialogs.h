#pragma once

#include "shop/customers/customer_book.h"

#include <functional>
#include <optional>

class AppDialog;
class ProviderContainer;
class QWidget;

// A customer added to the book or changed: name, phone, address, GSTIN, state, credit limit and
// what they owed when the book began here. onSaved gets the account as saved.
namespace CustomerDialog {

AppDialog *create(ProviderContainer &container, const std::optional<CustomerAccount> &account,
                  std::function<void(const CustomerAccount &)> onSaved);

} // namespace CustomerDialog

// A payment received from a customer against what they owe, in Cash, UPI or Card, then its
// receipt printed on the layout the cashier chooses. onReceived gets the receipt.
namespace ReceivePaymentDialog {

AppDialog *create(ProviderContainer &container, const CustomerAccount &account, QWidget *page,
                  std::function<void(const Receipt &)> onReceived);

} // namespace ReceivePaymentDialog

// A customer's statement for a period, as it prints, with "Print Statement".
namespace StatementDialog {

AppDialog *create(ProviderContainer &container, const CustomerAccount &account, QWidget *page);

} // namespace StatementDialog
