#pragma once

#include "core/pdf/pdf_block.h"

#include <QString>
#include <QStringList>

// One paragraph in one style, wrapped to the width (at most maxLines lines, the last one
// cut with "..."), aligned within the width. An empty text still takes one line.
class PdfTextBlock final : public PdfBlock
{
public:
    PdfTextBlock(QString text, PdfTextStyle style, PdfAlign align = PdfAlign::Left, int maxLines = 0);

    static PdfBlockPtr make(const QString &text, const PdfTextStyle &style, PdfAlign align = PdfAlign::Left,
                            int maxLines = 0)
    {
        return std::make_shared<PdfTextBlock>(text, style, align, maxLines);
    }

    double height(double width) const override;
    void draw(PdfCanvas &canvas, double x, double y, double width) const override;
    double naturalWidth() const override;

    QStringList lines(double width) const;

private:
    // lines() worked out, before it is kept with the font.
    QStringList wrap(double width) const;
    QString _text;
    PdfTextStyle _style;
    PdfAlign _align;
    int _maxLines;
};

// A text block in one face and size: the documents' shorthand.
inline PdfBlockPtr pdfText(const QString &text, const PdfFont &font, double size, PdfAlign align = PdfAlign::Left,
                           int maxLines = 3)
{
    return PdfTextBlock::make(text, PdfTextStyle{font, size}, align, maxLines);
}
