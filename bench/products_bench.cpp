#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"
#include "core/database/sql_transaction.h"
#include "core/platform/clock.h"
#include "shop/products/products_repository.h"
#include "shop/products/products_state.h"
#include "shop/products/products_table_model.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kProducts = 50000;

SharedList<Product> makeProducts()
{
    static const char *const words[] = {"Toned", "Milk", "Rice", "Basmati", "Soap",
                                        "Atta",  "Dal",  "Ghee", "Tea",     "Oil"};
    std::vector<Product> products;
    products.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i) {
        Product p;
        p.id = kProducts - i;
        p.name = QStringLiteral("%1 %2 %3 pack %4")
                     .arg(QLatin1String(words[i % 10]), QLatin1String(words[(i / 10) % 10]),
                          QLatin1String(words[(i / 100) % 10]))
                     .arg(i);
        p.hsnCode = QString::number(1000 + i % 9000);
        p.sellingPrice = 10 + (i % 997) * 0.25;
        p.gstPercentage = 18;
        p.stockQuantity = i % 50;
        products.push_back(p);
    }
    return SharedList<Product>(std::move(products));
}

// One keystroke in the search field: the model filters the whole catalogue again.
void BM_SearchKeystroke(benchmark::State &state)
{
    ProductsTableModel model;
    model.setProducts(makeProducts());
    const QString queries[] = {QStringLiteral("m"), QStringLiteral("mi"), QStringLiteral("mil"),
                               QStringLiteral("milk")};
    int i = 0;
    for (auto _ : state) {
        model.setSearchQuery(queries[i++ % 4]);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// A catalogue load: the query, the rows into products, and the state and model built from them.
void BM_LoadCatalogue(benchmark::State &state)
{
    QTemporaryDir dir;
    DatabaseHelper database(dir.path());
    ProductsRepository repository(database, Clock::system());
    {
        SqlTransaction transaction(database.database());
        for (const Product &p : makeProducts()) {
            Product unsaved = p;
            unsaved.id.reset();
            repository.addProduct(unsaved);
        }
        transaction.commit();
    }
    for (auto _ : state) {
        ProductsState loaded = ProductsState::data(repository.getAllProducts());
        ProductsTableModel model;
        model.setProducts(loaded.products);
        benchmark::DoNotOptimize(model.lowStockCount());
    }
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);

} // namespace
