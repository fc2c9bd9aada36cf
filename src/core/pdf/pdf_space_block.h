/*
 * Takes up height and draws nothing; page layout recognises the type when it looks past spacing
 * for the content following a table.
 */
#pragma once

#include "core/pdf/pdf_block.h"

// Empty vertical space.
class PdfSpaceBlock final : public PdfBlock
{
public:
    explicit PdfSpaceBlock(double height)
        : _height(height)
    {
    }
    static PdfBlockPtr make(double height) { return std::make_shared<PdfSpaceBlock>(height); }

    double height(double) const override { return _height; }
    void draw(PdfCanvas &, double, double, double) const override { }

private:
    double _height;
};
