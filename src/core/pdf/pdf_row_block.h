#pragma once

#include "core/pdf/pdf_block.h"

#include <vector>

// Blocks side by side. Each cell is fixed in width, as wide as its content, or a
// flexible share of what is left; an empty block makes a spacer.
class PdfRowBlock final : public PdfBlock
{
public:
    struct Cell
    {
        PdfBlockPtr block; // may be null: empty space
        double fixed = 0; // > 0: this width
        double flex = 0; // > 0: this share of the rest; neither: the content's natural width
    };
    enum class VAlign { Top, Center };

    PdfRowBlock(std::vector<Cell> cells, VAlign valign = VAlign::Top);

    static PdfBlockPtr make(std::vector<Cell> cells, VAlign valign = VAlign::Top)
    {
        return std::make_shared<PdfRowBlock>(std::move(cells), valign);
    }

    double height(double width) const override;
    void draw(PdfCanvas &canvas, double x, double y, double width) const override;
    double naturalWidth() const override;

    std::vector<double> widths(double width) const;

private:
    std::vector<Cell> _cells;
    VAlign _valign;
};
