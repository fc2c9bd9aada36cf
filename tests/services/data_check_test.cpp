#include "core/database/database_thread.h"
#include "core/database/sql_connection.h"
#include "core/providers/provider_container.h"
#include "services/data_service.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <gtest/gtest.h>

// The file's check at start gives way to a sale asked for while it runs: the sale is written
// first, and the check then runs whole and says the file is sound.
TEST(DataCheckTest, ASaleIsNotHeldUpBehindTheStartsCheck)
{
    TestPlatform t;
    t.database.database().exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO customers (name, phone, created_at) SELECT 'Customer ' || i, 'phone ' || i, 'x' FROM n"));
    t.database.close();

    QFuture<void> checked = t.container->read(dataServiceProvider).checkData();
    QFuture<bool> sale = t.databaseThread->submit([&] {
        t.database.database().exec(
            QStringLiteral("INSERT INTO customers (name, phone, created_at) VALUES ('sale', '', 'x')"));
        return checked.isFinished();
    });
    ASSERT_TRUE(waitFor(sale));
    EXPECT_FALSE(sale.result()) << "the sale waited for the whole check";
    ASSERT_TRUE(waitFor(checked));
    EXPECT_NO_THROW(QFuture<void>(checked).waitForFinished());
}
