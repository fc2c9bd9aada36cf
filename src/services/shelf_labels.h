#pragma once

#include "core/pdf/page_format.h"
#include "core/utils/scale_barcode.h"
#include "shop/products/product_model.h"

#include <QByteArray>

#include <vector>

// Shelf labels: each product's name, price and barcode, drawn by zint. On an A4 sheet of
// 21 labels (63.5 x 38.1 mm, three across, seven down) or one label a page on an 80 mm or
// 58 mm roll. Products without a barcode get no label.
namespace ShelfLabels {

enum class Sheet { A4, Roll80, Roll58 };

PageFormat format(Sheet sheet);
// The labels' PDF. Throws AppError when there is no product with a barcode, or a code
// cannot be drawn.
QByteArray document(const std::vector<Product> &products, Sheet sheet);

// A weighed bag's label, as a weighing scale prints one: the product, its net quantity, the
// price per unit and for the bag (after discount, tax included), the MRP where it has one, and
// the scale's code for the bag in the first of the shop's layouts (the weight, or the price,
// with the product's scale code), which the counter reads back to the same line. One label, on
// the roll or at the top of the sheet.
struct Bag
{
    Product product;
    double quantity = 0; // in the product's unit
};
// The bag's code. Throws AppError saying why there can be none: a product counted whole or
// without a scale code, no layout, a weight or price the code's digits cannot hold.
QString bagCode(const Bag &bag, const std::vector<ScaleBarcode::Layout> &layouts);
// The price the bag's label shows and its code holds, in paise: the line the counter rings up.
qint64 bagPrice(const Bag &bag);
QByteArray bagDocument(const Bag &bag, const std::vector<ScaleBarcode::Layout> &layouts, Sheet sheet);

} // namespace ShelfLabels
