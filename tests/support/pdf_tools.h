#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reads PDFs back with poppler's command-line tools.
struct PdfFacts
{
    int pages = 0;
    QSizeF pageSize; // first page, points
    QList<QSizeF> pageSizes; // every page
    QString text; // pdftotext -layout
    // The text in the order it was drawn (pdftotext -raw). A line break before a combining mark
    // is dropped: poppler starts a new line at a vowel sign the font raises or shifts past the
    // next letter, though the page draws it in its word.
    QString drawnText;
    QStringList pageTexts; // per page
    QStringList fonts; // base names without the subset prefix
    QStringList embeddedFonts;
};

PdfFacts readPdf(const QByteArray &pdf);

// The text of every QR code and barcode on the PDF's pages, as a scanner reads them from the
// pages rendered at 200 dpi (pdftoppm, then zbarimg), one entry for each code found.
QStringList readCodes(const QByteArray &pdf);
