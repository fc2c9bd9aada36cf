#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QLabel;
class QLineEdit;
class QWidget;

// The program's line icons, drawn on a 24-unit grid so they scale cleanly.
enum class AppIcon {
    Dashboard,
    PointOfSale,
    Receipt,
    Inventory,
    Insights,
    Settings,
    Storefront,
    Search,
    Refresh,
    Add,
    Edit,
    Delete,
    Warning,
    Code,
    Rupee,
    Percent,
    Layers,
    Pdf,
    Copies,
    ChevronRight,
    Calendar,
    Person,
    Phone,
    Cart,
    Basket,
    Banknote,
    QrCode,
    Print,
    GridView,
    ListView,
    Remove,
    Location,
    Backup,
    Restore,
    Folder,
    Wallet,
    Lightbulb,
    Inbox,
    ArrowForward,
    ExpandMore,
    Infinity,
    Today,
    Globe,
    Bank,
    Barcode,
    Card,
};

namespace AppIcons {

// filled: the selected (rounded, filled) look; otherwise the outlined look.
QPixmap pixmap(AppIcon icon, const QColor &color, int size, bool filled = false);
QIcon icon(AppIcon icon, const QColor &color, int size = 24, bool filled = false);

// A label showing the icon on a lightly tinted rounded square of its colour.
QLabel *tile(AppIcon icon, const QColor &color, int box, int iconSize, int radius, QWidget *parent);
// A text field with a grey icon at its start and a placeholder. A screen reader hears the
// placeholder as the field's name, and its icon named after the field too.
void iconField(QLineEdit *field, AppIcon icon, const QString &placeholder,
               const QColor &color = QColor(0x75, 0x75, 0x75));

} // namespace AppIcons
