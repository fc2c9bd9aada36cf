// Writes a realistic shop database for trying the program and its benchmarks on years of data.
#include "core/database/database_helper.h"
#include "seed/seeder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

// Turns the command line into a SeedOptions and passes it, with a DatabaseHelper opened on the
// target folder, to seedDatabase, which reports back through a progress callback. The
// existing-file check has to come before the DatabaseHelper is built. Exit code 2 means bad
// arguments, 1 an existing database or an exception, 0 success. All messages go to stderr.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills a new quillmart.db with products and invoices."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where quillmart.db is written (new)."));
    const QCommandLineOption invoices(QStringLiteral("invoices"), QStringLiteral("Invoices (1000000)."),
                                      QStringLiteral("count"), QStringLiteral("1000000"));
    const QCommandLineOption products(QStringLiteral("products"), QStringLiteral("Products (5000)."),
                                      QStringLiteral("count"), QStringLiteral("5000"));
    const QCommandLineOption days(QStringLiteral("days"), QStringLiteral("Days of history (730)."),
                                  QStringLiteral("count"), QStringLiteral("730"));
    parser.addOptions({invoices, products, days});
    parser.process(app);
    // showHelp() ends the process, so front() below always has an element to return.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QString folder = parser.positionalArguments().front();
    if (QFileInfo::exists(QDir(folder).filePath(DatabaseHelper::kFileName))) {
        std::fprintf(stderr, "%s already holds a database; choose a new folder.\n", qPrintable(folder));
        return 1;
    }
    SeedOptions options;
    bool ok = true;
    options.invoices = parser.value(invoices).toLongLong(&ok);
    // Each conversion overwrites its flag, so a shared one would let a good later value hide an
    // earlier failure. Out-of-range input fails too: --products 3000000000 does not fit an int.
    bool ok2 = true, ok3 = true;
    options.products = parser.value(products).toInt(&ok2);
    options.days = parser.value(days).toInt(&ok3);
    if (!ok || !ok2 || !ok3 || options.invoices < 0 || options.products < 1 || options.days < 1) {
        std::fprintf(stderr, "The counts must be whole numbers (at least one product and one day).\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    // Captures the timer by reference, which holds because the timer outlives the seedDatabase
    // call. The leading \r redraws the same console line, so later messages start with \n.
    options.progress = [&timer](qint64 written, qint64 total) {
        std::fprintf(stderr, "\r%lld of %lld invoices (%.0f s)", static_cast<long long>(written),
                     static_cast<long long>(total), double(timer.elapsed()) / 1000.0);
        std::fflush(stderr);
    };
    try {
        // Scoped to the try block, so the helper is destroyed before the final message is printed.
        DatabaseHelper database(folder);
        seedDatabase(database, options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "\nFailed: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "\nDone in %.0f s: %s\n", double(timer.elapsed()) / 1000.0,
                 qPrintable(QDir(folder).filePath(DatabaseHelper::kFileName)));
    return 0;
}
