#include "shop/products/stock_moves.h"

#include "core/database/database.h"

#include <QString>

#include <algorithm>

namespace StockMoves {

void apply(Database &db, std::vector<Move> moves)
{
    std::stable_sort(moves.begin(), moves.end(),
                     [](const Move &a, const Move &b) { return a.productId < b.productId; });
    for (const Move &move : moves)
        db.execute(QStringLiteral("UPDATE products SET stock_quantity = round((stock_quantity + ?) * 1000) / 1000 "
                                  "WHERE id = ?"),
                   {move.quantity, move.productId});
}

} // namespace StockMoves
