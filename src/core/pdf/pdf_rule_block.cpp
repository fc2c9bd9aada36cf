/*
 * Draws the rule as one line, half the band below y.
 */
#include "core/pdf/pdf_rule_block.h"

#include "core/pdf/pdf_canvas.h"

void PdfRuleBlock::draw(PdfCanvas &canvas, double x, double y, double width) const
{
    canvas.line(x, y + _band / 2, x + width, y + _band / 2, _thickness, _dashed);
}
