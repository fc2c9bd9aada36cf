#include "core/errors/app_error.h"

#include <QException>

QString describeException(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const QUnhandledException &e) {
        // Exceptions thrown on Qt's thread pool arrive wrapped; the cause is inside.
        if (e.exception())
            return describeException(e.exception());
        return QStringLiteral("Unknown error");
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

QString describeCurrentException()
{
    return describeException(std::current_exception());
}
