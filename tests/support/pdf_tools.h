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
    QStringList pageTexts; // per page
    QStringList fonts; // base names without the subset prefix
    QStringList embeddedFonts;
};

PdfFacts readPdf(const QByteArray &pdf);
