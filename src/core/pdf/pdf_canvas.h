#pragma once

#include <QColor>
#include <QString>

class PdfFont;
typedef struct _cairo cairo_t;

// Draws on one page with the origin at the top left and y growing downwards.
class PdfCanvas
{
public:
    explicit PdfCanvas(cairo_t *cairo);

    // Text whose line box starts at top; the baseline sits one ascent below it.
    void text(double x, double top, const PdfFont &font, double size, const QString &text);
    void line(double x1, double y1, double x2, double y2, double thickness, bool dashed = false);
    void fillRect(double x, double y, double width, double height, const QColor &color);

private:
    cairo_t *_cairo;
};
