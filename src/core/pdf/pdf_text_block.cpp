#include "core/pdf/pdf_text_block.h"

#include "core/pdf/pdf_canvas.h"

#include <QTextBoundaryFinder>

PdfTextBlock::PdfTextBlock(QString text, PdfTextStyle style, PdfAlign align, int maxLines)
    : _text(std::move(text))
    , _style(style)
    , _align(align)
    , _maxLines(maxLines)
{
}

double PdfTextBlock::naturalWidth() const
{
    return _style.font.width(_text, _style.size);
}

QStringList PdfTextBlock::lines(double width) const
{
    const PdfFont &font = _style.font;
    const double size = _style.size;
    const auto fits = [&](const QString &s) { return font.width(s, size) <= width + 1e-6; };
    if (!_text.contains(QLatin1Char('\n')) && fits(_text))
        return {_text};
    const QString key = QStringLiteral("%1|%2|%3|").arg(size).arg(width, 0, 'g', 12).arg(_maxLines) + _text;
    if (std::optional<QStringList> known = font.wrapped(key))
        return *known;
    QStringList result = wrap(width);
    font.keepWrapped(key, result);
    return result;
}

QStringList PdfTextBlock::wrap(double width) const
{
    const PdfFont &font = _style.font;
    const double size = _style.size;
    const auto fits = [&](const QString &s) { return font.width(s, size) <= width + 1e-6; };

    QStringList result;
    QString current;
    const auto flush = [&] {
        result << current;
        current.clear();
    };
    // Typed line breaks start new lines; each paragraph then wraps at its spaces.
    for (const QString &paragraph : _text.split(QLatin1Char('\n'))) {
        for (const QString &word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (fits(candidate)) {
                current = candidate;
                continue;
            }
            if (!current.isEmpty())
                flush();
            // A word wider than the line is broken between grapheme clusters, so a vowel
            // sign or an emoji's parts stay together.
            QString piece;
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
            qsizetype start = 0;
            for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
                const QString cluster = word.mid(start, end - start);
                start = end;
                if (!piece.isEmpty() && !fits(piece + cluster)) {
                    result << piece;
                    piece.clear();
                }
                piece += cluster;
            }
            current = piece;
            if (_maxLines > 0 && result.size() > _maxLines)
                break;
        }
        if (_maxLines > 0 && result.size() > _maxLines)
            break;
        flush();
    }

    if (_maxLines > 0 && result.size() > _maxLines) {
        result = result.mid(0, _maxLines);
        QString &last = result.last();
        while (!last.isEmpty() && !fits(last + QStringLiteral("..."))) {
            last.chop(1);
            if (!last.isEmpty() && last.back().isHighSurrogate())
                last.chop(1);
        }
        last += QStringLiteral("...");
    }
    return result;
}

// Each line is as tall as the face's line, or as its own glyphs where they reach further, so
// lines of tall scripts never overlap their neighbours.
double PdfTextBlock::height(double width) const
{
    double total = 0;
    for (const QString &line : lines(width)) {
        const PdfFont::Metrics box = _style.font.lineBox(line, _style.size);
        total += box.ascent - box.descent;
    }
    return total;
}

void PdfTextBlock::draw(PdfCanvas &canvas, double x, double y, double width) const
{
    for (const QString &line : lines(width)) {
        const PdfFont::Metrics box = _style.font.lineBox(line, _style.size);
        const double w = _style.font.width(line, _style.size);
        double left = x;
        if (_align == PdfAlign::Center)
            left = x + (width - w) / 2;
        else if (_align == PdfAlign::Right)
            left = x + width - w;
        canvas.text(left, y + box.ascent - _style.font.ascent(_style.size), _style.font, _style.size, line);
        y += box.ascent - box.descent;
    }
}
