#pragma once

// Test helper: whether the file system of aFolder makes files without a name
// (O_TMPFILE), the way the program's writes keep a cut-short save invisible.

#include <QFile>
#include <QString>
#include <fcntl.h>
#include <unistd.h>

inline bool MakesUnnamedFiles(const QString& aFolder)
{
    const int fd = ::open(QFile::encodeName(aFolder).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
