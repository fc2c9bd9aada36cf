#include "ui/products/shelf_labels_dialog.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/providers/provider_container.h"
#include "services/printing_service.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
    QPushButton *cancel = dialog->addButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    const struct
    {
        ShelfLabels::Sheet sheet;
        const char *text, *name;
    } sheets[] = {{ShelfLabels::Sheet::Roll58, "58 mm Roll", "labels58"},
                  {ShelfLabels::Sheet::Roll80, "80 mm Roll", "labels80"},
                  {ShelfLabels::Sheet::A4, "A4 Sheet", "labelsA4"}};
    QPushButton *usual = nullptr;
    for (const auto &s : sheets) {
        QPushButton *button = dialog->addButton(QObject::tr(s.text), s.sheet == ShelfLabels::Sheet::A4);
        if (s.sheet == ShelfLabels::Sheet::A4)
            usual = button;
        button->setObjectName(QString::fromLatin1(s.name));
        button->setEnabled(!coded.empty());
        QObject::connect(button, &QPushButton::clicked, page, [page, &container, dialog, coded, sheet = s.sheet] {
            dialog->dismiss();
            deliver(container.read(printingServiceProvider).printLabels(coded, sheet), page,
                    [page, count = coded.size()](const QFuture<PrintOutcome> &done) {
                        Messenger *messenger = Messenger::of(page);
                        try {
                            const PrintOutcome outcome = done.result();
                            if (outcome.kind == PrintOutcome::Kind::Cancelled || !messenger)
                                return;
                            messenger->showMessage(
                                outcome.kind == PrintOutcome::Kind::SavedToFile
                                    ? QObject::tr("✅ Labels for %1 products saved to %2")
                                          .arg(count)
                                          .arg(QDir::toNativeSeparators(outcome.file))
                                    : QObject::tr("✅ Labels for %1 products sent to the printer.").arg(count),
                                AppTheme::success, 5000);
                        } catch (...) {
                            if (messenger)
                                messenger->showMessage(QObject::tr("❌ Could not print the labels: ")
                                                           + AppError::inPlainWords(describeCurrentException()),
                                                       AppTheme::danger, 8000);
                        }
                    });
        });
    }
    host->showDialog(dialog, true);
    // Printing labels changes nothing: Enter prints the usual sheet.
    if (usual && usual->isEnabled())
        usual->setFocus();
}
