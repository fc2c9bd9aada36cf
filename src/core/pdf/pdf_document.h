#pragma once

#include "core/pdf/pdf_font.h"

#include <QByteArray>
#include <QString>

#include <optional>

typedef struct _HPDF_Doc_Rec *HPDF_Doc;
typedef struct _HPDF_Dict_Rec *HPDF_Page;

// One PDF file being written with libharu. Failures throw AppError.
class PdfDocument
{
public:
    enum class Standard { Helvetica, HelveticaBold, HelveticaOblique };

    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    PdfFont standardFont(Standard face);
    // Loads and embeds a TrueType face; nullopt when the file is missing or unreadable.
    // A unicode face takes any text; a WinAnsi one is far quicker to build but takes only
    // what that encoding has.
    std::optional<PdfFont> loadTrueType(const QString &path, bool unicode = true);

    HPDF_Page addPage(double width, double height);
    QByteArray save();

private:
    void check(const char *what);

    unsigned long _error = 0; // set by libharu's error handler
    HPDF_Doc _doc;
};
