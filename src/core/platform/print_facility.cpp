#include "core/platform/print_facility.h"

#include "core/errors/app_error.h"

#include <QPromise>

namespace {
class UnavailablePrintFacility final : public PrintFacility
{
public:
    QFuture<bool> layoutPdf(QWidget *, const QString &, const std::optional<PageFormat> &, BuildDocument) override
    {
        QPromise<bool> promise;
        promise.start();
        promise.setException(std::make_exception_ptr(AppError(QStringLiteral("Printing is not available"))));
        promise.finish();
        return promise.future();
    }
};
} // namespace

PrintFacility &PrintFacility::system()
{
    static UnavailablePrintFacility facility;
    return facility;
}
