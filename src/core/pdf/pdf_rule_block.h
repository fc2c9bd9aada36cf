#pragma once

#include "core/pdf/pdf_block.h"

// A horizontal rule across the width, centred in a band of the given height.
class PdfRuleBlock final : public PdfBlock
{
public:
    PdfRuleBlock(double thickness, double band, bool dashed)
        : _thickness(thickness)
        , _band(band)
        , _dashed(dashed)
    {
    }
    static PdfBlockPtr make(double thickness, double band, bool dashed = false)
    {
        return std::make_shared<PdfRuleBlock>(thickness, band, dashed);
    }

    double height(double) const override { return _band; }
    void draw(PdfCanvas &canvas, double x, double y, double width) const override;

private:
    double _thickness;
    double _band;
    bool _dashed;
};
