#include "core/errors/app_error.h"

#include <QException>

QString AppError::asSentence(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char('!'))
        || trimmed.endsWith(QLatin1Char('?')))
        return trimmed;
    return trimmed + QLatin1Char('.');
}

AppError::Worded AppError::worded(const QString &text)
{
    // A message that carries its technical text after a "Details:" line.
    if (const qsizetype at = text.indexOf(kDetailsMark); at >= 0)
        return {text.left(at), text.mid(at + kDetailsMark.size()).trimmed()};
    const struct
    {
        const char *cause;
        const char *words;
        bool alone = false; // only SQLite's bare text, not one a message already explains
    } known[] = {
        {"database or disk is full", "The disk is full: free some space and try again."},
        {"No space left on device", "The disk is full: free some space and try again."},
        {"attempt to write a readonly database", "The data folder cannot be written: check its permissions."},
        {"Permission denied", "The folder cannot be written: check its permissions."},
        {"Read-only file system", "The disk is read-only."},
        {"unable to open database file",
         "A file in the data folder cannot be opened or created: check that the folder can be written."},
        {"disk I/O error", "The disk could not be read or written."},
        {"file is not a database", "The data file cannot be read: it is damaged, or not a Quillmart file.", true},
        {"database disk image is malformed", "The data file is damaged.", true},
    };
    for (const auto &k : known) {
        if (k.alone ? text.trimmed().startsWith(QLatin1String(k.cause), Qt::CaseInsensitive)
                    : text.contains(QLatin1String(k.cause), Qt::CaseInsensitive))
            return {QLatin1String(k.words), text.trimmed()};
    }
    return {asSentence(text), {}};
}

QString AppError::inPlainWords(const QString &text)
{
    const Worded w = worded(text);
    return w.details.isEmpty() ? w.words : w.words + QStringLiteral(" (") + w.details + QStringLiteral(")");
}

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
