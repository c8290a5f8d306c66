#pragma once

// Delphi-compatible ini file, held in memory and written back on UpdateFile.
//
// Every ini file of the program (settings.ini, desktop.ini, MRUList.ini,
// WindowStates.ini, Params.ini ...) goes through this class rather than
// QSettings, which reorders keys and escapes values, so files written by
// earlier versions keep their exact shape:
// - sections and keys keep the order in which they were read or written; a new
//   key goes to the end of its section, a new section to the end of the file;
//   comment lines (";"), blank lines and lines that are not "key=value" are kept
//   as they were, and so is the text of every line that was not changed;
// - section and key names compare case-insensitively; the first of duplicate
//   keys wins, and duplicate sections read as one;
// - values are stored verbatim after "key=" (no escaping, no quoting); blanks
//   (characters of code 32 or below) at both ends of names and values are
//   removed on reading, as the Delphi reader does;
// - Booleans are written as 0 and 1; reading "0" gives false, any other integer
//   true, anything else the default;
// - files are UTF-8, read with or without a byte-order mark (a UTF-16 file with
//   its mark is read too). A line that is not valid UTF-8 (a file of an older
//   single-byte version) is read as Latin-1 and, as long as it is not changed,
//   written back with its own bytes, so that saving never turns such a value
//   into different text, with or without the mark; changed and new lines are
//   UTF-8. A file is written without a mark unless it was read with one (a
//   UTF-16 file is written back as UTF-8 with the mark);
// - a line holding binary data (a NUL character) is damaged: it is left out
//   and the rest of the file is read and written back (LoadStatus says so);
//   a file of nothing but such lines reads as empty (ilsNotText);
// - a line longer than MaxLineBytes costs only that line: it is skipped while
//   reading (never held in memory) and left out like a damaged one; of a file
//   larger than MaxFileBytes the lines beyond that size are left out too.
//
// Saving goes through MmWriteBytesAtomically: the new text is written to a
// temporary file beside the target and renamed over it only when fully
// written, so a crash or a full disk during the save leaves the previous file
// whole. The file's name is the program's own: a symbolic link at that name is
// refused, never written through. A failed save is reported (UpdateFile raises,
// TryUpdateFile returns false); the data stays in memory for another try.
//
// Several processes of the program write the same files (two sessions, two
// displays). A save holds the file's cross-process lock ("<file>.lock") and,
// when the file changed on disk since this object read or wrote it, merges per
// key: the keys this object changed, added or deleted since then (compared with
// its baseline, see SetBaseline) go into the file as it is now, and every other
// key keeps what the other process wrote. Content replaced whole (SetStrings,
// Clear, Rename without reloading) replaces the file whole.
//
// Names and values that would change the file's structure when written (a line
// break or a NUL character anywhere, an empty key, a key containing "=" or
// starting with ";" or "[") raise EIniFileException: a value such as a file name
// must never be able to inject lines into the file.
//
// Not thread-safe: one object belongs to one thread at a time.

#include "platform/mtExceptions.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// A failed save, or a name or value that cannot be stored in an ini file.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// How the last read of the file went. A file that is missing reads as empty and
// is not a failure; an unreadable or binary file also reads as empty, and the
// caller can tell from this status (and LoadError) that the content was lost.
enum TIniLoadStatus : int {
    ilsOk, // read (or nothing read yet for an in-memory object)
    ilsNoFile, // no file at that path: empty, a save creates it
    ilsUnreadable, // the file exists but could not be opened or read
    ilsNotText, // the file holds binary data (NUL characters) and no ini line
    ilsDamagedLines, // read, but lines with binary data were left out (LoadError says how many)
};

class TmtIniFile {
public:
    // An in-memory ini file without a file name (SetStrings fills it).
    TmtIniFile();
    // Reads aFileName when it exists; never raises (see LoadStatus).
    explicit TmtIniFile(const QString& aFileName);

    const QString& FileName() const { return FFileName; }
    TIniLoadStatus LoadStatus() const { return FLoadStatus; }
    // A readable explanation when LoadStatus is not ilsOk or ilsNoFile.
    const QString& LoadError() const { return FLoadError; }
    // True when the content changed since it was read or last saved.
    bool Modified() const { return FModified; }

    QString ReadString(const QString& aSection, const QString& aIdent, const QString& aDefault) const;
    void WriteString(const QString& aSection, const QString& aIdent, const QString& aValue);
    // Decimal, or hexadecimal with "$" or "0x" (a sign may precede either);
    // aDefault when the value is missing or not a 32-bit integer.
    int ReadInteger(const QString& aSection, const QString& aIdent, int aDefault) const;
    void WriteInteger(const QString& aSection, const QString& aIdent, int aValue);
    qint64 ReadInt64(const QString& aSection, const QString& aIdent, qint64 aDefault) const;
    void WriteInt64(const QString& aSection, const QString& aIdent, qint64 aValue);
    bool ReadBool(const QString& aSection, const QString& aIdent, bool aDefault) const;
    void WriteBool(const QString& aSection, const QString& aIdent, bool aValue);
    // Written with "." as decimal separator and 15 significant digits ("0.1",
    // "1E20"); read with "." or ",". aDefault for a missing or malformed value.
    double ReadFloat(const QString& aSection, const QString& aIdent, double aDefault) const;
    void WriteFloat(const QString& aSection, const QString& aIdent, double aValue);
    // Date-times are TDateTime values (days since 1899-12-30, local time).
    // Written "yyyy-mm-dd hh:nn:ss" (the time left out at midnight), dates
    // "yyyy-mm-dd", times "hh:nn:ss"; read from those forms, ISO 8601 or the
    // system locale's short date and time forms; aDefault otherwise.
    double ReadDateTime(const QString& aSection, const QString& aIdent, double aDefault) const;
    void WriteDateTime(const QString& aSection, const QString& aIdent, double aValue);
    double ReadDate(const QString& aSection, const QString& aIdent, double aDefault) const;
    void WriteDate(const QString& aSection, const QString& aIdent, double aValue);
    double ReadTime(const QString& aSection, const QString& aIdent, double aDefault) const;
    void WriteTime(const QString& aSection, const QString& aIdent, double aValue);

    // True when the section holds at least one key (as in Delphi).
    bool SectionExists(const QString& aSection) const;
    // True when the section's header is in the file, even without keys.
    bool HasSection(const QString& aSection) const;
    // Adds an empty section at the end of the file unless it is there.
    void AddSection(const QString& aSection);
    bool ValueExists(const QString& aSection, const QString& aIdent) const;
    // The key names of a section in file order.
    QStringList ReadSection(const QString& aSection) const;
    // The section names in file order.
    QStringList ReadSections() const;
    // "key=value" for every key of a section, in file order.
    QStringList ReadSectionValues(const QString& aSection) const;
    // Removes the section with its keys and comment lines.
    void EraseSection(const QString& aSection);
    // Removes every line of the key in the section.
    void DeleteKey(const QString& aSection, const QString& aIdent);
    void Clear();

    // The lines as they would be written, and replacing the whole content by
    // lines (an in-memory ini file built from text).
    QStringList GetStrings() const;
    void SetStrings(const QStringList& aLines);

    // Points the object at another file; with aReload, reads it (replacing the
    // content), otherwise the current content is kept for the next save.
    void Rename(const QString& aFileName, bool aReload);

    // Writes the content to FileName atomically, merged per key with what
    // other processes wrote meanwhile (see above). Raises EIniFileException
    // with the file name and the reason when that fails (no file name, the
    // folder missing or not writable, disk full, a link at the name, the lock
    // held too long); the old file is then untouched.
    void UpdateFile();
    // The same without raising: false and the reason in aError.
    bool TryUpdateFile(QString* aError = nullptr) noexcept;
    // Makes the content as it is now what "unchanged" means to the next save's
    // merge: keys with these values are not this object's changes. Loading and
    // saving set it; a caller that fills in defaults after loading calls it so
    // that the defaults do not count as changes.
    void SetBaseline();

    // Reads aFileName under its cross-process lock, lets aEdit change it and,
    // when aEdit returns true, writes it back before the lock is released: a
    // read-modify-write that no other process's write can come between. Raises
    // EIniFileException when the lock cannot be had or the file not written.
    static bool Edit(const QString& aFileName, const std::function<bool(TmtIniFile&)>& aEdit);

    // Reading limits (bytes).
    static constexpr qsizetype MaxLineBytes = 1 << 20;
    static constexpr qsizetype MaxFileBytes = 16 << 20;

    // The integer rule of ReadInteger applied to a text (blanks at both ends
    // allowed): false when it is not a 32-bit integer.
    static bool TryStrToInt(const QString& aText, int& aValue);

    // The file's text as UpdateFile would write it (UTF-8, with the mark when
    // the file had one).
    QByteArray ToBytes() const;

private:
    struct TLine {
        QString Raw; // the line's text as it will be written
        QString Key; // trimmed key name; empty for a line that holds no key
        QString Value; // trimmed value
        bool IsKey = false;
        // The line's bytes as read when they are not UTF-8 (empty otherwise):
        // written instead of Raw for as long as the line is not changed.
        QByteArray Bytes;
    };
    struct TSection {
        QString Name;
        QString Header; // "[Name]" as read, or as made for a new section
        QByteArray HeaderBytes; // as TLine::Bytes
        std::vector<TLine> Lines;
        QHash<QString, int> KeyIndex; // case-folded key -> first line of that key
        void Reindex();
    };

    // The file's identity and age on disk; Valid is false when it was missing.
    struct TStamp {
        bool Valid = false;
        quint64 Dev = 0, Ino = 0;
        qint64 Size = 0, MTimeNs = 0, CTimeNs = 0;
        bool operator==(const TStamp&) const = default;
    };
    struct TBaseValue {
        QString Section;
        QString Key;
        QString Value;
    };
    static TStamp StampOf(const QString& aFileName);

    void LoadFromFile();
    void LoadBytes(QByteArray aBytes);
    void ClearContent();
    // Writes the file; the caller holds the file's lock.
    void WriteLocked();
    // Puts this object's changes since its baseline into aDisk.
    void MergeInto(TmtIniFile& aDisk) const;
    void LoadLegacyLines(const QByteArray& aBytes);
    void LoadText(QString aText);
    void NoteDamagedLines(qsizetype aDamaged, qsizetype aTotal);
    // aBytes, when given, holds per line what TLine::Bytes keeps.
    void Parse(const QStringList& aLines, const QList<QByteArray>* aBytes = nullptr);
    const TSection* FindSection(const QString& aSection) const;
    TSection& EnsureSection(const QString& aSection);
    const TLine* FindLine(const QString& aSection, const QString& aIdent) const;
    void ReindexSections();

    QString FFileName;
    QStringList FPreamble; // lines before the first section
    QList<QByteArray> FPreambleBytes; // as TLine::Bytes, one per preamble line
    std::vector<TSection> FSections;
    QHash<QString, int> FSectionIndex; // case-folded name -> index in FSections
    QString FLineBreak = QStringLiteral("\n");
    bool FWriteBom = false;
    bool FModified = false;
    TIniLoadStatus FLoadStatus = ilsOk;
    QString FLoadError;
    // The merge's baseline: folded "section\0key" -> the value, and the
    // folded names of the sections.
    QHash<QString, TBaseValue> FBaseline;
    QHash<QString, QString> FBaselineSections;
    // The file as this object last read or wrote it.
    TStamp FStamp;
    // The content replaces the file whole at the next save.
    bool FReplaceWhole = false;
};
