#include "core/pdf/pdf_document.h"

#include "core/errors/app_error.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <map>

#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

namespace {

// A face's description from the file itself: its family, weight and slant.
PangoFontDescription *describeFile(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    int count = 0;
    FcPattern *pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8 *>(file.constData()), 0, nullptr, &count);
    if (!pattern)
        return nullptr;
    FcChar8 *family = nullptr;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    PangoFontDescription *description = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch) {
        FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
        description = pango_font_description_new();
        pango_font_description_set_family(description, reinterpret_cast<const char *>(family));
        pango_font_description_set_weight(description, PangoWeight(FcWeightToOpenType(weight)));
        pango_font_description_set_style(description,
                                         slant == FC_SLANT_ITALIC        ? PANGO_STYLE_ITALIC
                                             : slant == FC_SLANT_OBLIQUE ? PANGO_STYLE_OBLIQUE
                                                                         : PANGO_STYLE_NORMAL);
    }
    FcPatternDestroy(pattern);
    return description;
}

// Each thread that writes documents keeps one font map, so faces and fontconfig's
// matching are loaded once per run rather than per document. Pango objects never
// cross threads.
class ThreadFonts
{
public:
    ~ThreadFonts()
    {
        for (const auto &[path, description] : _descriptions) {
            if (description)
                pango_font_description_free(description);
        }
        if (_map)
            g_object_unref(_map);
    }

    PangoFontMap *map()
    {
        if (!_map)
            _map = pango_cairo_font_map_new();
        return _map;
    }

    // Makes a font file known to this thread's font map; false when it cannot be read.
    bool add(const QString &path)
    {
        if (_files.contains(path))
            return true;
        auto *fcMap = PANGO_FC_FONT_MAP(map());
        if (!_ownConfig) {
            // A configuration of our own, so the file does not leak into other threads' matching.
            FcConfig *config = FcInitLoadConfigAndFonts();
            if (!config)
                return false;
            pango_fc_font_map_set_config(fcMap, config);
            FcConfigDestroy(config);
            _ownConfig = true;
        }
        const QByteArray file = QFile::encodeName(path);
        if (!FcConfigAppFontAddFile(pango_fc_font_map_get_config(fcMap),
                                    reinterpret_cast<const FcChar8 *>(file.constData())))
            return false;
        pango_fc_font_map_config_changed(fcMap);
        _files.insert(path);
        return true;
    }

    // The file's description, read from it once (reading it parses the whole face); null when
    // it cannot be read. Owned by this object.
    const PangoFontDescription *description(const QString &path)
    {
        const auto found = _descriptions.find(path);
        if (found != _descriptions.end())
            return found->second;
        return _descriptions.emplace(path, describeFile(path)).first->second;
    }

private:
    PangoFontMap *_map = nullptr;
    bool _ownConfig = false;
    QSet<QString> _files;
    std::map<QString, PangoFontDescription *> _descriptions;
};

thread_local ThreadFonts threadFonts;

cairo_status_t append(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// Cairo gives every page a transparency group. These documents paint nothing transparent,
// yet the group makes the usual CUPS chain (pdftopdf, then Ghostscript to PostScript) turn
// all text into outlines: printers get heavier jobs and the printed file loses its text.
// The group is blanked with spaces in place, so every offset in the file stays right.
void dropPageGroups(QByteArray &pdf)
{
    static const QByteArray page = QByteArrayLiteral("<< /Type /Page ");
    static const QByteArray group = QByteArrayLiteral(
        "/Group <<\n      /Type /Group\n      /S /Transparency\n      /I true\n      /CS /DeviceRGB\n   >>");
    for (qsizetype at = pdf.indexOf(page); at >= 0; at = pdf.indexOf(page, at + 1)) {
        const qsizetype end = pdf.indexOf(QByteArrayLiteral("endobj"), at);
        const qsizetype found = pdf.indexOf(group, at);
        if (found >= 0 && (end < 0 || found < end))
            std::fill(pdf.begin() + found, pdf.begin() + found + group.size(), ' ');
    }
}

} // namespace

PdfDocument::PdfDocument()
    : _surface(cairo_pdf_surface_create_for_stream(append, &_bytes, 1, 1))
    , _cairo(cairo_create(_surface))
    , _context(pango_font_map_create_context(threadFonts.map()))
{
    check("start the PDF document");
    cairo_pdf_surface_set_metadata(_surface, CAIRO_PDF_METADATA_CREATOR, "Quillmart");

    // Unhinted outlines at 72 units to the inch: a point on the page is a unit of text.
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(_context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(_context, 72);
    pango_context_set_round_glyph_positions(_context, FALSE);
}

PdfDocument::~PdfDocument()
{
    g_object_unref(_context);
    cairo_destroy(_cairo);
    cairo_surface_destroy(_surface);
}

void PdfDocument::check(const char *what) const
{
    cairo_status_t status = cairo_status(_cairo);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(_surface);
    if (status == CAIRO_STATUS_SUCCESS)
        return;
    throw AppError(QStringLiteral("Could not %1 (%2)")
                       .arg(QLatin1String(what), QString::fromUtf8(cairo_status_to_string(status))));
}

PdfFont PdfDocument::standardFont(Standard face)
{
    // Liberation Sans has Helvetica's advance widths and is TrueType, which the CUPS
    // chain passes through as a font; any other stand-in fontconfig offers comes next.
    PangoFontDescription *description = pango_font_description_from_string("Liberation Sans,Helvetica");
    if (face == Standard::HelveticaBold)
        pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
    if (face == Standard::HelveticaOblique)
        pango_font_description_set_style(description, PANGO_STYLE_OBLIQUE);
    // Helvetica's own line metrics (718 and -207 per 1000), whichever face stands in for it.
    PdfFont font(_context, description, PdfFont::Metrics{0.718, -0.207});
    pango_font_description_free(description);
    return font;
}

std::optional<PdfFont> PdfDocument::loadTrueType(const QString &path)
{
    if (!QFile::exists(path))
        return std::nullopt;
    const PangoFontDescription *description = threadFonts.description(path);
    if (!description || !threadFonts.add(path))
        return std::nullopt;
    // The context must see the font map's new configuration before it matches.
    pango_context_changed(_context);
    return PdfFont(_context, description);
}

PdfCanvas PdfDocument::addPage(double width, double height)
{
    if (_pageStarted)
        cairo_show_page(_cairo);
    cairo_pdf_surface_set_size(_surface, width, height);
    _pageStarted = true;
    // The page's paper first, white over the whole page. Cairo gathers the area each drawing
    // covers into one region when the document is written; with the whole page in it from the
    // start, each later drawing adds nothing and costs nothing (on a long thermal roll, thousands
    // of separate boxes cost seconds).
    cairo_set_source_rgb(_cairo, 1, 1, 1);
    cairo_rectangle(_cairo, 0, 0, width, height);
    cairo_fill(_cairo);
    check("add a page");
    return PdfCanvas(_cairo);
}

QByteArray PdfDocument::save()
{
    cairo_surface_finish(_surface);
    check("write the PDF document");
    dropPageGroups(_bytes);
    return _bytes;
}
