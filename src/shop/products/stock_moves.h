#pragma once

#include <QtGlobal>

#include <vector>

class Database;

// Stock moved on the shelf by a sale (goods out) or a return (goods back), in the sale's or the
// return's own transaction.
namespace StockMoves {

struct Move
{
    qint64 productId = 0;
    double quantity = 0; // back on the shelf; less than nothing for goods sold
};

// Applies the moves, each held to the thousandth so that measured goods add up exactly. Call it
// last, just before the commit, and every caller takes the products' rows in the order of their
// ids: on the shop server each row then stays locked only for the commit, and two counters
// moving the same products wait for each other instead of deadlocking.
void apply(Database &db, std::vector<Move> moves);

} // namespace StockMoves
