#include "bench_database.h"
#include "core/database/database_helper.h"
#include "seed/seeder.h"
#include "shop/reports/reports_repository.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

size_t residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

const char *const kSql = "SELECT * FROM invoices ORDER BY created_at DESC";

// The same statement stepped through the bare C API, every column read once, nothing kept.

struct Bare
{
    Bare()
    {
        sqlite3_open_v2(QDir(benchDatabaseFolder()).filePath(DatabaseHelper::kFileName).toUtf8().constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr);
    }
    ~Bare() { sqlite3_close_v2(db); }
    sqlite3 *db = nullptr;
};

void BM_InvoicesBareCApi(benchmark::State &state)
{
    Bare bare;
    qint64 rows = 0;
    for (auto _ : state)
        rows = stepBare(bare.db, kSql);
    state.counters["invoices"] = double(rows);
}
BENCHMARK(BM_InvoicesBareCApi)->Unit(benchmark::kMillisecond);

// Every invoice, newest first, into the list the reports state holds and the pages read.
void BM_InvoicesIntoState(benchmark::State &state)
{
    DatabaseHelper database(benchDatabaseFolder());
    ReportsRepository repository(database);
    qint64 rows = 0;
    for (auto _ : state) {
        InvoiceList::Ptr loaded = repository.getRecentInvoices();
        rows = loaded->size();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["invoices"] = double(rows);
}
BENCHMARK(BM_InvoicesIntoState)->Unit(benchmark::kMillisecond);

// Both in the same iterations, and the memory one loaded list keeps resident.
void BM_InvoiceLoadRatio(benchmark::State &state)
{
    Bare bare;
    DatabaseHelper database(benchDatabaseFolder());
    ReportsRepository repository(database);
    repository.getRecentInvoices(); // warm the file cache and the statement
    double bareNs = 0, typedNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(stepBare(bare.db, kSql));
        bareNs += double(timer.nsecsElapsed());
        timer.restart();
        InvoiceList::Ptr loaded = repository.getRecentInvoices();
        typedNs += double(timer.nsecsElapsed());
        benchmark::DoNotOptimize(loaded);
    }
    malloc_trim(0);
    const size_t before = residentBytes();
    InvoiceList::Ptr held = repository.getRecentInvoices();
    malloc_trim(0);
    const size_t after = residentBytes();
    state.counters["typed_over_bare"] = typedNs / bareNs;
    state.counters["resident_bytes_per_invoice"] = double(after > before ? after - before : 0) / double(held->size());
    state.counters["held_bytes_per_invoice"] = double(held->memoryUsage()) / double(held->size());
    state.counters["invoices"] = double(held->size());
}
BENCHMARK(BM_InvoiceLoadRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
