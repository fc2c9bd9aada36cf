#include "core/pdf/pdf_column_block.h"

#include <algorithm>

PdfColumnBlock::PdfColumnBlock(std::vector<PdfBlockPtr> children)
    : _children(std::move(children))
{
}

double PdfColumnBlock::height(double width) const
{
    double total = 0;
    for (const auto &child : _children)
        total += child->height(width);
    return total;
}

void PdfColumnBlock::draw(PdfCanvas &canvas, double x, double y, double width) const
{
    for (const auto &child : _children) {
        child->draw(canvas, x, y, width);
        y += child->height(width);
    }
}

double PdfColumnBlock::naturalWidth() const
{
    double widest = 0;
    for (const auto &child : _children)
        widest = std::max(widest, child->naturalWidth());
    return widest;
}
