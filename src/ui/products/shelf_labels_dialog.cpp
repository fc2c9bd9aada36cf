#include "ui/products/shelf_labels_dialog.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/providers/provider_container.h"
#include "core/utils/number_format.h"
#include "services/printing_service.h"
#include "services/scale_layouts.h"
#include "shop/products/units.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Says on the page how a print of labels went, at once: `what` was sent to the printer or saved
// to a file, or why it could not be printed; nothing when the print dialog was cancelled.
void sayPrinted(QWidget *page, const QFuture<PrintOutcome> &printing, const QString &what)
{
    deliver(printing, page, [page, what](const QFuture<PrintOutcome> &done) {
        Messenger *messenger = Messenger::of(page);
        if (!messenger)
            return;
        try {
            const PrintOutcome outcome = done.result();
            if (outcome.kind == PrintOutcome::Kind::Cancelled)
                return;
            messenger->showNow(outcome.kind == PrintOutcome::Kind::SavedToFile
                                   ? QObject::tr("✅ %1 saved to %2").arg(what, QDir::toNativeSeparators(outcome.file))
                                   : QObject::tr("✅ %1 sent to the printer.").arg(what),
                               AppTheme::success, 5000);
        } catch (...) {
            messenger->showNow(QObject::tr("❌ Could not print the labels: ")
                                   + AppError::inPlainWords(describeCurrentException()),
                               AppTheme::danger, 8000);
        }
    });
}

// Cancel, then a button for each paper in the order given, named prefix and "58", "80" or "A4";
// the usual paper's button is the primary one, and is returned. A paper chosen calls chosen.
QPushButton *addPaperButtons(AppDialog *dialog, QWidget *page, const QString &prefix,
                             std::initializer_list<ShelfLabels::Sheet> order, ShelfLabels::Sheet usual, bool enabled,
                             const std::function<void(ShelfLabels::Sheet)> &chosen)
{
    QPushButton *cancel = dialog->addButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    QPushButton *primary = nullptr;
    for (const ShelfLabels::Sheet sheet : order) {
        const bool a4 = sheet == ShelfLabels::Sheet::A4, roll80 = sheet == ShelfLabels::Sheet::Roll80;
        QPushButton *button = dialog->addButton(a4           ? QObject::tr("A4 Sheet")
                                                    : roll80 ? QObject::tr("80 mm Roll")
                                                             : QObject::tr("58 mm Roll"),
                                                sheet == usual);
        button->setObjectName(prefix
                              + (a4           ? QStringLiteral("A4")
                                     : roll80 ? QStringLiteral("80")
                                              : QStringLiteral("58")));
        button->setEnabled(enabled);
        if (sheet == usual)
            primary = button;
        QObject::connect(button, &QPushButton::clicked, page, [chosen, sheet] { chosen(sheet); });
    }
    return primary;
}

} // namespace

void showShelfLabelsDialog(QWidget *page, ProviderContainer &container, std::vector<Product> coded)
{
    OverlayHost *host = OverlayHost::of(page);
    if (!host)
        return;
    auto *dialog = new AppDialog(460);
    dialog->setObjectName(QStringLiteral("labelsDialog"));
    dialog->setHeader(AppIcon::Barcode, AppTheme::primary, QObject::tr("Print Shelf Labels"));
    QLabel *about = AppTheme::label(
        coded.empty()
            ? QObject::tr("None of the products shown has a barcode. Give them one (or a shop code) first.")
            : QObject::tr("Labels with name, price and barcode for the %1 products shown that have a barcode. "
                          "Choose the paper:")
                  .arg(coded.size()),
        10, QFont::Normal, AppTheme::onSurfaceVariant, dialog, QStringLiteral("labelsAbout"));
    about->setWordWrap(true);
    dialog->body()->addWidget(about);
    QPushButton *usual = addPaperButtons(
        dialog, page, QStringLiteral("labels"),
        {ShelfLabels::Sheet::Roll58, ShelfLabels::Sheet::Roll80, ShelfLabels::Sheet::A4}, ShelfLabels::Sheet::A4,
        !coded.empty(), [page, &container, dialog, coded](ShelfLabels::Sheet sheet) {
            dialog->dismiss();
            sayPrinted(page, container.read(printingServiceProvider).printLabels(coded, sheet),
                       QObject::tr("Labels for %1 products").arg(coded.size()));
        });
    host->showDialog(dialog, true);
    // Printing labels changes nothing: Enter prints the usual sheet.
    if (usual && usual->isEnabled())
        usual->setFocus();
}

void showBagLabelDialog(QWidget *page, ProviderContainer &container, const Product &product)
{
    OverlayHost *host = OverlayHost::of(page);
    Messenger *messenger = Messenger::of(page);
    const std::vector<ScaleBarcode::Layout> layouts = ScaleLayouts::read(container.platform().preferences);
    // What the product itself lacks is said at once; a bag of it would not help.
    try {
        ShelfLabels::bagCode({product, 1}, layouts);
    } catch (const AppError &e) {
        if (Units::isCounted(product.unit) || product.scaleCode.trimmed().isEmpty() || layouts.empty()) {
            if (messenger)
                messenger->showNow(QStringLiteral("❌ ") + e.message(), AppTheme::danger, 6000);
            return;
        }
    }
    if (!host)
        return;
    auto *dialog = new AppDialog(460);
    dialog->setObjectName(QStringLiteral("bagLabelDialog"));
    dialog->setHeader(AppIcon::Barcode, AppTheme::primary, QObject::tr("Weighed Bag Label"));
    QLabel *about = AppTheme::label(
        QObject::tr("A label for a bag of %1, with its weight, price and the scale's code that the counter reads "
                    "back. Type the bag's net quantity:")
            .arg(product.name),
        10, QFont::Normal, AppTheme::onSurfaceVariant, dialog, QStringLiteral("bagAbout"));
    about->setWordWrap(true);
    dialog->body()->addWidget(about);
    auto *quantity = new QLineEdit(dialog);
    const QString asked = product.unit == QLatin1String("kg") ? QObject::tr("Net Quantity in kg (1.25, or 750g)")
                                                              : QObject::tr("Net Quantity in %1").arg(product.unit);
    dialog->body()->addWidget(AppDialog::labelledField(asked, quantity, AppIcon::Layers));
    quantity->setObjectName(QStringLiteral("bagQuantity"));
    QLabel *shown =
        AppTheme::label(QString(), 10, QFont::DemiBold, AppTheme::onSurface, dialog, QStringLiteral("bagShown"));
    shown->setWordWrap(true);
    dialog->body()->addWidget(shown);

    // What was typed, read: the bag, or nothing with the reason shown.
    const auto bagOf = [product, layouts, quantity, shown]() -> std::optional<ShelfLabels::Bag> {
        QString why;
        const std::optional<double> typed = Units::readTyped(quantity->text(), product.unit, &why);
        if (!typed) {
            shown->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::danger.name()));
            shown->setText(quantity->text().trimmed().isEmpty() ? QString() : why);
            return std::nullopt;
        }
        const ShelfLabels::Bag bag{product, *typed};
        try {
            const QString code = ShelfLabels::bagCode(bag, layouts);
            shown->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::onSurface.name()));
            shown->setText(QObject::tr("%1 for %2  ·  code %3")
                               .arg(NumberFormat::rupeesFromPaisa(ShelfLabels::bagPrice(bag)),
                                    Units::text(bag.quantity, product.unit), code));
            return bag;
        } catch (const AppError &e) {
            shown->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::danger.name()));
            shown->setText(e.message());
            return std::nullopt;
        }
    };
    QObject::connect(quantity, &QLineEdit::textChanged, dialog, [bagOf] { bagOf(); });

    // A bag label comes off a label roll as a rule.
    addPaperButtons(
        dialog, page, QStringLiteral("bag"),
        {ShelfLabels::Sheet::A4, ShelfLabels::Sheet::Roll80, ShelfLabels::Sheet::Roll58}, ShelfLabels::Sheet::Roll58,
        true, [page, &container, dialog, quantity, bagOf, layouts](ShelfLabels::Sheet sheet) {
            const std::optional<ShelfLabels::Bag> bag = bagOf();
            if (!bag) {
                quantity->setFocus();
                quantity->selectAll();
                return;
            }
            dialog->dismiss();
            const QString what =
                QObject::tr("%1 of %2").arg(Units::text(bag->quantity, bag->product.unit), bag->product.name);
            sayPrinted(page, container.read(printingServiceProvider).printBagLabel(*bag, layouts, sheet),
                       QObject::tr("The label for %1").arg(what));
        });
    host->showDialog(dialog, true);
    quantity->setFocus();
}
