#include "core/pdf/pdf_document.h"

#include "core/errors/app_error.h"

#include <QFile>

#include <hpdf.h>

namespace {
void recordError(HPDF_STATUS error, HPDF_STATUS /*detail*/, void *user)
{
    // libharu is C: remember the error and let the C++ side throw after the call.
    *static_cast<unsigned long *>(user) = error;
}
} // namespace

PdfDocument::PdfDocument()
    : _doc(HPDF_New(recordError, &_error))
{
    if (!_doc)
        throw AppError(QStringLiteral("Could not start a PDF document"));
    HPDF_SetCompressionMode(_doc, HPDF_COMP_TEXT | HPDF_COMP_METADATA);
    HPDF_UseUTFEncodings(_doc);
    check("start the PDF document");
}

PdfDocument::~PdfDocument()
{
    HPDF_Free(_doc);
}

void PdfDocument::check(const char *what)
{
    if (_error == 0)
        return;
    const unsigned long code = _error;
    _error = 0;
    HPDF_ResetError(_doc);
    throw AppError(
        QStringLiteral("Could not %1 (PDF error 0x%2)").arg(QLatin1String(what)).arg(code, 4, 16, QLatin1Char('0')));
}

PdfFont PdfDocument::standardFont(Standard face)
{
    const char *name = face == Standard::Helvetica ? "Helvetica"
        : face == Standard::HelveticaBold          ? "Helvetica-Bold"
                                                   : "Helvetica-Oblique";
    HPDF_Font font = HPDF_GetFont(_doc, name, "WinAnsiEncoding");
    check("load the Helvetica face");
    return PdfFont(font, false);
}

std::optional<PdfFont> PdfDocument::loadTrueType(const QString &path, bool unicode)
{
    if (!QFile::exists(path))
        return std::nullopt;
    const char *name = HPDF_LoadTTFontFromFile(_doc, QFile::encodeName(path).constData(), HPDF_TRUE);
    HPDF_Font font = name ? HPDF_GetFont(_doc, name, unicode ? "UTF-8" : "WinAnsiEncoding") : nullptr;
    if (!font || _error != 0) {
        _error = 0;
        HPDF_ResetError(_doc);
        return std::nullopt;
    }
    return PdfFont(font, unicode);
}

HPDF_Page PdfDocument::addPage(double width, double height)
{
    HPDF_Page page = HPDF_AddPage(_doc);
    check("add a page");
    HPDF_Page_SetWidth(page, HPDF_REAL(width));
    HPDF_Page_SetHeight(page, HPDF_REAL(height));
    check("size the page");
    return page;
}

QByteArray PdfDocument::save()
{
    HPDF_SaveToStream(_doc);
    check("write the PDF document");
    QByteArray bytes(qsizetype(HPDF_GetStreamSize(_doc)), Qt::Uninitialized);
    HPDF_UINT32 size = HPDF_UINT32(bytes.size());
    HPDF_ResetStream(_doc);
    HPDF_ReadFromStream(_doc, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &size);
    // Reading to the end reports HPDF_STREAM_EOF, which is not a failure.
    if (_error == HPDF_STREAM_EOF) {
        _error = 0;
        HPDF_ResetError(_doc);
    }
    check("read the PDF document");
    bytes.truncate(size);
    return bytes;
}
