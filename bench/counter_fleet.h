#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

// Many counters selling at once on one shop server: each a thread with its own connection and
// the program's own repositories (no windows), selling five-line sales of the same 40 products,
// numbered in the shop's one series as the counters number them, while counter 0 takes a backup
// every few seconds and counter 1 edits a product's price between its sales. Then the server is
// checked: every sale a counter was told was recorded is there once, no other is, the invoice
// numbers run from the first without a gap, and each product's stock is its start less what
// the stored lines sold.
struct FleetReport
{
    int counters = 0;
    double seconds = 0;
    std::vector<double> saleMs; // each recorded sale's time, as the cashier waits for it
    int backups = 0;
    int edits = 0;
    qint64 rolledBack = 0; // transactions the server rolled back (a number taken, a lock waited out)
    QStringList problems; // empty when every check held

    qint64 sales() const { return qint64(saleMs.size()); }
    double salesPerSecond() const { return seconds > 0 ? double(sales()) / seconds : 0; }
    // The time under which the given share of the sales (0.99) were recorded.
    double percentileMs(double share) const;
};

// `uri` names an empty database on the server; `scratch` a folder for the counters' own
// files and the backups. With a `pace`, each counter waits between its sales a time drawn
// evenly from none to twice the pace, as a cashier keys the next bill; without, it sells as
// fast as it can.
FleetReport runCounterFleet(const QString &uri, int counters, std::chrono::milliseconds length, const QString &scratch,
                            std::chrono::milliseconds pace = std::chrono::milliseconds(0));
