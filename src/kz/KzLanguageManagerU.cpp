#include "kz/KzLanguageManagerU.h"

#include "platform/mtExceptions.h"

#include <QFile>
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

QHash<QString, QString> TKzLanguageManager::ParseLngText(const QString& aText)
{
    QHash<QString, QString> out;
    const QStringList lines = aText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))
            || t.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString raw = line.mid(eq + 1);
        QString value;
        value.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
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
        out.insert(key, value);
    }
    return out;
}

bool TKzLanguageManager::TryGetConstantValue(const QString& aKey, QString& aValue) const
{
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

bool TKzLanguageManager::LoadTranslationFile(const QString& aFileName)
{
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    SetTranslation(ParseLngText(QString::fromUtf8(f.readAll())));
    return true;
}

void TKzLanguageManager::ClearTranslation()
{
    QWriteLocker lock(&FLock);
    FTranslation.clear();
}
