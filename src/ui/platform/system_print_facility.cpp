#include "ui/platform/system_print_facility.h"

#include "core/errors/app_error.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtConcurrent>

#include <cups/cups.h>

namespace {

const PageFormat kDefaultFormat{QStringLiteral("A4"), 595.2756, 841.8898, 56.6929};

QPageLayout pageLayout(const PageFormat &format)
{
    // An unbounded roll is offered as a long page; the document keeps its own height.
    const double height = format.height > 0 ? format.height : format.width * 4;
    const bool landscape = format.width > height;
    const QSizeF portrait = landscape ? QSizeF(height, format.width) : QSizeF(format.width, height);
    return QPageLayout(QPageSize(portrait, QPageSize::Point, format.name, QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(format.margin, format.margin, format.margin, format.margin), QPageLayout::Point);
}

} // namespace

SystemPrintFacility::SystemPrintFacility(Chooser chooser)
    : _chooser(chooser ? std::move(chooser) : Chooser(&SystemPrintFacility::askWithDialog))
{
}

QFuture<std::optional<PrintDestination>> SystemPrintFacility::askWithDialog(QWidget *parent, const QString &jobName,
                                                                            const std::optional<PageFormat> &format)
{
    auto promise = std::make_shared<QPromise<std::optional<PrintDestination>>>();
    promise->start();
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(pageLayout(format.value_or(kDefaultFormat)));
    printer->setOutputFileName(QString());

    auto *dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The job's name is also the file's ("Invoice_INV-1"): the title reads it as words.
    dialog->setWindowTitle(QStringLiteral("Print ") + QString(jobName).replace(QLatin1Char('_'), QLatin1Char(' ')));
    // Copies are passed on to CUPS ourselves; no page ranges for a one-document job.
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    QObject::connect(dialog, &QDialog::finished, dialog, [promise, printer](int result) {
        std::optional<PrintDestination> destination;
        if (result == QDialog::Accepted) {
            destination = PrintDestination{};
            if (printer->outputFormat() == QPrinter::PdfFormat || !printer->outputFileName().isEmpty())
                destination->fileName = printer->outputFileName();
            else
                destination->queue = printer->printerName();
            destination->copies = qMax(1, printer->copyCount());
        }
        promise->addResult(destination);
        promise->finish();
    });
    dialog->open();
    return promise->future();
}

QFuture<PrintOutcome> SystemPrintFacility::layoutPdf(QWidget *parent, const QString &jobName,
                                                     const std::optional<PageFormat> &format, BuildDocument build)
{
    const PageFormat asked = format.value_or(kDefaultFormat);
    return _chooser(parent, jobName, format)
        .then(QtFuture::Launch::Sync,
              [jobName, asked, build](const std::optional<PrintDestination> &destination) -> QFuture<PrintOutcome> {
                  if (!destination)
                      return QtFuture::makeReadyFuture(PrintOutcome{PrintOutcome::Kind::Cancelled, {}});
                  const QByteArray pdf = build(asked);
                  // CUPS and the disk may be slow: keep the window responsive.
                  return QtConcurrent::run([destination = *destination, jobName, pdf] {
                      send(destination, jobName, pdf);
                      return destination.fileName.isEmpty()
                          ? PrintOutcome{PrintOutcome::Kind::Sent, {}}
                          : PrintOutcome{PrintOutcome::Kind::SavedToFile,
                                         QFileInfo(destination.fileName).absoluteFilePath()};
                  });
              })
        .unwrap();
}

std::optional<QSizeF> SystemPrintFacility::pageSize(const QByteArray &pdf)
{
    static const QRegularExpression mediaBox(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"));
    const auto match = mediaBox.match(QString::fromLatin1(pdf));
    if (!match.hasMatch())
        return std::nullopt;
    return QSizeF(match.captured(3).toDouble() - match.captured(1).toDouble(),
                  match.captured(4).toDouble() - match.captured(2).toDouble());
}

void SystemPrintFacility::send(const PrintDestination &destination, const QString &jobName, const QByteArray &pdf)
{
    if (!destination.fileName.isEmpty()) {
        QSaveFile file(destination.fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
            throw AppError(QStringLiteral("Could not write %1: %2").arg(destination.fileName, file.errorString()));
        return;
    }
    if (destination.queue.isEmpty())
        throw AppError(QStringLiteral("No printer was chosen"));

    const QByteArray queue = destination.queue.toUtf8();
    const QByteArray title = jobName.toUtf8();
    cups_option_t *options = nullptr;
    int count = 0;
    count = cupsAddOption("copies", QByteArray::number(destination.copies).constData(), count, &options);
    if (const auto size = pageSize(pdf)) {
        const QByteArray media =
            "Custom." + QByteArray::number(size->width(), 'f', 2) + "x" + QByteArray::number(size->height(), 'f', 2);
        count = cupsAddOption("media", media.constData(), count, &options);
    }
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        throw AppError(QStringLiteral("The printer %1 refused the job: %2")
                           .arg(destination.queue, QString::fromUtf8(cupsLastErrorString())));
    bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1)
        == HTTP_STATUS_CONTINUE;
    sent = sent && cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) == HTTP_STATUS_CONTINUE;
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
    if (!sent || finished > IPP_STATUS_OK_CONFLICTING) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        throw AppError(QStringLiteral("Could not send the job to %1: %2")
                           .arg(destination.queue, QString::fromUtf8(cupsLastErrorString())));
    }
}
