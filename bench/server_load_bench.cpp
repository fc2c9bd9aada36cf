#include "bench_database.h"
#include "counter_fleet.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Twenty counters on one shop server for 20 s, one of them taking backups and another editing
// prices meanwhile, each selling five-line sales at `pace` (none: as fast as it can): sales per
// second, and the time under which 99 % of the sales were recorded, as a cashier waits for them.
void twentyCounters(benchmark::State &state, std::chrono::milliseconds pace)
{
    const QString uri = benchServerEmptyUri(QStringLiteral("quillmart_bench_fleet"));
    if (uri.isEmpty()) {
        state.SkipWithError("no server: QUILLMART_BENCH_PG_URI is unset");
        return;
    }
    QTemporaryDir scratch;
    FleetReport report;
    for (auto _ : state)
        report = runCounterFleet(uri, 20, std::chrono::seconds(20), scratch.path(), pace);
    if (!report.problems.isEmpty()) {
        state.SkipWithError(report.problems.first().toStdString().c_str());
        return;
    }
    state.counters["sales_per_second"] = report.salesPerSecond();
    state.counters["p50_ms"] = report.percentileMs(0.5);
    state.counters["p99_ms"] = report.percentileMs(0.99);
    state.counters["sales"] = double(report.sales());
}

// A busy shop at its rush: each counter a sale a second, on average (a cashier keys five lines
// in ten seconds at the fastest, so this is ten times a rush).
void BM_TwentyCountersOnTheServer(benchmark::State &state)
{
    twentyCounters(state, std::chrono::milliseconds(1000));
}
BENCHMARK(BM_TwentyCountersOnTheServer)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the server can take: every counter selling without a pause. A sale then waits mostly for
// the nineteen others ahead of it, whose commits the server takes one at a time.
void BM_TwentyCountersFlatOut(benchmark::State &state)
{
    twentyCounters(state, std::chrono::milliseconds(0));
}
BENCHMARK(BM_TwentyCountersFlatOut)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
