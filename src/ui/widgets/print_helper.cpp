/*
 * Builds a bottom sheet with four print layouts and reports the chosen one by its key.
 * showPrintOptions finds the overlay host, puts a fixed heading above a scrolling list and hands
 * the sheet to the host. _buildPrintOption makes each row: a PrintOption button with an icon,
 * texts and a chevron laid over it. A click, Enter or Space on a row runs its handler, which
 * dismisses the sheet and then calls the caller's function with the key; closing the sheet without
 * a choice calls nothing.
 */
#include "ui/widgets/print_helper.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/fitting_scroll_area.h"
#include "ui/widgets/overlay_host.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A chooser row: the whole row is one button.
class PrintOption final : public QAbstractButton
{
public:
    explicit PrintOption(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() tint
        // in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
    }
    // The height follows the row's icon, texts and margins; 400 by 72 stands in while the row has
    // no layout.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(400, 72); }

protected:
    // Draws the tint and the focus ring and no text: the title and description are child labels
    // painted on top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (underMouse() || hasFocus())
            p.fillRect(rect(), QColor(0, 0, 0, 0x0A));
        if (hasFocus()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(0x0D, 0x47, 0xA1), 2));
            // Inset by 1, half the pen's width of 2, so that the ring's outer edge is not cut off
            // at the widget's border.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
    }
    // Up and Down move between the choices; Enter picks one, as Space does.
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The handler may dismiss the sheet this row belongs to, so nothing here touches the
            // row after the click.
            click();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The rows become direct children of the list's content widget in the order they are
            // added to its layout, so this list runs from top to bottom.
            const QList<PrintOption *> options =
                parentWidget()->findChildren<PrintOption *>(Qt::FindDirectChildrenOnly);
            // The focus does not wrap: Up on the first row gives -1 and Down on the last of four
            // gives 4, and both leave it where it is.
            const qsizetype at = options.indexOf(this) + (event->key() == Qt::Key_Down ? 1 : -1);
            if (at >= 0 && at < options.size())
                options[at]->setFocus(Qt::TabFocusReason);
            return;
        }
        default:
            // Space reaches the base class here, which presses and releases the button itself.
            QAbstractButton::keyPressEvent(event);
        }
    }
};

} // namespace

// Returns a row without a parent; adding it to a layout gives it one. The title is also the row's
// object name, so rewording a title renames the row.
QWidget *PrintHelper::_buildPrintOption(AppIcon icon, const QColor &color, std::function<void()> onTap,
                                        const QString &description, const QString &title)
{
    auto *option = new PrintOption;
    option->setText(title);
    option->setObjectName(title);
    auto *layout = new QHBoxLayout(option);
    layout->setContentsMargins(8, 12, 8, 12);
    layout->setSpacing(16);

    layout->addWidget(AppIcons::tile(icon, color, 48, 26, 12, option));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, option);
    titleLabel->setFont(AppTheme::font(12, QFont::Bold));
    titleLabel->setStyleSheet(QStringLiteral("color: #1A1C1E;"));
    auto *descriptionLabel = new QLabel(description, option);
    descriptionLabel->setFont(AppTheme::font(9.75));
    descriptionLabel->setStyleSheet(QStringLiteral("color: #757575;"));
    descriptionLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(descriptionLabel);
    layout->addLayout(texts, 1);

    auto *chevron = new QLabel(option);
    chevron->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, AppTheme::grey, 22));
    layout->addWidget(chevron);
    // The labels cover much of the button; letting the mouse through keeps a click on the text a
    // click on the row. This has to follow the creation of the last label, or that one would be
    // missed.
    for (QLabel *label : option->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    QObject::connect(option, &QAbstractButton::clicked, option, std::move(onTap));
    return option;
}

void PrintHelper::showPrintOptions(QWidget *from, std::function<void(const QString &layoutKey)> onChosen)
{
    // Without a host around the widget nothing is shown, and onChosen is never called.
    OverlayHost *host = OverlayHost::of(from);
    if (!host)
        return;
    auto *sheet = new QFrame;
    sheet->setObjectName(QStringLiteral("printOptions"));
    sheet->setStyleSheet(QStringLiteral("QFrame#printOptions { background: white; border-top-left-radius: 24px; "
                                        "border-top-right-radius: 24px; }"));
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 24, 0, 0);
    // The title stays above the rows: a short window scrolls the rows, never the title away.
    auto *heading = new QVBoxLayout;
    heading->setContentsMargins(24, 0, 24, 12);
    heading->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Select Print Format"), sheet);
    title->setObjectName(QStringLiteral("printOptionsTitle"));
    title->setFont(AppTheme::font(15, QFont::Bold));
    auto *subtitle = new QLabel(QStringLiteral("Choose the layout based on your printer type."), sheet);
    subtitle->setObjectName(QStringLiteral("printOptionsSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: #757575;"));
    subtitle->setWordWrap(true);
    heading->addWidget(title);
    heading->addWidget(subtitle);
    outer->addLayout(heading);
    // The rows keep their height; a window too short for all of them scrolls them.
    auto *scroll = new FittingScrollArea(sheet);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("printOptionsContent"));
    // The scroll area, its viewport and the content lie on top of one another and can each paint a
    // background, so all three are made white to match the sheet.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#qt_scrollarea_viewport, QWidget#printOptionsContent "
                                         "{ background: white; }"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 0, 24, 24);
    layout->setSpacing(6);

    struct Choice
    {
        const char *title;
        const char *description;
        AppIcon icon;
        QColor color;
        const char *key;
    };
    // The keys are what onChosen receives, so changing one changes what callers have to handle;
    // titles and descriptions are for display.
    const Choice choices[] = {
        {"Thermal Receipt (80mm)", "Best for POS thermal printers and quick billing.", AppIcon::Receipt,
         QColor(0x19, 0x76, 0xD2), "Thermal"},
        {"Thermal Receipt (58mm)", "For small 58 mm receipt printers.", AppIcon::Receipt, QColor(0x00, 0x89, 0x7B),
         "Thermal58"},
        {"Professional Invoice (A4)", "Best for laser/inkjet printers on standard bond paper.", AppIcon::Pdf,
         QColor(0xD3, 0x2F, 0x2F), "A4"},
        {"Multi-part Invoice (A5)", "Best for dot-matrix printers and carbonless (NCR) paper.", AppIcon::Copies,
         QColor(0x38, 0x8E, 0x3C), "A5"},
    };
    for (size_t i = 0; i < std::size(choices); ++i) {
        // Rules go between rows, not above the first: four rows get three.
        if (i > 0) {
            auto *line = new QFrame(content);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
            layout->addWidget(line);
        }
        const QString key = QString::fromLatin1(choices[i].key);
        // The key and the callback are captured by value because showPrintOptions has returned,
        // and its locals are gone, by the time a row is clicked.
        const auto onTap = [host, sheet, key, onChosen] {
            host->dismiss(sheet);
            onChosen(key);
        };
        layout->addWidget(_buildPrintOption(choices[i].icon, choices[i].color, onTap,
                                            QString::fromLatin1(choices[i].description),
                                            QString::fromLatin1(choices[i].title)));
    }
    scroll->setWidget(content);
    outer->addWidget(scroll);
    host->showBottomSheet(sheet);
}
