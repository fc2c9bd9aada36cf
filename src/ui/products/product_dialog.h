#pragma once

#include "shop/products/product_model.h"

#include <functional>
#include <optional>

class AppDialog;

// The product form: "Add New Product", or "Edit Product" filled with the product. Numbers
// are read as people type them ("1,299", "₹1,299.50", "18%"); one that is not a number or
// not possible (ProductRules) is said under its row as it is typed. Save hands the product, with
// the edited one's id, to onSave and closes. A blank name or price, or a problem that
// `problemWith` finds in the product (a barcode another product has), keeps the form open
// with what was typed, and says what is wrong. With `shopCode`, a "Shop Code" button beside the
// barcode fills an empty barcode with the code it gives (an in-store code for loose goods).
// An HSN code has 4, 6 or 8 digits, at least `hsnDigits` of them (6 for a shop whose turnover
// is above five crore).
namespace ProductDialog {

AppDialog *create(const std::optional<Product> &product, std::function<void(const Product &)> onSave,
                  std::function<QString(const Product &)> problemWith = {}, std::function<QString()> shopCode = {},
                  int hsnDigits = 4);

} // namespace ProductDialog
