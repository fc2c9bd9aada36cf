#include "core/pdf/pdf_font.h"

#include <hpdf.h>

PdfFont::PdfFont(HPDF_Font handle, bool unicode)
    : _handle(handle)
    , _unicode(unicode)
{
}

QByteArray PdfFont::encode(const QString &text) const
{
    return _unicode ? text.toUtf8() : toWinAnsi(text);
}

double PdfFont::width(const QString &text, double size) const
{
    if (text.isEmpty())
        return 0;
    const QByteArray bytes = encode(text);
    const HPDF_TextWidth tw =
        HPDF_Font_TextWidth(_handle, reinterpret_cast<const HPDF_BYTE *>(bytes.constData()), HPDF_UINT(bytes.size()));
    return tw.width * size / 1000.0;
}

double PdfFont::ascent(double size) const
{
    return HPDF_Font_GetAscent(_handle) * size / 1000.0;
}

double PdfFont::descent(double size) const
{
    return HPDF_Font_GetDescent(_handle) * size / 1000.0;
}

namespace {

// The Windows-1252 byte for a code point, or -1 when the encoding has none.
int winAnsiCode(char32_t code)
{
    // Windows-1252 places these in 0x80-0x9F; 0xA0-0xFF match Latin-1.
    static const char16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    if ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF))
        return int(code);
    for (int i = 0; i < 32; ++i) {
        if (high[i] != 0 && high[i] == code)
            return 0x80 + i;
    }
    return -1;
}

template <typename Visit> void forEachCodePoint(const QString &text, Visit visit)
{
    for (auto it = text.begin(); it != text.end(); ++it) {
        char32_t code = it->unicode();
        if (it->isHighSurrogate() && it + 1 != text.end() && (it + 1)->isLowSurrogate()) {
            code = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        visit(code);
    }
}

} // namespace

QByteArray PdfFont::toWinAnsi(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    forEachCodePoint(text, [&out](char32_t code) {
        const int byte = winAnsiCode(code);
        out.append(byte < 0 ? '?' : char(byte));
    });
    return out;
}

bool PdfFont::fitsWinAnsi(const QString &text)
{
    bool fits = true;
    forEachCodePoint(text, [&fits](char32_t code) { fits = fits && winAnsiCode(code) >= 0; });
    return fits;
}
