#pragma once

#include <QColor>
#include <QFont>

class QApplication;

// The light colour scheme (Material 3 tones of blue FF2196F3) and the program's fonts.
class QLabel;
class QWidget;

namespace AppTheme {

inline const QColor seed{0x21, 0x96, 0xF3};
inline const QColor primary{0x00, 0x61, 0xA4};
inline const QColor onPrimary{0xFF, 0xFF, 0xFF};
inline const QColor primaryContainer{0xD1, 0xE4, 0xFF};
inline const QColor onPrimaryContainer{0x00, 0x1D, 0x36};
inline const QColor secondaryContainer{0xD7, 0xE3, 0xF7};
inline const QColor surface{0xFD, 0xFC, 0xFF};
inline const QColor onSurface{0x1A, 0x1C, 0x1E};
inline const QColor onSurfaceVariant{0x43, 0x47, 0x4E};
inline const QColor outline{0x73, 0x77, 0x7F};
inline const QColor outlineVariant{0xC3, 0xC7, 0xCF};
inline const QColor error{0xBA, 0x1A, 0x1A};
inline const QColor pageBackground{0xF5, 0xF5, 0xF5};
inline const QColor success{0x2E, 0x7D, 0x32};
inline const QColor danger{0xD3, 0x2F, 0x2F};
inline const QColor warning{0xEF, 0x6C, 0x00};
inline const QColor grey{0x75, 0x75, 0x75};
inline const QColor titleBarStart{0x0D, 0x47, 0xA1};
inline const QColor titleBarEnd{0x19, 0x76, 0xD2};

// A payment mode's ink and tint, the same on every page: Cash green, UPI teal, any other purple.
QColor modeInk(const QString &mode);
QColor modeTint(const QString &mode);

// "Segoe UI" first, then faces found on other desktops, then faces for the Indian scripts that
// have a bold weight (the system's first choice for Devanagari may have none).
QFont font(qreal pointSize = 10, QFont::Weight weight = QFont::Normal);
// A label in the program's type at the size, weight and colour, on a clear background.
QLabel *label(const QString &text, qreal pointSize, QFont::Weight weight, const QColor &color, QWidget *parent,
              const QString &objectName = {});

// Sets palette, font, style sheet and locale on the application.
void apply(QApplication &app);

} // namespace AppTheme
