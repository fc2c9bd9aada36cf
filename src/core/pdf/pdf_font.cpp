/*
 * Measures text for layout and supplies Pango layouts for drawing, caching both in a Face that
 * copies of a PdfFont share. Width and line box come from one shaping pass at a fixed size, scaled
 * to the size asked for; drawing layouts are built at their real size. The const methods fill
 * these caches, which last as long as the face. A default-constructed font has no face and
 * measures as zero, but describing or drawing needs a valid one.
 */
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
    // The initialisers run in the order the fields are declared, so context must stay declared
    // before layout, which is created from it.
    Face(PangoContext *ctx, const PangoFontDescription *desc)
        : context(PANGO_CONTEXT(g_object_ref(ctx)))
        , description(pango_font_description_copy(desc))
        , layout(pango_layout_new(context))
    {
        pango_font_description_set_absolute_size(description, kMeasureSize * PANGO_SCALE);
        pango_layout_set_font_description(layout, description);
        // Line breaks inside the text do not start a new paragraph, so the measured width covers
        // the whole string.
        pango_layout_set_single_paragraph_mode(layout, TRUE);
    }
    ~Face()
    {
        // The face holds one reference to each cached layout, so pointers handed out by drawn()
        // must not outlive the last font sharing this face.
        for (PangoLayout *kept : std::as_const(drawn))
            g_object_unref(kept);
        g_object_unref(layout);
        pango_font_description_free(description);
        g_object_unref(context);
    }
    // A copy would release the same Pango objects twice.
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
    QHash<QString, PangoLayout *> drawn; // by size and text

    // Shapes the text once at kMeasureSize for both its width and its glyphs' reach.
    void measure(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        pango_layout_set_text(layout, utf8.constData(), int(utf8.size()));
        PangoRectangle glyphs, logical;
        pango_layout_get_extents(layout, &glyphs, &logical);
        widths.insert(text, logical.width / double(PANGO_SCALE));
        const double baseline = pango_layout_get_baseline(layout);
        // A little air around the glyphs, so that two tall lines never touch.
        constexpr double kAir = 0.06;
        Metrics measured;
        // Text without ink, such as spaces, keeps a zero reach, and lineBox() then falls back to
        // the face's own metrics.
        if (glyphs.height > 0) {
            // Extents grow downwards from the layout's top. With the baseline at 90 and ink from
            // 20 to 110, ascent is 0.70 + 0.06 = 0.76 and descent is -0.20 - 0.06 = -0.26.
            measured.ascent = (baseline - glyphs.y) / PANGO_SCALE / kMeasureSize + kAir;
            measured.descent = (baseline - (glyphs.y + glyphs.height)) / PANGO_SCALE / kMeasureSize - kAir;
        }
        inks.insert(text, measured);
    }
};

PdfFont::PdfFont(PangoContext *context, const PangoFontDescription *description, std::optional<Metrics> metrics)
    : _face(std::make_shared<Face>(context, description))
{
    PangoFont *font = pango_context_load_font(_face->context, _face->description);
    // If no font loads, the family stays empty and the metrics stay zero unless fixed ones were
    // passed in.
    if (font) {
        PangoFontDescription *chosen = pango_font_describe(font);
        _face->family = QString::fromUtf8(pango_font_description_get_family(chosen));
        pango_font_description_free(chosen);
        PangoFontMetrics *m = pango_font_get_metrics(font, nullptr);
        _face->metrics.ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE) / kMeasureSize;
        // Pango reports descent as a positive distance; here it is negative below the baseline.
        _face->metrics.descent = -pango_font_metrics_get_descent(m) / double(PANGO_SCALE) / kMeasureSize;
        pango_font_metrics_unref(m);
        g_object_unref(font);
    }
    // Applied last so that fixed metrics replace the loaded font's, while the family is still the
    // one found.
    if (metrics)
        _face->metrics = *metrics;
}

double PdfFont::width(const QString &text, double size) const
{
    if (text.isEmpty() || !_face)
        return 0;
    auto it = _face->widths.constFind(text);
    if (it == _face->widths.cend()) {
        _face->measure(text);
        // Look up again, since the insertion made the old iterator useless; measure() always
        // stores an entry.
        it = _face->widths.constFind(text);
    }
    // A text 520 wide at the measuring size of 100 is 46.8 wide at size 9.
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
            _face->measure(text);
            it = _face->inks.constFind(text);
        }
        ink.ascent = std::max(ink.ascent, it->ascent);
        // Descents are negative, so the minimum is the deeper one.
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

PangoLayout *PdfFont::drawn(const QString &text, double size) const
{
    // Seventeen digits keep distinct sizes apart, and the separator keeps the size from running
    // into text that starts with a digit.
    const QString key = QString::number(size, 'g', 17) + QChar(0x1F) + text;
    // A reference into the hash: a missing key inserts a null pointer, which is then filled in
    // place.
    PangoLayout *&kept = _face->drawn[key];
    if (!kept) {
        kept = pango_layout_new(_face->context);
        pango_layout_set_single_paragraph_mode(kept, TRUE);
        PangoFontDescription *description = describe(size);
        pango_layout_set_font_description(kept, description);
        pango_font_description_free(description);
        const QByteArray utf8 = text.toUtf8();
        pango_layout_set_text(kept, utf8.constData(), int(utf8.size()));
    }
    return kept;
}

std::optional<QStringList> PdfFont::wrapped(const QString &key) const
{
    if (!_face)
        return std::nullopt;
    const auto it = _face->wrapped.constFind(key);
    // nullopt means the key was never stored, which differs from a stored empty list.
    return it == _face->wrapped.cend() ? std::nullopt : std::optional<QStringList>(*it);
}

void PdfFont::keepWrapped(const QString &key, const QStringList &lines) const
{
    if (_face)
        _face->wrapped.insert(key, lines);
}
