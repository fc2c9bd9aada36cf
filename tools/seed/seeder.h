#pragma once

#include <QDateTime>

#include <functional>

class DatabaseHelper;

// Fills a database with a realistic shop history through the program's own schema.
struct SeedOptions
{
    int products = 5000;
    qint64 invoices = 1000000;
    int days = 730; // the invoices spread evenly over this many days up to `end`
    QDateTime end = QDateTime::currentDateTime();
    quint32 seed = 20261215;
    // Called now and then with the invoices written so far.
    std::function<void(qint64 written, qint64 total)> progress;
};

// Writes products, then invoices of 1 to 10 lines each, Cash and UPI, a customer name on
// about a third of them. Lines are priced the way the counter prices them.
void seedDatabase(DatabaseHelper &database, const SeedOptions &options);
