#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

// A face of a PDF document: a family, weight and slant that Pango shapes with, falling
// back per character through fontconfig for scripts the face lacks. Measures text the way
// it will be drawn. Line metrics are the primary face's, unless the face was given fixed ones.
class PdfFont
{
public:
    struct Metrics
    {
        double ascent = 0; // per point of size, above the baseline
        double descent = 0; // per point of size, negative, below the baseline
    };

    PdfFont() = default;
    PdfFont(PangoContext *context, const PangoFontDescription *description, std::optional<Metrics> metrics = {});

    bool isValid() const { return _face != nullptr; }

    double width(const QString &text, double size) const;
    // The lines a text block wrapped to, kept by the block's key (text, size, width, limit):
    // a table's cells are measured for the page, then again as they are drawn.
    std::optional<QStringList> wrapped(const QString &key) const;
    void keepWrapped(const QString &key, const QStringList &lines) const;
    double ascent(double size) const;
    double descent(double size) const; // negative, below the baseline
    double lineHeight(double size) const { return ascent(size) - descent(size); }
    // The line box of this text at this size, in points: the face's own, made taller where
    // the text's glyphs reach beyond it (the matras and conjuncts of Indic scripts, say).
    Metrics lineBox(const QString &text, double size) const;

    // The family fontconfig chose for Latin text in this face, such as "Roboto".
    QString family() const;
    // A copy of the description at the given size, for drawing; the caller frees it.
    PangoFontDescription *describe(double size) const;
    // The text laid out at the size, for drawing, kept with the face: the figures a document
    // repeats on every line ("2", "18%") are shaped once. Owned by the face.
    PangoLayout *drawn(const QString &text, double size) const;

    bool operator==(const PdfFont &other) const { return _face == other._face; }

private:
    struct Face;
    std::shared_ptr<Face> _face;
};
