/*
 * Compares converted UTF-8 strings with exact WinAnsi bytes: one question mark per code point that
 * cannot be kept, so 🍵, a surrogate pair, gives one, not two.
 */
#include "core/pdf/pdf_font.h"

#include <gtest/gtest.h>

TEST(PdfFont, WinAnsiKeepsWhatItCanAndMarksTheRest)
{
    const struct
    {
        const char *utf8;
        QByteArray expected;
    } cases[] = {
        {"Rs. 120.00", "Rs. 120.00"}, {"₹120", "?120"},
        {"Café", "Caf\xE9"},          {"€ – “x” …", QByteArray("\x80 \x96 \x93x\x94 \x85")},
        {"Chai ☕🍵", "Chai ??"},       {"दूध", "???"},
        {"tab\there", "tab?here"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PdfFont::toWinAnsi(QString::fromUtf8(c.utf8)), c.expected) << c.utf8;
}
