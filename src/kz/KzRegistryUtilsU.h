#pragma once

// Single values of a per-user key-value store with registry semantics.
//
// Linux has no registry: the current user's hive is kept in the ini file
// "Registry.ini" in the per-user data folder (QStandardPaths::AppDataLocation).
// Each key path is a section (for example "[Software\Brindlecove\IssueReport]"),
// each value a "name=value" line; integers are stored as decimal text. Key paths
// compare case-insensitively, as registry keys do; "\" separates their parts and
// leading or trailing "\" are ignored. The default value (an empty value name) is
// stored under the name "@".
//
// The other roots (classes root, local machine, users, current config) hold
// machine-wide data that this system does not have on Linux (file-type ShellNew
// templates, App Paths of other programs): their keys are never found and
// cannot be written.
//
// Every operation reads the store afresh and writes it back at once; a
// process-wide lock serialises them, so the routines may run on any thread,
// and a lock file ("Registry.ini.lock") serialises the writes of all the
// program's processes, so that none loses another's. A store that exists but
// cannot be read as text (binary) is never written: writes then fail and the
// file stays as it is; a damaged line costs only that line.

#include "platform/mtExceptions.h"

#include <QString>
#include <QStringList>
#include <memory>

enum TRegistryRootType : int { rrtClassesRoot, rrtLocalMachine, rrtCurrentUser, rrtUsers, rrtCurrentConfig };

// A missing value or one that is not of the requested type ("Invalid data type
// for '<name>'"), or a store that could not be written ("Failed to set data for
// '<name>'").
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// An opened key of the store (what the open operations hand to their caller,
// who owns it). Writes reach the file at once.
class TKzRegistry {
public:
    const QString& CurrentPath() const { return FKeyPath; }
    bool ValueExists(const QString& aName) const;
    QStringList GetValueNames() const;
    // Empty when the value is missing.
    QString ReadString(const QString& aName) const;
    // Raise ERegistryException when the value is missing or not an integer.
    int ReadInteger(const QString& aName) const;
    bool ReadBool(const QString& aName) const; // ReadInteger <> 0
    // Raise ERegistryException when the store cannot be written or the name or
    // value cannot be stored (a line break in it).
    void WriteString(const QString& aName, const QString& aValue);
    void WriteInteger(const QString& aName, int aValue);
    void WriteBool(const QString& aName, bool aValue);
    // True when the value existed and the store was written without it.
    bool DeleteValue(const QString& aName);

private:
    friend class TKzRegistryUtils;
    explicit TKzRegistry(QString aKeyPath);
    QString FKeyPath;
};

class TKzRegistryUtils {
public:
    TKzRegistryUtils() = delete;

    // The key opened when it exists (it is never created); nullptr otherwise.
    // aValueName is not used: the key is opened for all of its values.
    static std::unique_ptr<TKzRegistry> OpenKeyForReading(
        const QString& aKeyPath, const QString& aValueName, TRegistryRootType aRootType = rrtCurrentUser);
    // The same, creating the key path when missing; nullptr when that fails.
    static std::unique_ptr<TKzRegistry> OpenKeyForWriting(
        const QString& aKeyPath, const QString& aValueName, TRegistryRootType aRootType = rrtCurrentUser);

    // aValue is emptied first; true when the key opened (a missing value then
    // reads as empty).
    static bool ReadStringValue(const QString& aKeyPath, const QString& aValueName, QString& aValue,
        TRegistryRootType aRootType = rrtCurrentUser);
    // aValue is 0 / false first; true when the key opened; a missing value or
    // one that is not an integer raises ERegistryException.
    static bool ReadIntegerValue(const QString& aKeyPath, const QString& aValueName, int& aValue,
        TRegistryRootType aRootType = rrtCurrentUser);
    static bool ReadBooleanValue(const QString& aKeyPath, const QString& aValueName, bool& aValue,
        TRegistryRootType aRootType = rrtCurrentUser);
    // True when the key opened or was created and the value was written.
    static bool SaveStringValue(const QString& aKeyPath, const QString& aValueName, const QString& aValue,
        TRegistryRootType aRootType = rrtCurrentUser);
    static bool SaveIntegerValue(const QString& aKeyPath, const QString& aValueName, int aValue,
        TRegistryRootType aRootType = rrtCurrentUser);
    // Creates the key path; true on success (also when it existed).
    static bool ForcesKeyPath(const QString& aKeyPath, TRegistryRootType aRootType = rrtCurrentUser);

    // The file that holds the current user's hive.
    static QString StoreFileName();
};
