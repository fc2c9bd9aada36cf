#pragma once

#include "core/pdf/page_format.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What became of a print job whose dialog closed.
struct PrintOutcome
{
    enum class Kind { Sent, Cancelled, SavedToFile };
    Kind kind = Kind::Sent;
    QString file; // SavedToFile: where

    bool operator==(const PrintOutcome &other) const = default;
};

// Hands PDF documents to the system's print dialog.
class PrintFacility
{
public:
    // Gives the document's bytes for the page format the dialog asks for.
    using BuildDocument = std::function<QByteArray(const PageFormat &)>;

    virtual ~PrintFacility() = default;

    // Opens the print dialog for a job. The future ends once the dialog has closed, telling
    // whether the document went to a printer, was written to a file, or was not printed
    // because the user cancelled. A failure to build or send the document ends it with that
    // exception.
    virtual QFuture<PrintOutcome> layoutPdf(QWidget *parent, const QString &jobName,
                                            const std::optional<PageFormat> &format, BuildDocument build) = 0;

    static PrintFacility &system();
};
