#pragma once

#include "core/pdf/pdf_block.h"

#include <vector>

// Blocks stacked top-down, each as wide as the column.
class PdfColumnBlock final : public PdfBlock
{
public:
    explicit PdfColumnBlock(std::vector<PdfBlockPtr> children);

    static PdfBlockPtr make(std::vector<PdfBlockPtr> children)
    {
        return std::make_shared<PdfColumnBlock>(std::move(children));
    }

    double height(double width) const override;
    void draw(PdfCanvas &canvas, double x, double y, double width) const override;
    double naturalWidth() const override;

private:
    std::vector<PdfBlockPtr> _children;
};
