#include "core/pdf/pdf_canvas.h"

#include "core/pdf/pdf_font.h"

#include <pango/pangocairo.h>

PdfCanvas::PdfCanvas(cairo_t *cairo)
    : _cairo(cairo)
{
}

void PdfCanvas::text(double x, double top, const PdfFont &font, double size, const QString &text)
{
    if (text.isEmpty() || !font.isValid())
        return;
    PangoLayout *layout = font.drawn(text, size);
    // Fallback faces may raise the layout's own baseline; keep the face's line box instead.
    const double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    cairo_set_source_rgb(_cairo, 0, 0, 0);
    cairo_move_to(_cairo, x, top + font.ascent(size) - baseline);
    pango_cairo_show_layout(_cairo, layout);
}

void PdfCanvas::line(double x1, double y1, double x2, double y2, double thickness, bool dashed)
{
    static const double dash[] = {3, 3};
    cairo_set_source_rgb(_cairo, 0, 0, 0);
    cairo_set_line_width(_cairo, thickness);
    cairo_set_dash(_cairo, dash, dashed ? 2 : 0, 0);
    cairo_move_to(_cairo, x1, y1);
    cairo_line_to(_cairo, x2, y2);
    cairo_stroke(_cairo);
}

void PdfCanvas::fillRect(double x, double y, double width, double height, const QColor &color)
{
    cairo_set_source_rgb(_cairo, color.redF(), color.greenF(), color.blueF());
    cairo_rectangle(_cairo, x, y, width, height);
    cairo_fill(_cairo);
}
