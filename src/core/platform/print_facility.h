#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// A paper format in PDF points (1/72 inch).
struct PageFormat
{
    QString name;
    double width = 0;
    double height = 0;
    double margin = 0;

    bool isLandscape() const { return width > height; }
};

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
