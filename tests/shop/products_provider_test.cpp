#include "core/database/sql_connection.h"
#include "core/database/sql_error.h"
#include "services/state_providers.h"
#include "shop/products/products_repository.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace {

Product product(const QString &name)
{
    Product p;
    p.name = name;
    p.sellingPrice = 10;
    p.stockQuantity = 3;
    return p;
}

void waitForData(ProductsNotifier &notifier)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier.state().isLoading(); }, 10000));
}

} // namespace

TEST(ProductsNotifier, WatchersSeeLoadingThenData)
{
    TestPlatform t;
    std::vector<ProductsState::Status> seen;
    QObject watcher;
    t.container->watch(productsProvider, &watcher,
                       [&] { seen.push_back(t.container->read(productsProvider).state().status); });
    ProductsNotifier &notifier = t.container->read(productsProvider);
    EXPECT_TRUE(notifier.state().isLoading());
    waitForData(notifier);
    EXPECT_TRUE(notifier.state().hasData());
    EXPECT_TRUE(notifier.state().products.isEmpty());
    EXPECT_EQ(seen.back(), ProductsState::Status::Data);
}

TEST(ProductsNotifier, ChangesReloadAndFailuresLeaveTheList)
{
    TestPlatform t;
    ProductsNotifier &notifier = t.container->read(productsProvider);
    waitForData(notifier);

    auto added = notifier.addProduct(product(QStringLiteral("Old")));
    ASSERT_TRUE(waitFor(added));
    waitForData(notifier);
    added = notifier.addProduct(product(QStringLiteral("New")));
    ASSERT_TRUE(waitFor(added));
    waitForData(notifier);
    ASSERT_EQ(notifier.state().products.size(), 2);
    EXPECT_EQ(notifier.state().products.front().name, QStringLiteral("New"));

    // A product on an invoice line: the delete fails back to the caller, no reload follows.
    const qint64 soldId = *notifier.state().products.back().id;
    auto seeded = t.databaseThread->submit([&t, soldId] { addInvoiceLine(t.database, soldId); });
    ASSERT_TRUE(waitFor(seeded));
    int changes = 0;
    QObject::connect(&notifier, &ProductsNotifier::changed, [&] { ++changes; });
    auto deleted = notifier.deleteProduct(soldId);
    ASSERT_TRUE(waitFor(deleted));
    EXPECT_THROW(deleted.result(), ProductInUseError);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(notifier.state().products.size(), 2);
}

TEST(ProductsNotifier, UnreadableRowGivesErrorAndInvalidationLoadsAfresh)
{
    TestPlatform t;
    auto seeded = t.databaseThread->submit([&t] {
        t.database.database().exec(QStringLiteral(
            "INSERT INTO products (name, purchase_price, selling_price, gst_percentage, stock_quantity, created_at) "
            "VALUES ('Broken', 0.0, 'abc', 5.0, 1, 'x')"));
    });
    ASSERT_TRUE(waitFor(seeded));
    ProductsNotifier *notifier = &t.container->read(productsProvider);
    waitForData(*notifier);
    ASSERT_TRUE(notifier->state().hasError());
    EXPECT_TRUE(notifier->state().error.contains(QStringLiteral("selling_price")));

    auto fixed = t.databaseThread->submit(
        [&t] { t.database.database().exec(QStringLiteral("UPDATE products SET selling_price = 12.5")); });
    ASSERT_TRUE(waitFor(fixed));
    t.container->invalidate(productsProvider);
    ProductsNotifier &fresh = t.container->read(productsProvider);
    EXPECT_TRUE(fresh.state().isLoading());
    waitForData(fresh);
    ASSERT_TRUE(fresh.state().hasData());
    EXPECT_EQ(fresh.state().products.front().sellingPrice, 12.5);
}

TEST(ProductsNotifier, UnreadableDatabaseFileGivesErrorState)
{
    TestPlatform t;
    QFile file(t.database.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("not a database").repeated(100));
    file.close();
    ProductsNotifier &notifier = t.container->read(productsProvider);
    waitForData(notifier);
    ASSERT_TRUE(notifier.state().hasError());
    EXPECT_FALSE(notifier.state().error.isEmpty());
    EXPECT_EQ(QFileInfo(t.database.path()).size(), 1400);
}
