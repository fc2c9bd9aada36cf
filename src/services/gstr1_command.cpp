#include "services/gstr1_command.h"

#include "core/errors/app_error.h"
#include "services/data_service.h"

#include <QDir>
#include <QFileInfo>

namespace Gstr1Command {

Outcome run(DataService &data, const QString &periodText, const QString &folder)
{
    QString why;
    const std::optional<GstPeriod> period = GstPeriod::parse(periodText, &why);
    if (!period)
        return {1, why};
    // A mistyped folder is said, not made.
    if (!QFileInfo(folder).isDir())
        return {1, QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder))};
    QFuture<GstExport> done = data.exportGstReturn(*period, QFileInfo(folder).absoluteFilePath());
    done.waitForFinished();
    try {
        const GstExport result = done.result();
        if (result.folder.isEmpty()) {
            QStringList names;
            for (const GstReturn::Uncoded &each : result.withoutHsn)
                names << QStringLiteral("  %1 (product %2)").arg(each.name).arg(each.productId);
            return {1,
                    QStringLiteral("Nothing was written: sold in %1 without an HSN code, which the portal refuses. "
                                   "Give each its code in Stock:\n%2")
                        .arg(result.period.label(), names.join(QLatin1Char('\n')))};
        }
        const QString invoices =
            result.invoices == 1 ? QStringLiteral("1 invoice") : QStringLiteral("%1 invoices").arg(result.invoices);
        return {0,
                QStringLiteral("GSTR-1 for %1 (%2) written in %3")
                    .arg(result.period.label(), invoices, QDir::toNativeSeparators(result.folder))};
    } catch (...) {
        return {1, QStringLiteral("Nothing was written: %1").arg(AppError::inPlainWords(describeCurrentException()))};
    }
}

} // namespace Gstr1Command
