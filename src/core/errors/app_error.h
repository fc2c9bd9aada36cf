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

    // The text as a sentence: with a full stop added unless it already ends in one (or in "!"
    // or "?"), so a reason can be followed by more words.
    static QString asSentence(const QString &text);
    // A failure's text in words a shop understands, when it is one the disk or the folder
    // caused ("database or disk is full": "The disk is full."), with the original after it;
    // any other text as a sentence.
    static QString inPlainWords(const QString &text);
    // The same split in two: the shop's words, and the original text for "Details" (empty
    // when the text is already the shop's words).
    struct Worded
    {
        QString words, details;
    };
    static Worded worded(const QString &text);
    // What separates a message's words from its technical text, for worded().
    static inline const QString kDetailsMark = QStringLiteral("\nDetails: ");

private:
    QString _message;
};

// Describes any caught exception in plain words, unwrapping what Qt's thread pool wrapped.
QString describeException(std::exception_ptr error);
// The same for the exception being handled, inside a catch block.
QString describeCurrentException();
