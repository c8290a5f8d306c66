#pragma once

// The exception classes failures travel in. Messages are the user-visible,
// fixed English texts ("Document is corrupted!", "Wrong password!", ...).
// Exceptions never cross the Qt event loop: timer callbacks, queued calls and
// thread bodies catch them and report.

#include <QByteArray>
#include <QString>
#include <exception>

// The general exception class.
class Exception : public std::exception {
public:
    explicit Exception(QString aMessage);
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A text that is not a valid number, date or format.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A broken invariant: "Assertion failure (<unit>, line <n>)".
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

// The silent exception: unwinds without any message.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

// Raises EAssertionFailed when aCondition is false. aUnit is the source unit
// path shown in the message (for example "src/Common/MyUtils").
void mtAssert(bool aCondition, const char* aUnit, int aLine);
