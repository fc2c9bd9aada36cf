#pragma once

#include "core/pdf/page_format.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Hands PDF documents to the system's print dialog.
class PrintFacility
{
public:
    // Gives the document's bytes for the page format the dialog asks for.
    using BuildDocument = std::function<QByteArray(const PageFormat &)>;

    virtual ~PrintFacility() = default;

    // Opens the print dialog for a job. The future ends once the dialog has closed: true when
    // the document was sent, false when the user cancelled. A failure to build or send the
    // document ends it with that exception.
    virtual QFuture<bool> layoutPdf(QWidget *parent, const QString &jobName, const std::optional<PageFormat> &format,
                                    BuildDocument build) = 0;

    static PrintFacility &system();
};
