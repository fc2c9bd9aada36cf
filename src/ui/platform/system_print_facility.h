#pragma once

#include "core/platform/print_facility.h"

#include <QFuture>

#include <functional>
#include <optional>

// Where the user chose to print: a CUPS queue, or a PDF file.
struct PrintDestination
{
    QString queue;
    QString fileName; // set when printing to a file
    int copies = 1;
};

// The desktop's printing: the system print dialog, then the PDF bytes sent unchanged to the
// chosen CUPS queue through libcups, or written to the chosen file.
class SystemPrintFacility final : public PrintFacility
{
public:
    // Asks where to print; an empty answer is a cancel.
    using Chooser = std::function<QFuture<std::optional<PrintDestination>>(QWidget *parent, const QString &jobName,
                                                                           const std::optional<PageFormat> &format)>;

    // Without a chooser, the system print dialog asks.
    explicit SystemPrintFacility(Chooser chooser = {});

    QFuture<PrintOutcome> layoutPdf(QWidget *parent, const QString &jobName, const std::optional<PageFormat> &format,
                                    BuildDocument build) override;

    // Sends a PDF to a destination; throws AppError when CUPS or the file refuses it.
    static void send(const PrintDestination &destination, const QString &jobName, const QByteArray &pdf);
    // The first page's size in points, read from the PDF's MediaBox.
    static std::optional<QSizeF> pageSize(const QByteArray &pdf);

private:
    static QFuture<std::optional<PrintDestination>> askWithDialog(QWidget *parent, const QString &jobName,
                                                                  const std::optional<PageFormat> &format);

    Chooser _chooser;
};
