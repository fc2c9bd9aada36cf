#include "core/pdf/pdf_canvas.h"

#include "core/pdf/pdf_font.h"

#include <hpdf.h>

PdfCanvas::PdfCanvas(HPDF_Page page, double pageHeight)
    : _page(page)
    , _height(pageHeight)
{
}

void PdfCanvas::text(double x, double top, const PdfFont &font, double size, const QString &text)
{
    if (text.isEmpty())
        return;
    const QByteArray bytes = font.encode(text);
    HPDF_Page_BeginText(_page);
    HPDF_Page_SetRGBFill(_page, 0, 0, 0);
    HPDF_Page_SetFontAndSize(_page, font.handle(), HPDF_REAL(size));
    HPDF_Page_TextOut(_page, HPDF_REAL(x), HPDF_REAL(_height - top - font.ascent(size)), bytes.constData());
    HPDF_Page_EndText(_page);
}

void PdfCanvas::line(double x1, double y1, double x2, double y2, double thickness, bool dashed)
{
    static const HPDF_UINT16 dash[] = {3, 3};
    HPDF_Page_SetRGBStroke(_page, 0, 0, 0);
    HPDF_Page_SetLineWidth(_page, HPDF_REAL(thickness));
    HPDF_Page_SetDash(_page, dashed ? dash : nullptr, dashed ? 2 : 0, 0);
    HPDF_Page_MoveTo(_page, HPDF_REAL(x1), HPDF_REAL(_height - y1));
    HPDF_Page_LineTo(_page, HPDF_REAL(x2), HPDF_REAL(_height - y2));
    HPDF_Page_Stroke(_page);
    if (dashed)
        HPDF_Page_SetDash(_page, nullptr, 0, 0);
}

void PdfCanvas::fillRect(double x, double y, double width, double height, const QColor &color)
{
    HPDF_Page_SetRGBFill(_page, HPDF_REAL(color.redF()), HPDF_REAL(color.greenF()), HPDF_REAL(color.blueF()));
    HPDF_Page_Rectangle(_page, HPDF_REAL(x), HPDF_REAL(_height - y - height), HPDF_REAL(width), HPDF_REAL(height));
    HPDF_Page_Fill(_page);
}
