#pragma once

// A file for writers that go on silently after a write that failed (the disk
// full), as QPdfWriter does: it remembers the first failure, and Finish
// tells whether everything reached the file.

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>

class TmtCheckedFile : public QFile {
public:
    using QFile::QFile;

    // What failed first so far; empty while every write went through (a
    // write still held in the file's buffer is not tried yet).
    const QString& Failure() const { return FFailure; }

    // Flushes and closes the file; empty when every write went through,
    // otherwise what failed first.
    QString Finish()
    {
        errno = 0;
        const bool flushed = isOpen() ? flush() : true;
        const int e = errno;
        if (FFailure.isEmpty() && !flushed)
            FFailure = Reason(e);
        close();
        if (FFailure.isEmpty() && error() != QFileDevice::NoError)
            FFailure = Reason();
        return FFailure;
    }

protected:
    qint64 writeData(const char* aData, qint64 aLen) override
    {
        errno = 0;
        qint64 n = QFile::writeData(aData, aLen);
        // A write cut short (the disk full) is tried once more for the rest:
        // that one fails outright and sets the file's error, which a writer
        // that looks at it (QPdfWriter, before it starts a page) then sees.
        if (n >= 0 && n < aLen) {
            errno = 0;
            const qint64 more = QFile::writeData(aData + n, aLen - n);
            if (more > 0)
                n += more;
        }
        const int e = errno;
        if (n != aLen && FFailure.isEmpty())
            FFailure = Reason(e);
        return n;
    }

private:
    // The system's reason for a write that failed (aErrno, the error of its
    // last call), else the file's, which a write cut short may not have.
    QString Reason(int aErrno = 0) const
    {
        if (aErrno != 0)
            return QString::fromLocal8Bit(std::strerror(aErrno));
        if (error() != QFileDevice::NoError)
            return errorString();
        return QStringLiteral("the file could not be written whole");
    }
    QString FFailure;
};
