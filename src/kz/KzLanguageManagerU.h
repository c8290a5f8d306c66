#pragma once

// The language manager: holds the texts of the active language by key.
// Built-in English texts come from the *.lng files compiled into the program;
// a translation file replaces those it names. Lookups may come from any thread.

#include <QHash>
#include <QReadWriteLock>
#include <QString>

class TKzLanguageManager {
public:
    static TKzLanguageManager& Instance();

    // True and the text when the key is known (an existing but empty text stays empty).
    bool TryGetConstantValue(const QString& aKey, QString& aValue) const;
    // The text of a known key; raises Exception for an unknown one.
    QString GetConstantValue(const QString& aKey) const;

    // What a language file may hold. A translation of every text is some
    // 100 KB; a file far larger, or a text longer than any caption, message or
    // hint, is damage, and reading it would cost the interface seconds and
    // hundreds of megabytes (every menu measures its captions).
    static constexpr qint64 MaxFileBytes = 2 << 20;
    static constexpr qsizetype MaxTextChars = 4096;

    // Replaces the active translation (texts not named keep their English value).
    void SetTranslation(const QHash<QString, QString>& aTexts);
    // Reads a language file ("key=value" lines, see ParseLngText) and makes it
    // the translation. False, the translation unchanged and aProblem saying
    // why, when the file cannot be read, is larger than MaxFileBytes, is not
    // UTF-8 text or holds no text at all. A text longer than MaxTextChars is
    // left out (its English shows) and aProblem counts them, with true.
    bool LoadTranslationFile(const QString& aFileName, QString* aProblem = nullptr);
    void ClearTranslation();

    // "key=value" lines; ";" or "#" start a comment line; "[...]" section lines
    // are ignored; in values \n, \r, \t and \\ stand for LF, CR, TAB and a backslash.
    // A value longer than aMaxTextChars (when given) is left out and counted
    // in aLongTexts.
    static QHash<QString, QString> ParseLngText(
        const QString& aText, qsizetype aMaxTextChars = -1, int* aLongTexts = nullptr);
    // The file's bytes as text, or the empty text and aProblem when it is not
    // a language file that may be read whole (missing, unreadable, larger than
    // MaxFileBytes, not UTF-8 text); at most aMaxBytes are read (for a file's
    // heading), cut at the last whole line.
    static QString ReadLngFile(const QString& aFileName, QString& aProblem, qint64 aMaxBytes = MaxFileBytes);

private:
    TKzLanguageManager();
    mutable QReadWriteLock FLock;
    QHash<QString, QString> FBuiltin;
    QHash<QString, QString> FTranslation;
};
