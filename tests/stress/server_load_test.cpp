#include "counter_fleet.h"
#include "support/test_server.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

// Twenty counters sell on one shop server for a minute (QUILLMART_LOAD_SECONDS to change it)
// while one takes backups and another edits prices: no sale lost or doubled, every number
// unique, and every product's stock its start less what the stored lines sold.
TEST(ServerLoad, TwentyCountersSellWhileOneBacksUpAndAnotherEdits)
{
    TestServerDatabase server;
    QUILLMART_REQUIRE_SERVER(server);
    QTemporaryDir scratch;
    const int seconds = qEnvironmentVariableIntValue("QUILLMART_LOAD_SECONDS") > 0
        ? qEnvironmentVariableIntValue("QUILLMART_LOAD_SECONDS")
        : 60;
    const FleetReport report = runCounterFleet(server.uri(), 20, std::chrono::seconds(seconds), scratch.path());
    EXPECT_TRUE(report.problems.isEmpty()) << report.problems.mid(0, 10).join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(report.sales(), 20);
    EXPECT_GE(report.backups, 1);
    EXPECT_GE(report.edits, 1);
    std::cout << "p50 " << report.percentileMs(0.5) << " p90 " << report.percentileMs(0.9) << " max "
              << report.percentileMs(1.0) << " rolled back " << report.rolledBack << "\n";
    std::cout << report.sales() << " sales in " << report.seconds << " s: " << report.salesPerSecond()
              << " a second; 99 % within " << report.percentileMs(0.99) << " ms\n";
}
