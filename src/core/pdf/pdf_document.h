#pragma once

#include "core/pdf/pdf_canvas.h"
#include "core/pdf/pdf_font.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;

// One PDF file being written through Cairo, its text shaped by Pango. Pages are written
// in order; fonts are embedded as subsets. Failures throw AppError.
class PdfDocument
{
public:
    enum class Standard { Helvetica, HelveticaBold, HelveticaOblique };

    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    // A face with Helvetica's metrics: Liberation Sans, else fontconfig's stand-in for Helvetica.
    PdfFont standardFont(Standard face);
    // A face from a font file; nullopt when the file is missing or not a font.
    std::optional<PdfFont> loadTrueType(const QString &path);

    // Ends the current page, if any, and starts one of this size. The canvas draws on it
    // until the next page starts.
    PdfCanvas addPage(double width, double height);
    QByteArray save();

private:
    void check(const char *what) const;

    QByteArray _bytes;
    cairo_surface_t *_surface = nullptr;
    cairo_t *_cairo = nullptr;
    PangoContext *_context = nullptr;
    bool _pageStarted = false;
};
