#pragma once

#include <QByteArray>
#include <QString>

typedef struct _HPDF_Dict_Rec *HPDF_Font;

// A face placed in a PDF document: a standard face in WinAnsi encoding, or an embedded
// TrueType face in UTF-8. Measures and encodes text for that face.
class PdfFont
{
public:
    PdfFont() = default;
    PdfFont(HPDF_Font handle, bool unicode);

    HPDF_Font handle() const { return _handle; }
    bool isValid() const { return _handle != nullptr; }

    // The bytes the face's encoding expects; characters WinAnsi lacks become "?".
    QByteArray encode(const QString &text) const;
    double width(const QString &text, double size) const;
    double ascent(double size) const;
    double descent(double size) const; // negative, below the baseline
    double lineHeight(double size) const { return ascent(size) - descent(size); }

    bool operator==(const PdfFont &other) const { return _handle == other._handle; }

    // UTF-16 text to the WinAnsi (Windows-1252) bytes of the standard PDF faces.
    static QByteArray toWinAnsi(const QString &text);
    // True when every character has a WinAnsi byte.
    static bool fitsWinAnsi(const QString &text);

private:
    HPDF_Font _handle = nullptr;
    bool _unicode = false;
};
