#pragma once

#include "core/utils/shop_details.h"

#include <functional>

class AppDialog;

// The shop profile's form: store name, owner, address, phone and GSTIN, with Cancel and
// "Save Changes". Save disables itself and hands what was typed to onSave; whoever saves
// closes the dialog on success, or calls saveFailed to let the user try again.
namespace ShopProfileDialog {

AppDialog *create(const ShopDetails &current, std::function<void(const ShopDetails &typed)> onSave);
void saveFailed(AppDialog *dialog);

} // namespace ShopProfileDialog
