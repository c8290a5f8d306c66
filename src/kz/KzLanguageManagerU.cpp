/*
 * Answers text lookups from two tables: a replaceable translation first, then the built-in texts,
 * which are parsed once in the constructor and not changed afterwards. A translation file passes
 * through ReadLngFile, which checks size and encoding, then ParseLngText, which builds the table,
 * and finally SetTranslation, which puts it in place. FLock is taken for lookups and for replacing
 * or clearing the translation, but not while a file is read or parsed, so a slow load does not
 * hold up lookups in other threads.
 */
#include "kz/KzLanguageManagerU.h"

#include "platform/mtExceptions.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstddef>

extern const unsigned char kKzBuiltinLangData[];
extern const std::size_t kKzBuiltinLangSize;

TKzLanguageManager& TKzLanguageManager::Instance()
{
    static TKzLanguageManager inst;
    return inst;
}

TKzLanguageManager::TKzLanguageManager()
{
    FBuiltin = ParseLngText(
        QString::fromUtf8(reinterpret_cast<const char*>(kKzBuiltinLangData), qsizetype(kKzBuiltinLangSize)));
}

QHash<QString, QString> TKzLanguageManager::ParseLngText(
    const QString& aText, qsizetype aMaxTextChars, int* aLongTexts)
{
    QHash<QString, QString> out;
    const QStringList lines = aText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A byte order mark is not white space to trimmed(), so it would otherwise become part of
        // the key.
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))
            || t.startsWith(QLatin1Char('[')))
            continue;
        // The first "=" splits the line, so a value may contain more of them: "a=b=c" gives key
        // "a" and value "b=c". A line without "=" or beginning with it is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // Unlike the key, the value keeps its leading and trailing spaces.
        const QString raw = line.mid(eq + 1);
        // The limit applies to the raw text, before escapes are resolved, so \n counts as two
        // characters.
        if (aMaxTextChars >= 0 && raw.size() > aMaxTextChars) {
            if (aLongTexts)
                ++*aLongTexts;
            continue;
        }
        QString value;
        value.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
            // Both characters of an escape are consumed together, so \\n becomes a backslash
            // followed by the letter n, not a line feed. An unknown escape such as \q, or a
            // backslash at the end of the value, is kept as written.
            if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
                const QChar n = raw.at(i + 1);
                if (n == QLatin1Char('n')) {
                    value += QLatin1Char('\n');
                    ++i;
                    continue;
                }
                if (n == QLatin1Char('r')) {
                    value += QLatin1Char('\r');
                    ++i;
                    continue;
                }
                if (n == QLatin1Char('t')) {
                    value += QLatin1Char('\t');
                    ++i;
                    continue;
                }
                if (n == QLatin1Char('\\')) {
                    value += QLatin1Char('\\');
                    ++i;
                    continue;
                }
            }
            value += c;
        }
        // A repeated key keeps its last accepted value.
        out.insert(key, value);
    }
    return out;
}

bool TKzLanguageManager::TryGetConstantValue(const QString& aKey, QString& aValue) const
{
    // The text is copied out while the read lock is held, because another thread may replace the
    // table as soon as it is released.
    QReadLocker lock(&FLock);
    auto it = FTranslation.constFind(aKey);
    if (it != FTranslation.constEnd()) {
        aValue = it.value();
        return true;
    }
    it = FBuiltin.constFind(aKey);
    if (it != FBuiltin.constEnd()) {
        aValue = it.value();
        return true;
    }
    return false;
}

QString TKzLanguageManager::GetConstantValue(const QString& aKey) const
{
    QString v;
    if (!TryGetConstantValue(aKey, v))
        throw Exception(QStringLiteral("Invalid constant name: \"%1\"").arg(aKey));
    return v;
}

void TKzLanguageManager::SetTranslation(const QHash<QString, QString>& aTexts)
{
    QWriteLocker lock(&FLock);
    FTranslation = aTexts;
}

QString TKzLanguageManager::ReadLngFile(const QString& aFileName, QString& aProblem, qint64 aMaxBytes)
{
    aProblem.clear();
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly)) {
        aProblem = f.errorString();
        return QString();
    }
    // A device or pipe named *.lng is no file to read.
    if (f.isSequential()) {
        aProblem = QStringLiteral("it is not a file");
        return QString();
    }
    if (f.size() > MaxFileBytes) {
        aProblem = QStringLiteral("it is larger than %1 MiB").arg(MaxFileBytes >> 20);
        return QString();
    }
    QByteArray bytes = f.read(std::min(aMaxBytes, MaxFileBytes));
    // A partial read can end inside a line or a multi-byte character, so everything after the last
    // line feed is dropped: "a=1", a line feed and "b=" leave only the first line. If no line feed
    // was read, the result is empty with no problem reported.
    if (bytes.size() < f.size()) {
        const qsizetype end = bytes.lastIndexOf('\n');
        bytes.truncate(end < 0 ? 0 : end + 1);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    // A zero character is valid UTF-8 but does not belong in a text file, so it is refused too.
    if (utf8.hasError() || text.contains(QChar(0))) {
        aProblem = QStringLiteral("it is not UTF-8 text");
        return QString();
    }
    return text;
}

bool TKzLanguageManager::LoadTranslationFile(const QString& aFileName, QString* aProblem)
{
    QString problem;
    const QString text = ReadLngFile(aFileName, problem);
    int longTexts = 0;
    const QHash<QString, QString> texts
        = problem.isEmpty() ? ParseLngText(text, MaxTextChars, &longTexts) : QHash<QString, QString>();
    if (problem.isEmpty() && texts.isEmpty())
        problem = longTexts > 0
            ? QStringLiteral("every text in it is longer than %1 characters").arg(MaxTextChars)
            : QStringLiteral("it holds no texts");
    // Written on success as well, so a caller's old message is cleared; the count of left-out
    // texts may replace it below.
    if (aProblem)
        *aProblem = problem;
    if (!problem.isEmpty())
        return false;
    SetTranslation(texts);
    if (longTexts > 0 && aProblem)
        *aProblem = QStringLiteral("%1 text(s) longer than %2 characters were left out")
                        .arg(longTexts)
                        .arg(MaxTextChars);
    return true;
}

void TKzLanguageManager::ClearTranslation()
{
    QWriteLocker lock(&FLock);
    FTranslation.clear();
}
