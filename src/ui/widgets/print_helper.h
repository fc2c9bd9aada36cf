#pragma once

#include "ui/theme/app_icons.h"

#include <functional>

class QWidget;

// The chooser of a reprint's layout: 80 mm or 58 mm thermal receipt, A4 invoice or A5 landscape invoice.
class PrintHelper
{
public:
    // The layout chooser, a bottom sheet over the page that holds `from`. Returns at once;
    // a choice closes the sheet and calls onChosen with its layout's key ("Thermal",
    // "Thermal58", "A4" or "A5").
    static void showPrintOptions(QWidget *from, std::function<void(const QString &layoutKey)> onChosen);

private:
    static QWidget *_buildPrintOption(AppIcon icon, const QColor &color, std::function<void()> onTap,
                                      const QString &description, const QString &title);
};
