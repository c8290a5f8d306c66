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

    // Replaces the active translation (texts not named keep their English value).
    void SetTranslation(const QHash<QString, QString>& aTexts);
    // Reads a language file ("key=value" lines, see ParseLngText); false when unreadable.
    bool LoadTranslationFile(const QString& aFileName);
    void ClearTranslation();

    // "key=value" lines; ";" or "#" start a comment line; "[...]" section lines
    // are ignored; in values \n, \r, \t and \\ stand for LF, CR, TAB and a backslash.
    static QHash<QString, QString> ParseLngText(const QString& aText);

private:
    TKzLanguageManager();
    mutable QReadWriteLock FLock;
    QHash<QString, QString> FBuiltin;
    QHash<QString, QString> FTranslation;
};
