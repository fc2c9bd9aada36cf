/*
 * Lays cells out from left to right, with widths() as the single source of cell widths for both
 * measuring and drawing. The row is as tall as its tallest block at the width that cell receives.
 */
#include "core/pdf/pdf_row_block.h"

#include <algorithm>

PdfRowBlock::PdfRowBlock(std::vector<Cell> cells, VAlign valign)
    : _cells(std::move(cells))
    , _valign(valign)
{
}

std::vector<double> PdfRowBlock::widths(double width) const
{
    std::vector<double> result(_cells.size());
    double used = 0;
    double shares = 0;
    for (size_t i = 0; i < _cells.size(); ++i) {
        const Cell &cell = _cells[i];
        if (cell.fixed > 0)
            result[i] = cell.fixed;
        else if (cell.flex > 0)
            shares += cell.flex;
        else
            result[i] = cell.block ? cell.block->naturalWidth() : 0;
        used += result[i];
    }
    // Fixed and natural cells are served first. In a width of 200, a fixed 50 and a natural 30
    // leave 120, which flex 1 and 2 split into 40 and 80. If nothing is left, flexible cells get
    // zero and the others may overrun the row.
    const double rest = std::max(0.0, width - used);
    for (size_t i = 0; i < _cells.size(); ++i) {
        if (_cells[i].fixed <= 0 && _cells[i].flex > 0)
            result[i] = rest * _cells[i].flex / shares;
    }
    return result;
}

double PdfRowBlock::height(double width) const
{
    const auto w = widths(width);
    double tallest = 0;
    for (size_t i = 0; i < _cells.size(); ++i) {
        if (_cells[i].block)
            tallest = std::max(tallest, _cells[i].block->height(w[i]));
    }
    return tallest;
}

void PdfRowBlock::draw(PdfCanvas &canvas, double x, double y, double width) const
{
    const auto w = widths(width);
    const double rowHeight = height(width);
    for (size_t i = 0; i < _cells.size(); ++i) {
        if (const auto &block = _cells[i].block) {
            // A block 10 tall in a row 40 tall starts 15 down.
            const double offset = _valign == VAlign::Center ? (rowHeight - block->height(w[i])) / 2 : 0;
            block->draw(canvas, x, y + offset, w[i]);
        }
        // Advance for null blocks too; that is how a spacer takes up room.
        x += w[i];
    }
}

double PdfRowBlock::naturalWidth() const
{
    double total = 0;
    // Flexible cells count by their content here, as there is no row width to share.
    for (const Cell &cell : _cells)
        total += cell.fixed > 0 ? cell.fixed : (cell.block ? cell.block->naturalWidth() : 0);
    return total;
}
