#pragma once

#include "core/providers/provider.h"
#include "shop/billing/cart_provider.h"
#include "shop/products/products_provider.h"
#include "shop/reports/reports_provider.h"

// The state holders the pages render, each built on the services and subscribed to the
// shop's events (ShopEvents): a sale joins the figures, a change heard from another counter
// reads the catalogue again.
extern const Provider<ProductsNotifier> productsProvider;
extern const Provider<ReportsNotifier> reportsProvider;
extern const Provider<CartNotifier> cartProvider;
