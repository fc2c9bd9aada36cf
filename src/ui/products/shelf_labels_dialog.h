#pragma once

#include "shop/products/product_model.h"

#include <vector>

class ProviderContainer;
class QWidget;

// Asks for the paper (58 mm or 80 mm roll, A4 sheet) and prints shelf labels for the products
// given (those with a code), saying on the page how it went. Shown over the page's window.
void showShelfLabelsDialog(QWidget *page, ProviderContainer &container, std::vector<Product> coded);

// A weighed bag's label for the product: the cashier types the bag's net quantity, sees its
// price and code, and prints it on the roll or sheet chosen. A product that cannot have one
// (counted whole, no scale code) is said instead.
void showBagLabelDialog(QWidget *page, ProviderContainer &container, const Product &product);
