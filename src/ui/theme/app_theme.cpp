/*
 * Gives the program one look: apply() sets the application-wide style, palette, font and style
 * sheet, while the other functions hand out matching pieces to pages that build their own widgets.
 * font() holds the one list of typefaces, and both apply() and label() draw on it, so text set by
 * hand and text left to the default share their faces. Colours come from the constants of the
 * AppTheme namespace, except those written out in the style sheet and the payment mode pairs.
 */
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QStyleFactory>

namespace AppTheme {

QColor modeInk(const QString &mode)
{
    // The match is exact and minds capitals: "cash" would fall through to the purple of the other
    // modes.
    if (mode == QLatin1String("Cash"))
        return success;
    if (mode == QLatin1String("UPI"))
        return QColor(0x00, 0x79, 0x6B);
    return QColor(0x7B, 0x1F, 0xA2);
}

QColor modeTint(const QString &mode)
{
    // The same tests as in modeInk(), so a mode's pale ground and its ink stay in one hue; a mode
    // given its own colour there needs its tint here.
    if (mode == QLatin1String("Cash"))
        return QColor(0xE8, 0xF5, 0xE9);
    if (mode == QLatin1String("UPI"))
        return QColor(0xE0, 0xF2, 0xF1);
    return QColor(0xF3, 0xE5, 0xF5);
}

QFont font(qreal pointSize, QFont::Weight weight)
{
    QFont f;
    // Qt takes the first family that is installed and looks further down the list for characters
    // it lacks, so the order decides both the main face and the fallbacks.
    f.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("Liberation Sans"), QStringLiteral("Nirmala UI"),
                   QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Noto Sans Bengali"),
                   QStringLiteral("Noto Sans Gujarati"), QStringLiteral("Noto Sans Gurmukhi"),
                   QStringLiteral("Noto Sans Tamil"), QStringLiteral("Noto Sans Telugu"),
                   QStringLiteral("Noto Sans Kannada"), QStringLiteral("Noto Sans Malayalam"),
                   QStringLiteral("Noto Sans Oriya"), QStringLiteral("Sans Serif")});
    f.setPointSizeF(pointSize);
    f.setWeight(weight);
    return f;
}

QLabel *label(const QString &text, qreal pointSize, QFont::Weight weight, const QColor &color, QWidget *parent,
              const QString &objectName)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font(pointSize, weight));
    // color.name() writes "#rrggbb" and drops any transparency, so AppTheme::grey becomes
    // "#757575". A later setStyleSheet() on the label replaces this whole text, the clear
    // background included.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    if (!objectName.isEmpty())
        l->setObjectName(objectName);
    return l;
}

static QString styleSheet()
{
    // A focused field or button gets a thicker border and loses as much padding, so nothing shifts
    // as the focus moves: a line edit has 1 + 6 px above its text at rest and 2 + 5 px in focus, a
    // plain button 0 + 8 and then 2 + 6. Change one side of such a pair and the other must follow.
    return QStringLiteral(R"(
QWidget#page { background: #F5F5F5; }
QLineEdit {
    border: 1px solid #C3C7CF; border-radius: 8px; padding: 6px 10px; background: white;
    selection-background-color: #D1E4FF; selection-color: #001D36;
}
QLineEdit:focus { border: 2px solid #0061A4; padding: 5px 9px; }
QPushButton {
    border: none; border-radius: 18px; padding: 8px 18px; min-height: 20px; background: #0061A4; color: white; font-weight: 600;
}
QPushButton:hover { background: #1970B5; }
QPushButton:pressed { background: #00497D; }
QPushButton:disabled { background: #DFE2EB; color: #8D9199; }
QPushButton[flat="true"] { background: transparent; color: #0061A4; }
QPushButton[flat="true"]:hover { background: #E8F0FB; }
QPushButton[danger="true"] { background: #D32F2F; color: white; }
QPushButton[danger="true"]:hover { background: #E04848; }
QToolButton { border: none; border-radius: 18px; padding: 6px; background: transparent; }
QToolButton:hover { background: #E3EAF3; }
QPushButton:focus { border: 2px solid #0D47A1; padding: 6px 16px; }
QPushButton[flat="true"]:focus, QPushButton[danger="true"]:focus { border: 2px solid #0D47A1; }
QToolButton:focus { border: 2px solid #0061A4; padding: 4px; }
QTableView:focus { border: 1px solid #0061A4; }
QToolTip { color: white; background: #5F6368; border: none; padding: 4px 8px; }
QTableView { background: white; border: none; gridline-color: #EEEEEE; selection-background-color: #E3F2FD; selection-color: #1A1C1E; }
QHeaderView::section { background: #FAFAFA; border: none; border-bottom: 1px solid #E0E0E0; padding: 8px; color: #616161; font-weight: 600; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: #C4C4C4; border-radius: 5px; min-height: 30px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
)");
}

void apply(QApplication &app)
{
    // Reaches QLocale objects made by default from here on, so it comes before any page is built
    // and keeps number formats from following the desktop's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    app.setApplicationDisplayName(QString());
    // Fusion paints from the palette given below, which native styles may partly ignore.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette palette;
    palette.setColor(QPalette::Window, pageBackground);
    palette.setColor(QPalette::WindowText, onSurface);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, surface);
    palette.setColor(QPalette::Text, onSurface);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, primary);
    palette.setColor(QPalette::Highlight, primary);
    palette.setColor(QPalette::HighlightedText, onPrimary);
    palette.setColor(QPalette::ToolTipBase, QColor(0x5F, 0x63, 0x68));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, outline);
    palette.setColor(QPalette::Link, primary);
    app.setPalette(palette);
    app.setFont(font());
    // Where sheet and palette both speak, the sheet wins: ButtonText is primary, yet an ordinary
    // push button is drawn white on blue.
    app.setStyleSheet(styleSheet());
}

} // namespace AppTheme
