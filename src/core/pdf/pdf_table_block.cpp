/*
 * Sizes columns from their text and draws a header with rows beneath it, with either a full grid
 * or just a top and bottom rule. The constructor settles weights and minimums, columnWidths()
 * turns them into widths for a given total, and every height and drawing method starts from those
 * widths, so they agree on the columns. Page layout measures the header and single rows to find
 * how many fit, then draws slices that repeat the header and keep the columns.
 */
#include "core/pdf/pdf_table_block.h"

#include "core/pdf/pdf_canvas.h"
#include "core/pdf/pdf_text_block.h"

#include <algorithm>
#include <numeric>

// The header's cell count defines the number of columns. Style, header and rows are moved into the
// members first, so the body reads only the members.
PdfTableBlock::PdfTableBlock(Style style, PdfTableRow header, std::vector<PdfTableRow> rows)
    : _style(std::move(style))
    , _header(std::move(header))
    , _rows(std::move(rows))
{
    const size_t columns = _header.size();
    std::vector<double> widest(columns, 0.0);
    for (size_t c = 0; c < columns; ++c) {
        widest[c] = _header[c].style.font.width(_header[c].text, _header[c].style.size);
        for (const PdfTableRow &row : _rows) {
            // A note row spans the columns after its last cell: it sets no column's width.
            if (c < row.size() && row.size() == columns)
                widest[c] = std::max(widest[c], row[c].style.font.width(row[c].text, row[c].style.size));
        }
        // The widest text plus padding on both sides: text 40 wide with padding 4 asks for 48.5.
        widest[c] += 2 * _style.padding + 0.5;
    }
    // Minimums that do not match the column count are replaced by the content widths, with the
    // first column free to shrink to nothing.
    if (_style.minimums.size() != columns) {
        _style.minimums = widest;
        if (columns > 0)
            _style.minimums[0] = 0;
    }
    // With shares the columns keep them; without, each is as wide as its widest cell.
    _weights = _style.shares.size() == columns ? _style.shares : widest;
}

std::vector<double> PdfTableBlock::columnWidths(double width) const
{
    const size_t columns = _weights.size();
    std::vector<double> widths(columns, 0.0);
    std::vector<bool> pinned(columns, false);
    // Share the width by the weights; a column that would come out narrower than its minimum
    // gets its minimum, and the rest share what is left. The first column takes the squeeze.
    for (size_t round = 0; round <= columns; ++round) {
        double free = width;
        double weights = 0;
        for (size_t c = 0; c < columns; ++c) {
            if (pinned[c])
                free -= widths[c];
            else
                weights += _weights[c];
        }
        bool changed = false;
        for (size_t c = 0; c < columns; ++c) {
            if (pinned[c])
                continue;
            // If the minimums exceed the total, free goes negative and is held at zero: the first
            // column vanishes and the table overruns its width. The equal split covers weights
            // that sum to zero.
            widths[c] =
                weights > 0 ? std::max(0.0, free) * _weights[c] / weights : std::max(0.0, free) / double(columns);
            if (c > 0 && widths[c] < _style.minimums[c]) {
                widths[c] = _style.minimums[c];
                pinned[c] = true;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    return widths;
}

double PdfTableBlock::cellsHeight(const PdfTableRow &cells, const std::vector<double> &widths) const
{
    double tallest = 0;
    // Cells beyond the last column are ignored, and a row without cells is still two paddings
    // tall.
    for (size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
        const PdfTextBlock text(cells[c].text, cells[c].style, cells[c].align, _style.maxLines);
        // The floor of 1 keeps the text width positive when a column is narrower than its padding.
        tallest = std::max(tallest, text.height(std::max(1.0, widths[c] - 2 * _style.padding)));
    }
    return tallest + 2 * _style.padding;
}

double PdfTableBlock::headerHeight(double width) const
{
    return cellsHeight(_header, columnWidths(width));
}

double PdfTableBlock::rowHeight(int row, double width) const
{
    // The row must be from 0 to below the row count; it is not checked here.
    return cellsHeight(_rows[size_t(row)], columnWidths(width));
}

double PdfTableBlock::heightOf(const PdfTableRow &cells, double width) const
{
    return cellsHeight(cells, columnWidths(width));
}

double PdfTableBlock::height(double width) const
{
    const auto widths = columnWidths(width);
    double total = cellsHeight(_header, widths);
    for (const PdfTableRow &row : _rows)
        total += cellsHeight(row, widths);
    return total;
}

void PdfTableBlock::drawRow(PdfCanvas &canvas, const PdfTableRow &cells, const std::vector<double> &widths, double x,
                            double y, double height) const
{
    for (size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
        const PdfTableCell &cell = cells[c];
        // A cell that spans the rest of the row (a note row) has fewer cells than columns.
        double w = widths[c];
        if (c + 1 == cells.size())
            w = std::accumulate(widths.begin() + qsizetype(c), widths.end(), 0.0);
        const double inner = std::max(1.0, w - 2 * _style.padding);
        const PdfTextBlock text(cell.text, cell.style, cell.align, _style.maxLines);
        const double h = text.height(inner);
        // Each cell is centred vertically on its own, so a one-line cell sits mid-height beside a
        // wrapped one.
        text.draw(canvas, x + _style.padding, y + (height - h) / 2, inner);
        x += widths[c];
    }
}

void PdfTableBlock::draw(PdfCanvas &canvas, double x, double y, double width) const
{
    const auto widths = columnWidths(width);
    const double top = y;
    const double headerH = cellsHeight(_header, widths);
    // Painted before the header text, which it would otherwise cover.
    if (_style.headerBackground)
        canvas.fillRect(x, y, width, headerH, *_style.headerBackground);
    drawRow(canvas, _header, widths, x, y, headerH);

    // Holds the table's top, the header's bottom, then each row's bottom, so rowEdges[r + 1] is
    // the top of row r.
    std::vector<double> rowEdges{y, y + headerH};
    y += headerH;
    for (const PdfTableRow &row : _rows) {
        const double h = cellsHeight(row, widths);
        drawRow(canvas, row, widths, x, y, h);
        y += h;
        rowEdges.push_back(y);
    }

    const double bottom = y;
    if (_style.grid) {
        for (double edge : rowEdges)
            canvas.line(x, edge, x + width, edge, _style.rule, _style.dashed);
        double left = x;
        canvas.line(left, top, left, bottom, _style.rule, _style.dashed);
        for (size_t c = 0; c < widths.size(); ++c) {
            left += widths[c];
            // Note rows span all columns: stop inner lines at the last full row.
            const bool inner = c + 1 < widths.size();
            double end = bottom;
            if (inner) {
                // Walk up from the end past the trailing note rows. With five rows of which the
                // last two are notes, end becomes rowEdges[4], the top of the first note. A note
                // row above a full row does not stop the line.
                for (size_t r = _rows.size(); r-- > 0;) {
                    if (_rows[r].size() == widths.size())
                        break;
                    end = rowEdges[r + 1];
                }
            }
            canvas.line(left, top, left, inner ? end : bottom, _style.rule, _style.dashed);
        }
    } else {
        canvas.line(x, top, x + width, top, _style.rule, _style.dashed);
        canvas.line(x, bottom, x + width, bottom, _style.rule, _style.dashed);
    }
}

// The range must lie within the rows. Rows in extra are appended after it and do not affect the
// column widths.
std::shared_ptr<PdfTableBlock> PdfTableBlock::slice(int first, int count, std::vector<PdfTableRow> extra) const
{
    std::vector<PdfTableRow> rows(_rows.begin() + first, _rows.begin() + first + count);
    rows.insert(rows.end(), extra.begin(), extra.end());
    Style style = _style;
    // Keep the whole table's column widths on every slice.
    style.shares = _weights;
    // The new table measures only its own rows, so passing the settled minimums along with the
    // shares stops it from deriving different ones.
    style.minimums = _style.minimums;
    return std::make_shared<PdfTableBlock>(style, _header, std::move(rows));
}
