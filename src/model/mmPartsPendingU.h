/*
 * Classifies link text by its shape and turns stored paths into absolute ones. IsUrl and IsEmail
 * both screen their input with BadUrlText and share MailShape for addresses. The tests look at the
 * text alone and do not ask whether a target exists.
 */
#pragma once
// TEMPORARY: stand-ins for routines that other branches are building (string,
// file and text tests of the utility library); removed when those branches are
// merged.
#include "common/MyUtilsTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace pending_parts {

inline bool BadUrlText(const QString& s)
{
    // The range check below leaves printable ASCII without the space, so one blank or accented
    // letter rejects the text.
    if (s.size() < 5 || s.endsWith(QLatin1Char('.')) || s.contains(QLatin1String("..")))
        return true;
    for (QChar c : s)
        if (c.unicode() < 33 || c.unicode() > 126)
            return true;
    return false;
}

inline bool MailShape(const QString& s)
{
    const qsizetype at = s.indexOf(QLatin1Char('@')) + 1; // 1-based, 0 = none
    const qsizetype dot = s.indexOf(QLatin1Char('.')) + 1;
    return s.size() >= 13 && at > 1 && dot > 4 && dot > at + 1;
}

inline bool IsUrl(const QString& aStr)
{
    if (BadUrlText(aStr))
        return false;
    const QString l = aStr.toLower();
    if (l.startsWith(QLatin1String("www.")))
        return true;
    if (l.startsWith(QLatin1String("news:")) && l.size() > 6)
        return true;
    if (l.startsWith(QLatin1String("mailto:")) && MailShape(aStr))
        return true;
    // These schemes may stand anywhere in the text, unlike the prefixes above.
    if (l.contains(QLatin1String("http://")) || l.contains(QLatin1String("https://"))
        || l.contains(QLatin1String("ftp://")))
        return true;
    return l.contains(QLatin1String("ftps://")) && l.size() > 10 && l.indexOf(QLatin1Char('.')) + 1 > 7;
}

inline bool IsEmail(const QString& aStr)
{
    if (BadUrlText(aStr))
        return false;
    if (aStr.toLower().startsWith(QLatin1String("mailto:")))
        return true;
    return MailShape(aStr);
}

inline bool IsOutlookLink(const QString& aStr) { return aStr.left(8).toLower() == QLatin1String("outlook:"); }

// Windows paths as stored in maps use backslashes; Linux ones slashes.
inline QString ToNativeSeparators(QString aPath)
{
    return aPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

inline bool IsRelativeFilePath(const QString& aPath)
{
    if (aPath.isEmpty() || aPath.startsWith(QLatin1Char('/')) || aPath.startsWith(QLatin1Char('\\')))
        return false;
    // A colon in second place marks a drive, so "C:x" is not relative either.
    return !(aPath.size() > 1 && aPath[1] == QLatin1Char(':'));
}

inline QString GetAbsolutePath(const QString& aRelPath, const QString& aBaseFolder)
{
    // The relative path is appended before cleaning, which folds the dots: "..\img\a.png" on
    // "/home/maps" gives "/home/img/a.png". An absolute aRelPath would be appended too, so test it
    // with IsRelativeFilePath first.
    return QDir::cleanPath(QDir(ToNativeSeparators(aBaseFolder)).absolutePath() + QLatin1Char('/')
        + ToNativeSeparators(aRelPath));
}

}
