#include "core/pdf/pdf_canvas.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_text_block.h"
#include "support/pdf_tools.h"

#include <gtest/gtest.h>

namespace {

const char *const kScripts[] = {
    "चीनी 1kg", // Devanagari with a vowel sign before its consonant
    "श्री क्षत्रिय किराना", // conjuncts
    "₹10.00",
    "Café Ñandú",
    "தமிழ் கடை", // Tamil
    "বাংলা দোকান", // Bengali
};

} // namespace

TEST(PdfDocument, EveryScriptIsShapedEmbeddedAndReadsBackAsTyped)
{
    PdfDocument document;
    const PdfFont helvetica = document.standardFont(PdfDocument::Standard::Helvetica);
    {
        PdfCanvas page = document.addPage(226.7717, 300);
        double y = 10;
        for (const char *text : kScripts) {
            page.text(10, y, helvetica, 12, QString::fromUtf8(text));
            y += 20;
        }
    }
    document.addPage(100, 50).text(5, 5, helvetica, 9, QStringLiteral("second"));
    const QByteArray bytes = document.save();
    const PdfFacts pdf = readPdf(bytes);
    // No page is a transparency group: print chains would turn its text into outlines.
    EXPECT_FALSE(bytes.contains("/Transparency"));

    ASSERT_EQ(pdf.pages, 2);
    EXPECT_NEAR(pdf.pageSizes[0].width(), 226.7717, 0.001);
    EXPECT_NEAR(pdf.pageSizes[1].width(), 100, 0.001);
    for (const char *text : kScripts)
        EXPECT_TRUE(pdf.pageTexts[0].contains(QString::fromUtf8(text))) << text << "\n" << pdf.text.toStdString();
    EXPECT_TRUE(pdf.pageTexts[1].contains(QStringLiteral("second")));
    // Every face is embedded: Helvetica's stand-in for Latin, a Devanagari face for the rest.
    EXPECT_EQ(pdf.embeddedFonts.size(), pdf.fonts.size()) << pdf.fonts.join(QLatin1Char(',')).toStdString();
    EXPECT_GE(pdf.fonts.size(), 3);
}

TEST(PdfDocument, HelveticaStandInKeepsHelveticaMetrics)
{
    PdfDocument document;
    const PdfFont font = document.standardFont(PdfDocument::Standard::Helvetica);
    const PdfFont bold = document.standardFont(PdfDocument::Standard::HelveticaBold);
    EXPECT_DOUBLE_EQ(font.ascent(10), 7.18);
    EXPECT_DOUBLE_EQ(font.descent(10), -2.07);
    // Helvetica's advance widths: "H" is 722 and "i" 222 per 1000, bold "H" 722 and "i" 278.
    EXPECT_NEAR(font.width(QStringLiteral("Hi"), 10), 9.44, 0.01);
    EXPECT_NEAR(bold.width(QStringLiteral("Hi"), 10), 10.0, 0.01);
    EXPECT_NEAR(font.width(QStringLiteral("Hi"), 20), 2 * font.width(QStringLiteral("Hi"), 10), 1e-9);
}

TEST(PdfDocument, MissingOrBrokenFontFilesAreRefused)
{
    PdfDocument document;
    EXPECT_FALSE(document.loadTrueType(QStringLiteral("/nonexistent/Roboto-Regular.ttf")).has_value());
    EXPECT_FALSE(document.loadTrueType(QStringLiteral(__FILE__)).has_value());
}

TEST(PdfTextBlock, WrapsAtTypedBreaksAndSpacesAndSplitsOnlyBetweenClusters)
{
    PdfDocument document;
    const PdfFont font = document.standardFont(PdfDocument::Standard::Helvetica);
    const PdfTextStyle style{font, 10};

    EXPECT_EQ(PdfTextBlock(QStringLiteral("12 MG Road\nPune 411001"), style).lines(500),
              (QStringList{QStringLiteral("12 MG Road"), QStringLiteral("Pune 411001")}));

    // A word wider than the line breaks, but a vowel sign never starts a line.
    const QString word = QString::fromUtf8("चीनीचीनीचीनीचीनीचीनीचीनीचीनीचीनी");
    const QStringList lines = PdfTextBlock(word, style).lines(30);
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(QString()), word);
    for (const QString &line : lines) {
        EXPECT_FALSE(line.front().category() == QChar::Mark_NonSpacing
                     || line.front().category() == QChar::Mark_SpacingCombining)
            << line.toStdString();
        EXPECT_LE(font.width(line, 10), 30 + 1e-6);
    }

    // Emoji keep their surrogate pairs when cut short.
    const QStringList cut = PdfTextBlock(QString::fromUtf8("☕🍵🍵🍵🍵🍵🍵🍵🍵🍵🍵🍵🍵🍵"), style, PdfAlign::Left, 1).lines(40);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut[0].endsWith(QStringLiteral("...")));
    EXPECT_FALSE(cut[0].chopped(3).back().isHighSurrogate());
}
