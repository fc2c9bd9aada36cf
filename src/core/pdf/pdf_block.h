#pragma once

#include "core/pdf/pdf_font.h"

#include <memory>

class PdfCanvas;

enum class PdfAlign { Left, Center, Right };

struct PdfTextStyle
{
    PdfFont font;
    double size = 12;
};

// A piece of page content laid out top-down: it knows its height for a given width and
// draws itself at a position. Sizes are in points.
class PdfBlock
{
public:
    virtual ~PdfBlock() = default;
    virtual double height(double width) const = 0;
    virtual void draw(PdfCanvas &canvas, double x, double y, double width) const = 0;
    // The width the content wants when nothing constrains it.
    virtual double naturalWidth() const { return 0; }
};

using PdfBlockPtr = std::shared_ptr<const PdfBlock>;
