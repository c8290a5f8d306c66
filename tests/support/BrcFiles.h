#pragma once

// Files a test puts on disk: fixtures, stand-in programs, desktop entries.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace BrcTest {

// Writes aBytes to aPath (its folder made when missing); with aExecutable
// the owner may run it. False when it could not be written whole.
inline bool WriteTestFile(const QString& aPath, const QByteArray& aBytes, bool aExecutable = false)
{
    QDir().mkpath(QFileInfo(aPath).absolutePath());
    QFile f(aPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(aBytes) != aBytes.size())
        return false;
    f.close();
    if (aExecutable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    return true;
}

} // namespace BrcTest
