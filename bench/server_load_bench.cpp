#include "bench_database.h"
#include "counter_fleet.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Twenty counters selling five-line sales on one shop server at once for 20 s, one of them
// taking backups and another editing prices meanwhile: sales per second, and the time under
// which 99 % of the sales were recorded, as a cashier waits for them.
void BM_TwentyCountersOnTheServer(benchmark::State &state)
{
    const QString uri = benchServerEmptyUri(QStringLiteral("quillmart_bench_fleet"));
    if (uri.isEmpty()) {
        state.SkipWithError("no server: QUILLMART_BENCH_PG_URI is unset");
        return;
    }
    QTemporaryDir scratch;
    FleetReport report;
    for (auto _ : state)
        report = runCounterFleet(uri, 20, std::chrono::seconds(20), scratch.path());
    if (!report.problems.isEmpty()) {
        state.SkipWithError(report.problems.first().toStdString().c_str());
        return;
    }
    state.counters["sales_per_second"] = report.salesPerSecond();
    state.counters["p50_ms"] = report.percentileMs(0.5);
    state.counters["p99_ms"] = report.percentileMs(0.99);
    state.counters["sales"] = double(report.sales());
}
BENCHMARK(BM_TwentyCountersOnTheServer)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
