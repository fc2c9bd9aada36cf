#pragma once

#include <QString>

#include <stdexcept>

// Base of the failures a user can meet: each carries a message fit to show.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString())
        , _message(message)
    {
    }

    QString message() const { return _message; }

private:
    QString _message;
};

// Describes any caught exception in plain words, unwrapping what Qt's thread pool wrapped.
QString describeException(std::exception_ptr error);
// The same for the exception being handled, inside a catch block.
QString describeCurrentException();
