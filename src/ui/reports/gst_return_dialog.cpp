#include "ui/reports/gst_return_dialog.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/navigation/navigation_provider.h"
#include "core/platform/app_paths.h"
#include "core/platform/clock.h"
#include "core/platform/file_dialog.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/providers/provider_container.h"
#include "services/data_service.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kFolderKey = QStringLiteral("gst_return_folder");

// The products a return waits for, each with a way to open it and give it its code.
void showUncoded(ProviderContainer &container, QWidget *target, const GstExport &refused)
{
    OverlayHost *host = target ? OverlayHost::of(target) : nullptr;
    if (!host)
        return;
    auto *dialog = new AppDialog(480);
    dialog->setObjectName(QStringLiteral("hsnNeeded"));
    dialog->letBodyScroll();
    dialog->setHeader(AppIcon::Warning, AppTheme::warning, QObject::tr("HSN codes needed"));
    QVBoxLayout *body = dialog->body();
    auto *why = AppTheme::label(QObject::tr("Sold in %1 without an HSN code. The portal takes no return with a "
                                            "blank code: give each product its code, then export again. Nothing "
                                            "was written.")
                                    .arg(refused.period.label()),
                                10, QFont::Normal, AppTheme::onSurface, dialog);
    why->setObjectName(QStringLiteral("hsnNeededWhy"));
    why->setWordWrap(true);
    body->addWidget(why);
    QPushButton *first = nullptr;
    for (const GstReturn::Uncoded &product : refused.withoutHsn) {
        auto *row = new QHBoxLayout;
        auto *name = AppTheme::label(product.name, 10, QFont::Medium, AppTheme::onSurface, dialog);
        name->setWordWrap(true);
        row->addWidget(name, 1);
        auto *open = new QPushButton(QObject::tr("Open"), dialog);
        open->setObjectName(QStringLiteral("openProduct"));
        open->setProperty("productId", product.productId);
        open->setAccessibleName(QObject::tr("Open %1").arg(product.name));
        open->setCursor(Qt::PointingHandCursor);
        QObject::connect(open, &QPushButton::clicked, dialog, [&container, dialog, id = product.productId] {
            dialog->dismiss();
            container.read(navigationProvider).openProduct(id);
        });
        row->addWidget(open);
        body->addLayout(row);
        if (!first)
            first = open;
    }
    QPushButton *close = dialog->addButton(QObject::tr("Close"), true);
    close->setObjectName(QStringLiteral("cancel"));
    QObject::connect(close, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    host->showDialog(dialog, true);
    (first ? first : close)->setFocus();
}

} // namespace

namespace GstReturnDialog {

QList<GstPeriod> periodsOn(const QDate &today)
{
    QList<GstPeriod> periods;
    const GstPeriod thisMonth = GstPeriod::month(today);
    // A return is filed for the month gone by, so that comes first; this month follows it.
    periods << GstPeriod::month(thisMonth.first.addMonths(-1)) << thisMonth;
    for (int back = 2; back < 12; ++back)
        periods << GstPeriod::month(thisMonth.first.addMonths(-back));
    const GstPeriod thisQuarter = GstPeriod::quarter(today);
    for (int back = 1; back <= 4; ++back)
        periods << GstPeriod::quarter(thisQuarter.first.addMonths(-3 * back));
    return periods;
}

AppDialog *create(ProviderContainer &container, QWidget *messageTarget)
{
    auto *dialog = new AppDialog(460);
    dialog->setObjectName(QStringLiteral("gstReturnDialog"));
    dialog->setHeader(AppIcon::Bank, AppTheme::primary, QObject::tr("Export GSTR-1"));
    QVBoxLayout *body = dialog->body();
    auto *intro = AppTheme::label(QObject::tr("The period's sales to businesses (B2B) and to consumers (B2C large and "
                                              "small), with the HSN summary and the invoices issued: CSV files for "
                                              "the GST offline tool and the JSON return for the portal."),
                                  10, QFont::Normal, AppTheme::grey, dialog);
    intro->setWordWrap(true);
    body->addWidget(intro);
    body->addWidget(AppTheme::label(QObject::tr("Return period"), 10, QFont::DemiBold, AppTheme::onSurface, dialog));
    auto *period = new QComboBox(dialog);
    period->setObjectName(QStringLiteral("gstPeriod"));
    period->setAccessibleName(QObject::tr("Return period"));
    const QList<GstPeriod> periods = periodsOn(container.platform().clock->now().date());
    for (const GstPeriod &p : periods)
        period->addItem(p.months == 1 ? p.label() : QObject::tr("Quarter: %1").arg(p.label()));
    body->addWidget(period);

    QPushButton *cancel = dialog->addButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *exportButton = dialog->addButton(QObject::tr("Choose Folder && Export"), true);
    exportButton->setObjectName(QStringLiteral("exportGstReturn"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    QObject::connect(exportButton, &QPushButton::clicked, dialog, [&container, dialog, period, periods, messageTarget] {
        const Platform &platform = container.platform();
        // The folder used last time while it is still there; the documents folder otherwise, or
        // the home folder when even that is missing: the chooser always opens somewhere real.
        QString remembered = platform.preferences->value(kFolderKey).toString();
        for (const QString &candidate : {platform.paths->documentsDir(), QDir::homePath()}) {
            if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
                break;
            remembered = candidate;
        }
        const QString parent = platform.fileDialog->getExistingDirectory(
            dialog->window(), QObject::tr("Choose the folder for the GSTR-1 files"), remembered);
        if (parent.isEmpty())
            return; // the form stays as it was
        platform.preferences->setValue(kFolderKey, parent);
        const GstPeriod chosen = periods.value(period->currentIndex());
        dialog->dismiss();
        QPointer<QWidget> target = messageTarget;
        deliver(container.read(dataServiceProvider).exportGstReturn(chosen, parent), messageTarget,
                [shop = &container, target, chosen](const QFuture<GstExport> &done) {
                    QString message;
                    QColor colour = AppTheme::success;
                    try {
                        const GstExport result = done.result();
                        if (result.folder.isEmpty())
                            return showUncoded(*shop, target, result);
                        const QString invoices = result.invoices == 1 ? QObject::tr("1 invoice")
                                                                      : QObject::tr("%1 invoices").arg(result.invoices);
                        message = QObject::tr("GSTR-1 for %1 (%2) saved in %3")
                                      .arg(result.period.label(), invoices, QDir::toNativeSeparators(result.folder));
                        message = QStringLiteral("✅ ") + message;
                    } catch (...) {
                        message = QObject::tr("❌ Could not export GSTR-1 for %1: %2")
                                      .arg(chosen.label(), AppError::inPlainWords(describeCurrentException()));
                        colour = AppTheme::danger;
                    }
                    if (Messenger *messenger = target ? Messenger::of(target) : nullptr)
                        messenger->showMessage(message, colour);
                });
    });
    return dialog;
}

} // namespace GstReturnDialog
