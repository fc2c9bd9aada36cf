#pragma once

#include <QString>

#include <functional>

class AppDialog;
class ProviderContainer;

// The buyer's details for the bill on the counter: GSTIN (checked as typed; its state follows
// from it), name, address and state from the GST list. A GSTIN or phone the customer book
// knows fills the rest. "Use for this Bill" puts them on the cart; Remove takes them off.
namespace BuyerDialog {

AppDialog *create(ProviderContainer &container);

} // namespace BuyerDialog
