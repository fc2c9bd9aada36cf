#pragma once

#include "core/pdf/pdf_block.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

struct PdfTableCell
{
    QString text;
    PdfTextStyle style;
    PdfAlign align = PdfAlign::Left;
};

using PdfTableRow = std::vector<PdfTableCell>;

// A table with a header row. Columns take flexible shares of the width, or, without
// shares, widths in proportion to their widest cell. Cells wrap and are centred vertically.
class PdfTableBlock final : public PdfBlock
{
public:
    struct Style
    {
        std::vector<double> shares; // empty: proportional to the widest cell
        // The narrowest each column may be; empty: the widest cell of every column but the
        // first, so amounts and one-word headings never break and the first column wraps.
        std::vector<double> minimums;
        double padding = 5;
        double rule = 1;
        bool dashed = false;
        bool grid = true; // every cell ruled; otherwise one line above and one below
        std::optional<QColor> headerBackground;
        int maxLines = 4;
    };

    PdfTableBlock(Style style, PdfTableRow header, std::vector<PdfTableRow> rows);

    double height(double width) const override;
    void draw(PdfCanvas &canvas, double x, double y, double width) const override;

    int rowCount() const { return int(_rows.size()); }
    std::vector<double> columnWidths(double width) const;
    double headerHeight(double width) const;
    double rowHeight(int row, double width) const;
    // The height a row of these cells would take in this table.
    double heightOf(const PdfTableRow &cells, double width) const;
    // The same table (header included) with rows [first, first + count) and optional extra rows.
    std::shared_ptr<PdfTableBlock> slice(int first, int count, std::vector<PdfTableRow> extra = {}) const;

private:
    double cellsHeight(const PdfTableRow &cells, const std::vector<double> &widths) const;
    void drawRow(PdfCanvas &canvas, const PdfTableRow &cells, const std::vector<double> &widths, double x, double y,
                 double height) const;

    Style _style;
    PdfTableRow _header;
    std::vector<PdfTableRow> _rows;
    std::vector<double> _weights; // relative column widths, fixed for the table
};
