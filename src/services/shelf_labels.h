#pragma once

#include "core/pdf/page_format.h"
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

} // namespace ShelfLabels
