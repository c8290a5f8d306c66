// File names and paths: relative and absolute paths, valid and unique names,
// temporary names, image extensions, dialog filters.

#include "kz/KzFileUtils.h"

#include "kz/KzLangUtilsU.h"
#include "kz/KzUtils.h"

#include <QDateTime>
#include <QDir>

namespace {

bool IsDelimiter(QChar c) { return c == u'/' || c == u'\\'; }

// The names between delimiters ("/" or "\"), empty ones left out.
QStringList SplitNames(QStringView aText)
{
    QStringList r;
    qsizetype start = 0;
    // Runs one step past the end so that the last name is closed like the others: "a//b" gives "a"
    // and "b".
    for (qsizetype i = 0; i <= aText.size(); ++i)
        if (i == aText.size() || IsDelimiter(aText[i])) {
            if (i > start)
                r.append(aText.mid(start, i - start).toString());
            start = i + 1;
        }
    return r;
}

// Delphi's Trim: characters of code 32 or below at both ends.
QString TrimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// A path split into its root and its names.
struct TPathParts {
    // The kind fixes how names are compared, whether ".." stops at a root, and which delimiter
    // Join writes.
    enum TKind { pkRelative, pkLinux, pkDrive, pkUnc };
    TKind Kind = pkRelative;
    QString Root; // "/", "C:" or "\\server\share"
    QStringList Names;

    Qt::CaseSensitivity Case() const { return Kind == pkLinux ? Qt::CaseSensitive : Qt::CaseInsensitive; }
    bool IsAbsolute() const { return Kind != pkRelative; }
    bool SameRoot(const TPathParts& o) const { return Kind == o.Kind && Root.compare(o.Root, Case()) == 0; }

    // Appends one name: "." is skipped, ".." goes up (never above the root;
    // kept at the start of a relative path).
    void Add(const QString& aName)
    {
        if (aName.isEmpty() || aName == u".")
            return;
        if (aName == u"..") {
            // In a relative path "a/../../b", the first ".." removes "a", the second finds nothing
            // to remove and is kept, giving "../b". Under "/" the second one is dropped and the
            // result is "/b". A ".." already kept is not removed by the next, so they add up.
            if (!Names.isEmpty() && Names.last() != u"..")
                Names.removeLast();
            else if (!IsAbsolute())
                Names.append(aName);
            return;
        }
        Names.append(aName);
    }
    void AddAll(QStringView aText)
    {
        for (const QString& n : SplitNames(aText))
            Add(n);
    }

    // Absolute paths use their root's delimiter; relative ones the OS's "/".
    QString Join() const
    {
        switch (Kind) {
        case pkLinux:
            return u'/' + Names.join(u'/');
        // A drive without names still gets its delimiter ("C:\"), while a bare UNC root is written
        // without one.
        case pkDrive:
            return Root + u'\\' + Names.join(u'\\');
        case pkUnc:
            return Names.isEmpty() ? Root : Root + u'\\' + Names.join(u'\\');
        default:
            return Names.join(u'/');
        }
    }
};

// Sorts a path by its first characters and normalizes its names through Add. Both delimiters are
// accepted for each kind, so "C:/a/./b" and "C:\a\b" give the same parts.
TPathParts ParsePath(const QString& aPath)
{
    TPathParts p;
    qsizetype rest = 0;
    // Tested before the single leading delimiter, which would otherwise claim these paths too.
    if (aPath.size() > 2 && IsDelimiter(aPath[0]) && IsDelimiter(aPath[1])) {
        // \\server\share\...
        const QStringList names = SplitNames(QStringView(aPath).mid(2));
        p.Kind = TPathParts::pkUnc;
        p.Root = QStringLiteral("\\\\") + names.mid(0, 2).join(u'\\');
        // Server and share sit in Root, not in Names, so ".." cannot remove them:
        // "\\srv\share\..\x" stays under "\\srv\share".
        for (qsizetype i = 2; i < names.size(); ++i)
            p.Add(names[i]);
        return p;
    } else if (aPath.size() >= 2 && aPath[1] == u':' && aPath[0].unicode() < 128 && aPath[0].isLetter()) {
        p.Kind = TPathParts::pkDrive;
        p.Root = aPath.left(2);
        rest = 2;
    } else if (!aPath.isEmpty() && IsDelimiter(aPath[0])) {
        p.Kind = TPathParts::pkLinux;
        p.Root = QStringLiteral("/");
        rest = 1;
    }
    if (rest < aPath.size())
        p.AddAll(QStringView(aPath).mid(rest));
    return p;
}

qsizetype LastDelimiter(const QString& s)
{
    // The colon of a drive counts as a delimiter, so the name part of "C:a.txt" is "a.txt".
    // Callers rely on -1 for "none": adding 1 gives the start of the name in both cases.
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (IsDelimiter(s[i]) || (i == 1 && s[i] == u':'))
            return i;
    return -1;
}

// Delphi's ExtractFileExt: from the last "." of the name part, with the dot.
QString ExtractFileExt(const QString& aFile)
{
    const qsizetype dot = aFile.lastIndexOf(u'.');
    // In "dir.d/file" the dot at 3 lies before the delimiter at 5, so there is no extension.
    // Without dot and delimiter both are -1 and the result is empty as well.
    return dot > LastDelimiter(aFile) ? aFile.mid(dot) : QString();
}

QString AsciiLower(QString s)
{
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}

// Cuts s so that its UTF-8 form has at most aMaxBytes bytes, never inside a
// character (a lone surrogate counts as the 3-byte replacement character).
QString CutAtUtf8Bytes(const QString& s, int aMaxBytes)
{
    int bytes = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int n = 1, units = 1;
        if (c >= 0x800)
            n = 3;
        else if (c >= 0x80)
            n = 2;
        // A surrogate pair is one character of 4 bytes in two UTF-16 units; it is measured and
        // skipped as a whole so that a cut cannot split it.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            n = 4;
            units = 2;
        }
        // For "aé€" the sizes are 1, 2 and 3 bytes; a limit of 5 stops at the third and returns
        // "aé".
        if (bytes + n > aMaxBytes)
            return s.left(i);
        bytes += n;
        i += units - 1;
    }
    return s;
}

} // namespace

// Drops the names both paths share, then writes one ".." for each base name left over and appends
// the rest of the path. From "C:\a\b" to "C:\a\c\f.txt" one name is shared, giving "..\c\f.txt".
// Relative input or differing roots return aPath unchanged. The result is joined with "\" for
// Linux paths too.
QString GetRelativePath(const QString& aPath, const QString& aBaseFolder, bool, bool aBaseIsFolder)
{
    TPathParts base = ParsePath(aBaseFolder);
    const TPathParts path = ParsePath(aPath);
    if (!base.IsAbsolute() || !path.IsAbsolute() || !base.SameRoot(path))
        return aPath;
    // A base that names a file is replaced by its folder, since the result is relative to that
    // folder.
    if (!aBaseIsFolder && !base.Names.isEmpty())
        base.Names.removeLast();
    const Qt::CaseSensitivity cs = base.Case();
    qsizetype common = 0;
    while (common < base.Names.size() && common < path.Names.size()
        && base.Names[common].compare(path.Names[common], cs) == 0)
        ++common;
    QStringList out;
    // The path lies in or below the base, so the result starts with ".": ".\x.txt", or just "."
    // when both are equal.
    if (common == base.Names.size())
        out.append(QStringLiteral("."));
    for (qsizetype i = common; i < base.Names.size(); ++i)
        out.append(QStringLiteral(".."));
    out.append(path.Names.mid(common));
    return out.join(u'\\');
}

QString GetAbsolutePath(const QString& aRelPath, const QString& aBaseFolder)
{
    TPathParts rel = ParsePath(aRelPath);
    // An absolute path ignores the base but is still normalized: "C:/a/../b" becomes "C:\b".
    if (rel.IsAbsolute())
        return rel.Join();
    TPathParts p = ParsePath(aBaseFolder);
    // The names continue the base's own list, so a leading ".." climbs out of it: "../x" on
    // "/home/u" gives "/home/x". A relative base leaves the result relative.
    p.AddAll(aRelPath);
    return p.Join();
}

QString RemoveFileExt(const QString& aFile)
{
    return aFile.left(aFile.size() - ExtractFileExt(aFile).size());
}

QString ExtractFileNameOnlyNoExt(const QString& aFile)
{
    return RemoveFileExt(aFile.mid(LastDelimiter(aFile) + 1));
}

QString GetSiblingFilePath(const QString& aFile, const QString& aOtherName)
{
    return aFile.left(LastDelimiter(aFile) + 1) + aOtherName;
}

bool ContainsDriveSpec(const QString& aPath) { return aPath.contains(QStringLiteral(":\\")); }

bool IsRelativeFilePath(const QString& aPath) { return !ParsePath(aPath).IsAbsolute(); }

bool IsValidFileNameChar(QChar c)
{
    if (c.unicode() < 32)
        return false;
    return !QStringView(u"\\/*?<>:|\"").contains(c);
}

// Replaces or drops forbidden characters, then limits the length. With "_" as replacement, "a:*b"
// becomes "a_b", or "a__b" when repeats are allowed. The result can be empty, which callers must
// expect.
QString MakeValidFileName(
    const QString& aFileName, const QString& aReplacement, bool aTrimResult, bool aAllowRepeatedReplacement)
{
    const QString src = TrimBlanks(aFileName);
    QString r;
    for (QChar c : src) {
        if (IsValidFileNameChar(c))
            r += c;
        else if (!aReplacement.isEmpty() && (aAllowRepeatedReplacement || !r.endsWith(aReplacement)))
            r += aReplacement;
        // Each UTF-16 unit takes at least one byte in UTF-8, so text this long already exceeds the
        // 255 bytes kept below.
        if (r.size() > 260)
            break;
    }
    r = CutAtUtf8Bytes(r, 255);
    // Trimmed again after the cut, which can leave a blank at the new end.
    if (aTrimResult)
        r = TrimBlanks(r);
    // "." and ".." name folders, never a file of ours.
    if (r == u"." || r == u"..")
        r.clear();
    return r;
}

// Returns true when the name had to be changed. A number is put before the extension, starting at
// 2 with at least two digits: "a.txt" becomes "a02.txt", then "a03.txt", and after 99 "a100.txt".
// No file is created here.
bool MakeUniqueFileName(QString& aFileName)
{
    if (!PathExists(aFileName))
        return false;
    const QString ext = ExtractFileExt(aFileName);
    const QString base = aFileName.left(aFileName.size() - ext.size());
    for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + ext;
        if (!PathExists(candidate)) {
            aFileName = candidate;
            return true;
        }
    }
}

void MakeUniqueFileNameInPlace(QString& aFileName) { MakeUniqueFileName(aFileName); }

QString GetUniqueFileName(const QString& aFileName)
{
    QString r = aFileName;
    MakeUniqueFileName(r);
    return r;
}

QString GenerateTempName(bool aWithGuid)
{
    // The time stamp stops at the minute, so calls within one minute differ only by the GUID or by
    // the number added for an existing file.
    QString r
        = QStringLiteral("TEMP_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"));
    if (aWithGuid)
        r += u'_' + NewGuidString(true);
    MakeUniqueFileName(r);
    return r;
}

QString GetTempFolder(bool aWithDelimiter)
{
    QString r = QDir::tempPath();
    if (aWithDelimiter && !r.endsWith(u'/'))
        r += u'/';
    return r;
}

QString BuildFileDialogFilter(const QString& aDescription, const QString& aExt, bool aAddAllFiles)
{
    QString ext = TrimBlanks(aExt);
    // Without an extension there is no filter at all, even when aAddAllFiles is set.
    if (ext.isEmpty())
        return {};
    if (!ext.startsWith(u'.'))
        ext.prepend(u'.');
    // Description and pattern alternate, separated by "|": "Pictures" with "png" gives
    // "Pictures|*.png".
    QString r = aDescription + QStringLiteral("|*") + ext;
    if (aAddAllFiles)
        r += u'|' + KzLangStr(QStringLiteral("lngAllFiles"), QStringLiteral("All Files"))
            + QStringLiteral(" (*.*)|*.*");
    return r;
}

bool IsSupportedImageExt(const QString& aExt)
{
    static const QStringList kExts
        = QStringLiteral(".png;.jpg;.jpeg;.svg;.gif;.webp;.bgp;.bmp;.ico").split(u';');
    // The extension must come with its dot; ASCII case does not matter, so ".PNG" matches.
    return kExts.contains(AsciiLower(aExt));
}

bool IsImageFile(const QString& aName)
{
    return IsSupportedImageExt(aName.startsWith(u'.') ? aName : ExtractFileExt(aName));
}

bool FindFirstImageFile(const QStringList& aList, QString& aFileName)
{
    // The list's order decides, and the entry is returned as it stands. Without a match aFileName
    // is emptied, so its previous value does not survive.
    for (const QString& s : aList)
        if (IsImageFile(s)) {
            aFileName = s;
            return true;
        }
    aFileName.clear();
    return false;
}
