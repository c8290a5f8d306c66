/*
 * Keeps registry-like keys and values in an ini file in the user's data folder: a key path is a
 * section name, a value an entry in it. Reads load the file anew under gStoreLock; changes go
 * through EditStore, which loads, edits and saves under that lock and the ini file's own. A
 * TKzRegistry holds just its key path, so it sees what others wrote since it was opened. Its write
 * methods raise ERegistryException on failure, while the TKzRegistryUtils functions that save or
 * create answer false.
 */
#include "kz/KzRegistryUtilsU.h"

#include "platform/mtIniFileU.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {

QMutex gStoreLock; // serialises every read-modify-write of the store file in this process

QString NormalizeKeyPath(const QString& aKeyPath)
{
    return aKeyPath.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

QString StoredName(const QString& aValueName)
{
    // The unnamed value of a key needs a name in the ini file; GetValueNames turns it back into an
    // empty one.
    return aValueName.isEmpty() ? QStringLiteral("@") : aValueName;
}

// Only the current user's hive is kept; unknown root values mean that hive too.
bool IsStoredRoot(TRegistryRootType aRootType)
{
    switch (aRootType) {
    case rrtClassesRoot:
    case rrtLocalMachine:
    case rrtUsers:
    case rrtCurrentConfig:
        return false;
    default:
        return true;
    }
}

bool KeyExists(const TmtIniFile& aIni, const QString& aPath)
{
    // The root counts as existing even in an empty store.
    if (aPath.isEmpty() || aIni.HasSection(aPath))
        return true;
    // A key exists when one of its sub-keys does.
    const QString prefix = aPath + u'\\';
    // The prefix ends in a backslash so that only whole path parts match: the section
    // Software\Demo makes Software exist, but not Soft.
    const QStringList sections = aIni.ReadSections();
    return std::any_of(sections.cbegin(), sections.cend(),
        [&](const QString& s) { return s.startsWith(prefix, Qt::CaseInsensitive); });
}

[[noreturn]] void RaiseInvalidType(const QString& aName)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(aName));
}

// Loads the store, lets aEdit change it and saves it; raises ERegistryException
// naming aName when the change or the save fails. The caller holds gStoreLock;
// the ini file's own lock keeps the other processes of the program out, so
// that each reads what the last one wrote.
template <typename F> void EditStore(const QString& aName, F aEdit)
{
    // An exception from aEdit leaves through Edit as well; an EIniFileException is turned into
    // ERegistryException here, so callers have one type to catch. The result of aEdit tells Edit
    // whether there was a change.
    const QString file = TKzRegistryUtils::StoreFileName();
    try {
        if (file.isEmpty())
            throw EIniFileException(QStringLiteral("no per-user data folder"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        TmtIniFile::Edit(file, [&](TmtIniFile& ini) {
            // Never overwrite what could not be read as text: the other values
            // in it would be lost.
            if (ini.LoadStatus() == ilsUnreadable || ini.LoadStatus() == ilsNotText)
                throw EIniFileException(ini.LoadError());
            return aEdit(ini);
        });
    } catch (const EIniFileException& e) {
        throw ERegistryException(QStringLiteral("Failed to set data for '%1': %2").arg(aName, e.Message()));
    }
}

} // namespace

QString TKzRegistryUtils::StoreFileName()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(QStringLiteral("Registry.ini"));
}

TKzRegistry::TKzRegistry(QString aKeyPath)
    : FKeyPath(std::move(aKeyPath))
{
}

bool TKzRegistry::ValueExists(const QString& aName) const
{
    QMutexLocker lock(&gStoreLock);
    return TmtIniFile(TKzRegistryUtils::StoreFileName()).ValueExists(FKeyPath, StoredName(aName));
}

QStringList TKzRegistry::GetValueNames() const
{
    QMutexLocker lock(&gStoreLock);
    QStringList names = TmtIniFile(TKzRegistryUtils::StoreFileName()).ReadSection(FKeyPath);
    for (QString& n : names)
        if (n == u"@")
            n.clear();
    return names;
}

// A missing value reads as an empty string and raises nothing, unlike ReadInteger.
QString TKzRegistry::ReadString(const QString& aName) const
{
    QMutexLocker lock(&gStoreLock);
    return TmtIniFile(TKzRegistryUtils::StoreFileName()).ReadString(FKeyPath, StoredName(aName), QString());
}

// Raises ERegistryException for a missing value as well as for text that is no integer, so 0 is
// returned only when it is stored.
int TKzRegistry::ReadInteger(const QString& aName) const
{
    QMutexLocker lock(&gStoreLock);
    const TmtIniFile ini(TKzRegistryUtils::StoreFileName());
    int v = 0;
    if (!ini.ValueExists(FKeyPath, StoredName(aName))
        || !TmtIniFile::TryStrToInt(ini.ReadString(FKeyPath, StoredName(aName), QString()), v))
        RaiseInvalidType(aName);
    return v;
}

// Any integer but 0 is true; a missing value raises as in ReadInteger.
bool TKzRegistry::ReadBool(const QString& aName) const { return ReadInteger(aName) != 0; }

void TKzRegistry::WriteString(const QString& aName, const QString& aValue)
{
    QMutexLocker lock(&gStoreLock);
    EditStore(aName, [&](TmtIniFile& ini) {
        ini.WriteString(FKeyPath, StoredName(aName), aValue);
        return true;
    });
}

void TKzRegistry::WriteInteger(const QString& aName, int aValue)
{
    // Takes no lock itself: WriteString does, and a QMutex locked twice by one thread would
    // deadlock.
    WriteString(aName, QString::number(aValue));
}

void TKzRegistry::WriteBool(const QString& aName, bool aValue) { WriteInteger(aName, aValue ? 1 : 0); }

bool TKzRegistry::DeleteValue(const QString& aName)
{
    QMutexLocker lock(&gStoreLock);
    // Filled in by the edit, under the same locks as the deletion, so no other writer can come
    // between the test and the removal. False also when the store could not be changed.
    bool existed = false;
    try {
        EditStore(aName, [&](TmtIniFile& ini) {
            existed = ini.ValueExists(FKeyPath, StoredName(aName));
            ini.DeleteKey(FKeyPath, StoredName(aName));
            return existed;
        });
    } catch (const ERegistryException&) {
        return false;
    }
    return existed;
}

std::unique_ptr<TKzRegistry> TKzRegistryUtils::OpenKeyForReading(
    const QString& aKeyPath, const QString&, TRegistryRootType aRootType)
{
    if (!IsStoredRoot(aRootType))
        return nullptr;
    const QString path = NormalizeKeyPath(aKeyPath);
    QMutexLocker lock(&gStoreLock);
    if (!KeyExists(TmtIniFile(StoreFileName()), path))
        return nullptr;
    // The lock guards only the test. The key may be gone by the time the object is used; its
    // strings then read as empty.
    return std::unique_ptr<TKzRegistry>(new TKzRegistry(path));
}

std::unique_ptr<TKzRegistry> TKzRegistryUtils::OpenKeyForWriting(
    const QString& aKeyPath, const QString&, TRegistryRootType aRootType)
{
    // Creates the key when it is not there. No lock is held here, as ForcesKeyPath takes
    // gStoreLock itself.
    if (!ForcesKeyPath(aKeyPath, aRootType))
        return nullptr;
    return std::unique_ptr<TKzRegistry>(new TKzRegistry(NormalizeKeyPath(aKeyPath)));
}

// True says that the key was opened, not that the value exists: a missing value in an existing key
// gives true and an empty aValue.
bool TKzRegistryUtils::ReadStringValue(
    const QString& aKeyPath, const QString& aValueName, QString& aValue, TRegistryRootType aRootType)
{
    aValue.clear();
    const auto key = OpenKeyForReading(aKeyPath, aValueName, aRootType);
    if (!key)
        return false;
    aValue = key->ReadString(aValueName);
    return true;
}

bool TKzRegistryUtils::ReadIntegerValue(
    const QString& aKeyPath, const QString& aValueName, int& aValue, TRegistryRootType aRootType)
{
    aValue = 0;
    const auto key = OpenKeyForReading(aKeyPath, aValueName, aRootType);
    if (!key)
        return false;
    // May raise ERegistryException when the key exists but the value is missing or no integer;
    // aValue is then still 0.
    aValue = key->ReadInteger(aValueName);
    return true;
}

bool TKzRegistryUtils::ReadBooleanValue(
    const QString& aKeyPath, const QString& aValueName, bool& aValue, TRegistryRootType aRootType)
{
    aValue = false;
    int i = 0;
    const bool opened = ReadIntegerValue(aKeyPath, aValueName, i, aRootType);
    // A stored -1 or 2 gives true as well. When ReadIntegerValue raises, aValue keeps the false
    // set above.
    aValue = i != 0;
    return opened;
}

// Writes without asking for the key first, and turns a failed save into false where
// TKzRegistry::WriteString would raise.
bool TKzRegistryUtils::SaveStringValue(
    const QString& aKeyPath, const QString& aValueName, const QString& aValue, TRegistryRootType aRootType)
{
    if (!IsStoredRoot(aRootType))
        return false;
    const QString path = NormalizeKeyPath(aKeyPath);
    QMutexLocker lock(&gStoreLock);
    try {
        EditStore(aValueName, [&](TmtIniFile& ini) {
            ini.WriteString(path, StoredName(aValueName), aValue);
            return true;
        });
    } catch (const ERegistryException&) {
        return false;
    }
    return true;
}

bool TKzRegistryUtils::SaveIntegerValue(
    const QString& aKeyPath, const QString& aValueName, int aValue, TRegistryRootType aRootType)
{
    return SaveStringValue(aKeyPath, aValueName, QString::number(aValue), aRootType);
}

bool TKzRegistryUtils::ForcesKeyPath(const QString& aKeyPath, TRegistryRootType aRootType)
{
    if (!IsStoredRoot(aRootType))
        return false;
    const QString path = NormalizeKeyPath(aKeyPath);
    QMutexLocker lock(&gStoreLock);
    try {
        EditStore(path, [&](TmtIniFile& ini) {
            // Answers that nothing changed, yet the function still returns true because the key is
            // there. An empty path ends here too, so no section without a name is added.
            if (KeyExists(ini, path))
                return false;
            ini.AddSection(path);
            return true;
        });
    } catch (const ERegistryException&) {
        return false;
    }
    return true;
}
