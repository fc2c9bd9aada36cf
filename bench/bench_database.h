#pragma once

#include <QString>

// The database the benchmarks read: the folder QUILLMART_BENCH_DB names (a quillmart.db
// made by quillmart_seed, 1,000,000 invoices for the real goals), or, without it, 100,000
// invoices seeded once per run into a temporary folder.
QString benchDatabaseFolder();

// A scratch copy of that database in a temporary folder, for benchmarks that write.
QString benchScratchCopy();
