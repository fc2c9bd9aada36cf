#include "core/pdf/pdf_font.h"

#include <QHash>

#include <algorithm>

#include <pango/pangocairo.h>

namespace {
// Text is measured once at this size and scaled: unhinted advances grow linearly.
constexpr double kMeasureSize = 100;
} // namespace

struct PdfFont::Face
{
    Face(PangoContext *ctx, const PangoFontDescription *desc)
        : context(PANGO_CONTEXT(g_object_ref(ctx)))
        , description(pango_font_description_copy(desc))
        , layout(pango_layout_new(context))
    {
        pango_font_description_set_absolute_size(description, kMeasureSize * PANGO_SCALE);
        pango_layout_set_font_description(layout, description);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
    }
    ~Face()
    {
        g_object_unref(layout);
        pango_font_description_free(description);
        g_object_unref(context);
    }
    Face(const Face &) = delete;
    Face &operator=(const Face &) = delete;

    PangoContext *context;
    PangoFontDescription *description;
    PangoLayout *layout;
    Metrics metrics;
    QString family;
    QHash<QString, double> widths; // at kMeasureSize
    QHash<QString, Metrics> inks; // the glyphs' reach above and below the baseline, per point
    QHash<QString, QStringList> wrapped; // a text's lines at a size and width
};

PdfFont::PdfFont(PangoContext *context, const PangoFontDescription *description, std::optional<Metrics> metrics)
    : _face(std::make_shared<Face>(context, description))
{
    PangoFont *font = pango_context_load_font(_face->context, _face->description);
    if (font) {
        PangoFontDescription *chosen = pango_font_describe(font);
        _face->family = QString::fromUtf8(pango_font_description_get_family(chosen));
        pango_font_description_free(chosen);
        PangoFontMetrics *m = pango_font_get_metrics(font, nullptr);
        _face->metrics.ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE) / kMeasureSize;
        _face->metrics.descent = -pango_font_metrics_get_descent(m) / double(PANGO_SCALE) / kMeasureSize;
        pango_font_metrics_unref(m);
        g_object_unref(font);
    }
    if (metrics)
        _face->metrics = *metrics;
}

double PdfFont::width(const QString &text, double size) const
{
    if (text.isEmpty() || !_face)
        return 0;
    auto it = _face->widths.constFind(text);
    if (it == _face->widths.cend()) {
        const QByteArray utf8 = text.toUtf8();
        pango_layout_set_text(_face->layout, utf8.constData(), int(utf8.size()));
        PangoRectangle logical;
        pango_layout_get_extents(_face->layout, nullptr, &logical);
        it = _face->widths.insert(text, logical.width / double(PANGO_SCALE));
    }
    return *it * size / kMeasureSize;
}

PdfFont::Metrics PdfFont::lineBox(const QString &text, double size) const
{
    if (!_face)
        return {};
    Metrics ink = _face->metrics;
    if (!text.isEmpty()) {
        auto it = _face->inks.constFind(text);
        if (it == _face->inks.cend()) {
            const QByteArray utf8 = text.toUtf8();
            pango_layout_set_text(_face->layout, utf8.constData(), int(utf8.size()));
            PangoRectangle glyphs;
            pango_layout_get_extents(_face->layout, &glyphs, nullptr);
            const double baseline = pango_layout_get_baseline(_face->layout);
            // A little air around the glyphs, so that two tall lines never touch.
            constexpr double kAir = 0.06;
            Metrics measured;
            if (glyphs.height > 0) {
                measured.ascent = (baseline - glyphs.y) / PANGO_SCALE / kMeasureSize + kAir;
                measured.descent = (baseline - (glyphs.y + glyphs.height)) / PANGO_SCALE / kMeasureSize - kAir;
            }
            it = _face->inks.insert(text, measured);
        }
        ink.ascent = std::max(ink.ascent, it->ascent);
        ink.descent = std::min(ink.descent, it->descent);
    }
    return Metrics{ink.ascent * size, ink.descent * size};
}

double PdfFont::ascent(double size) const
{
    return _face ? _face->metrics.ascent * size : 0;
}

double PdfFont::descent(double size) const
{
    return _face ? _face->metrics.descent * size : 0;
}

QString PdfFont::family() const
{
    return _face ? _face->family : QString();
}

PangoFontDescription *PdfFont::describe(double size) const
{
    PangoFontDescription *copy = pango_font_description_copy(_face->description);
    pango_font_description_set_absolute_size(copy, size * PANGO_SCALE);
    return copy;
}

std::optional<QStringList> PdfFont::wrapped(const QString &key) const
{
    if (!_face)
        return std::nullopt;
    const auto it = _face->wrapped.constFind(key);
    return it == _face->wrapped.cend() ? std::nullopt : std::optional<QStringList>(*it);
}

void PdfFont::keepWrapped(const QString &key, const QStringList &lines) const
{
    if (_face)
        _face->wrapped.insert(key, lines);
}
