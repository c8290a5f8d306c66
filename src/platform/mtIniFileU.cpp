/*
 * Reads an ini file into sections of raw lines, serves and changes values by case-insensitive
 * names, and writes the lines back so that untouched ones keep their text. LoadFromFile() goes
 * through ReadCapped(), LoadBytes() and one of two line splitters to Parse(), then records the
 * values as a baseline. The typed readers and writers are thin layers over ReadString() and
 * WriteString(). Saving takes a lock file and, when the file's stamp differs from the one seen at
 * load, merges the changes made since the baseline into the newer file. The section and key
 * indexes hold positions, so they must follow changes of the lists.
 */
#include "platform/mtIniFileU.h"

#include "platform/mtAtomicFileU.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace {

// Delphi's Trim: characters of code 32 or below at both ends.
QString DelphiTrim(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b).toString();
}

// The section and key indexes are built and searched with this folding, so names match without
// regard to case; an unfolded name would miss its entry.
QString Fold(const QString& s) { return s.toCaseFolded(); }

bool IsBlank(const QString& raw) { return DelphiTrim(raw).isEmpty(); }

// Delphi's Val for integers: optional sign, then decimal digits or hexadecimal
// digits after "$" or "0x". Hexadecimal fills the type's bits (so "$FFFFFFFF"
// is -1 for 32 bits); decimal must fit the range.
bool ParseDelphiInt(QStringView s, int aBits, qint64& aOut)
{
    // aOut is set only on success. Blanks are not skipped, so the text must come trimmed, as the
    // stored values are.
    qsizetype i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        neg = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size())
        return false;
    const quint64 limit = aBits == 32 ? quint64(std::numeric_limits<qint32>::max())
                                      : quint64(std::numeric_limits<qint64>::max());
    quint64 v = 0;
    // Four bits per digit: 8 significant hexadecimal digits for 32 bits, 16 for 64.
    const qsizetype maxHexDigits = aBits / 4;
    qsizetype digits = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        if (hex) {
            if (v == 0 && d == 0)
                continue; // leading zeros do not count against the width
            if (++digits > maxHexDigits)
                return false;
            v = (v << 4) | quint64(d);
        } else {
            // Refuses a digit before v could pass limit + 1, the size of the lowest negative
            // value. With 32 bits, v = 214748364 takes the digit 8, as (2147483648 - 8) / 10 =
            // 214748364, but not 9, which gives 214748363.
            if (v > (limit + 1 - quint64(d)) / 10)
                return false;
            v = v * 10 + quint64(d);
        }
    }
    qint64 r;
    if (hex && aBits == 32) {
        // Unsigned arithmetic wraps, so the bits are kept whatever the sign: "$FFFFFFFF" becomes
        // -1, and "-$1" becomes -1 as well.
        const quint32 u = neg ? 0u - quint32(v) : quint32(v);
        r = qint32(u);
    } else if (hex) {
        r = qint64(neg ? quint64(0) - v : v);
    } else {
        // With 32 bits the digit loop lets 2147483648 through for both signs; here it passes only
        // with a minus, as -2147483648.
        if (v > limit + (neg ? 1 : 0))
            return false;
        r = neg ? qint64(0 - v) : qint64(v);
    }
    aOut = r;
    return true;
}

// FloatToStr: 15 significant digits, fixed notation unless the exponent is
// below -4 or at least 15, then "1.5E-6" style.
QString FloatToIniText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString s = QString::number(v, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e < 0)
        return s;
    // Qt writes 0.0000015 as "1.5e-06": a plus sign and the leading zeros of the exponent go,
    // which leaves "1.5E-6".
    QString mant = s.left(e);
    QString exp = s.mid(e + 1);
    const bool neg = exp.startsWith(u'-');
    if (exp.startsWith(u'+') || neg)
        exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(u'0'))
        exp.remove(0, 1);
    return mant + u'E' + (neg ? QStringLiteral("-") : QString()) + exp;
}

bool IniTextToFloat(const QString& s, double& aOut)
{
    if (s.isEmpty())
        return false;
    const QLocale c = QLocale::c();
    bool ok = false;
    double v = c.toDouble(s, &ok);
    // A text the C locale refuses gets a second try with commas as points, so "1,5" reads as 1.5;
    // one that also holds a point does not.
    if (!ok && s.contains(u',') && !s.contains(u'.')) {
        QString t = s;
        v = c.toDouble(t.replace(u',', u'.'), &ok);
    }
    if (ok)
        aOut = v;
    return ok;
}

// Day 0 of the double date values: whole days count from here and the fraction is the time of day,
// so 1.25 is 1899-12-31 06:00.
const QDate kDelphiEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

QDateTime TDateTimeToQDateTime(double dt)
{
    // Truncation, not floor: for a negative value the fraction still counts forward from midnight
    // of its day, so -1.25 is 1899-12-29 06:00.
    const double days = std::trunc(dt);
    qint64 ms = qint64(std::llround(std::fabs(dt - days) * double(kMsPerDay)));
    // Rounding can reach a full day, for which QTime has no value; the last millisecond of the
    // same day is taken instead.
    if (ms >= kMsPerDay)
        ms = kMsPerDay - 1;
    return QDateTime(kDelphiEpoch.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double QDateTimeToTDateTime(const QDate& d, const QTime& t)
{
    const double days = double(kDelphiEpoch.daysTo(d));
    const double frac = t.isValid() ? double(t.msecsSinceStartOfDay()) / double(kMsPerDay) : 0.0;
    // The inverse of the split above: before the epoch the time is subtracted, so day -1 at 06:00
    // gives -1.25, not -0.75.
    return days >= 0 ? days + frac : days - frac;
}

const QString kDateFmt = QStringLiteral("yyyy-MM-dd");
const QString kTimeFmt = QStringLiteral("HH:mm:ss");

bool ParseIniDateTime(const QString& s, QDate& aDate, QTime& aTime)
{
    if (s.isEmpty())
        return false;
    // Fixed formats come first, so that texts this class wrote read alike whatever the system
    // locale; the locale's own formats are the last resort. The outputs are set only when a format
    // matches.
    for (const QString& f : { QString(kDateFmt + u' ' + kTimeFmt), QString(kDateFmt + u'T' + kTimeFmt),
             QString(kDateFmt + u' ' + kTimeFmt + QStringLiteral(".zzz")),
             QString(kDateFmt + QStringLiteral(" HH:mm")) }) {
        const QDateTime v = QDateTime::fromString(s, f);
        if (v.isValid()) {
            aDate = v.date();
            aTime = v.time();
            return true;
        }
    }
    const QDate d = QDate::fromString(s, kDateFmt);
    if (d.isValid()) {
        aDate = d;
        aTime = QTime(0, 0);
        return true;
    }
    const QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
    if (iso.isValid()) {
        aDate = iso.date();
        aTime = iso.time();
        return true;
    }
    const QLocale loc = QLocale::system();
    const QString ld = loc.dateFormat(QLocale::ShortFormat);
    for (const QString& tf : { loc.timeFormat(QLocale::ShortFormat), QStringLiteral("H:mm:ss") }) {
        const QDateTime v = loc.toDateTime(s, ld + u' ' + tf);
        if (v.isValid()) {
            aDate = v.date();
            aTime = v.time();
            return true;
        }
    }
    const QDate ldv = loc.toDate(s, ld);
    if (ldv.isValid()) {
        aDate = ldv;
        aTime = QTime(0, 0);
        return true;
    }
    return false;
}

bool ParseIniTime(const QString& s, QTime& aTime)
{
    for (const QString& f : { kTimeFmt, QStringLiteral("H:mm:ss"), QStringLiteral("HH:mm"),
             QStringLiteral("H:mm"), QStringLiteral("HH:mm:ss.zzz") }) {
        const QTime t = QTime::fromString(s, f);
        if (t.isValid()) {
            aTime = t;
            return true;
        }
    }
    return false;
}

bool HasLineBreakOrNul(const QString& s)
{
    // Either would break the one-line form of an entry: a break splits it in two at the next load,
    // and a line with a NUL is left out as damaged.
    for (QChar c : s)
        if (c == u'\n' || c == u'\r' || c.unicode() == 0)
            return true;
    return false;
}

void CheckSectionName(const QString& aSection)
{
    if (HasLineBreakOrNul(aSection))
        throw EIniFileException(QStringLiteral("Invalid ini section name \"%1\"").arg(aSection));
}

void CheckIdent(const QString& aIdent)
{
    // Each refused form could be read back as something else: "a=b" as key "a", a leading ";" as a
    // comment, a leading "[" as a section header.
    const QString t = DelphiTrim(aIdent);
    if (t.isEmpty() || HasLineBreakOrNul(aIdent) || aIdent.contains(u'=') || t.startsWith(u';')
        || t.startsWith(u'['))
        throw EIniFileException(QStringLiteral("Invalid ini key name \"%1\"").arg(aIdent));
}

void CheckValue(const QString& aIdent, const QString& aValue)
{
    if (HasLineBreakOrNul(aValue))
        throw EIniFileException(
            QStringLiteral("The value of the ini key \"%1\" contains a line break").arg(aIdent));
}

} // namespace

void TmtIniFile::TSection::Reindex()
{
    // Needed after a removal or bulk change of Lines, as KeyIndex holds positions in it.
    KeyIndex.clear();
    // The first of duplicate keys wins: insert from the end so earlier lines overwrite.
    for (int i = int(Lines.size()) - 1; i >= 0; --i)
        if (Lines[i].IsKey)
            KeyIndex.insert(Fold(Lines[i].Key), i);
}

TmtIniFile::TmtIniFile() = default;

TmtIniFile::TmtIniFile(const QString& aFileName)
    : FFileName(aFileName)
{
    // A file that cannot be read does not throw; the object is then empty, and FLoadStatus and
    // FLoadError tell why.
    LoadFromFile();
}

namespace {

// The file's bytes without the lines longer than aMaxLine (each skipped as it
// is read, never held) and without what lies beyond aMaxFile bytes of kept
// lines. aDropped counts the lines left out, aCut tells that the end was.
bool ReadCapped(
    QFile& aFile, qsizetype aMaxLine, qsizetype aMaxFile, QByteArray& aOut, qsizetype& aDropped, bool& aCut)
{
    aOut.clear();
    aDropped = 0;
    aCut = false;
    QByteArray line;
    bool skipping = false; // inside a line that is too long
    bool swallowLf = false; // a skipped line ended with CR: its LF goes too
    QByteArray buf(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = aFile.read(buf.data(), buf.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const char* p = buf.constData();
        const char* end = p + n;
        while (p < end) {
            // The LF may be the first byte of the next block, hence a flag instead of a look
            // ahead.
            if (swallowLf) {
                swallowLf = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            const char* brk = std::find_if(p, end, [](char c) { return c == '\n' || c == '\r'; });
            if (!skipping) {
                line.append(p, brk - p);
                // Tested per block, so an unfinished line never holds more than aMaxLine bytes
                // plus one block. A line of exactly aMaxLine bytes, its break not counted, is
                // kept.
                if (line.size() > aMaxLine) {
                    skipping = true;
                    line = QByteArray();
                }
            }
            if (brk == end)
                break;
            if (skipping) {
                ++aDropped;
                skipping = false;
                swallowLf = *brk == '\r';
            } else {
                line.append(*brk);
                // The limit counts whole lines with their breaks, so the kept part does not end
                // inside a line; the rest of the file is not read.
                if (aOut.size() + line.size() > aMaxFile) {
                    aCut = true;
                    return true;
                }
                aOut.append(line);
                line.clear();
            }
            p = brk + 1;
        }
    }
    // The last line may end without a break; one that is too long counts as dropped, another is
    // kept if it still fits.
    if (skipping)
        ++aDropped;
    else if (!line.isEmpty()) {
        if (aOut.size() + line.size() > aMaxFile)
            aCut = true;
        else
            aOut.append(line);
    }
    return true;
}

} // namespace

TmtIniFile::TStamp TmtIniFile::StampOf(const QString& aFileName)
{
    TStamp r;
    struct stat st { };
    if (::stat(QFile::encodeName(aFileName).constData(), &st) != 0)
        return r;
    r.Valid = true;
    // Device and inode tell a file replaced by another one, size and times one written in place.
    r.Dev = quint64(st.st_dev);
    r.Ino = quint64(st.st_ino);
    r.Size = qint64(st.st_size);
    r.MTimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    r.CTimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return r;
}

void TmtIniFile::LoadFromFile()
{
    // Must come before FModified is reset, as it sets the flag when there was content.
    ClearContent();
    FWriteBom = false;
    FLineBreak = QStringLiteral("\n");
    FLoadStatus = ilsOk;
    FLoadError.clear();
    FModified = false;
    FReplaceWhole = false;
    FStamp = TStamp();
    FBaseline.clear();
    FBaselineSections.clear();
    if (FFileName.isEmpty())
        return;
    const QFileInfo fi(FFileName);
    if (!fi.exists()) {
        FLoadStatus = ilsNoFile;
        return;
    }
    if (!fi.isFile()) {
        FLoadStatus = ilsUnreadable;
        FLoadError = QStringLiteral("\"%1\" is not a file").arg(FFileName);
        return;
    }
    // Taken before reading: if another process writes meanwhile, the stamp no longer fits and the
    // next save merges instead of overwriting.
    FStamp = StampOf(FFileName);
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly)) {
        FLoadStatus = ilsUnreadable;
        FLoadError = QStringLiteral("Cannot open \"%1\": %2").arg(FFileName, f.errorString());
        return;
    }
    QByteArray bytes;
    qsizetype dropped = 0;
    bool cut = false;
    if (!ReadCapped(f, MaxLineBytes, MaxFileBytes, bytes, dropped, cut)
        || f.error() != QFileDevice::NoError) {
        FLoadStatus = ilsUnreadable;
        FLoadError = QStringLiteral("Cannot read \"%1\": %2").arg(FFileName, f.errorString());
        return;
    }
    LoadBytes(std::move(bytes));
    if ((dropped > 0 || cut) && FLoadStatus != ilsNotText && FLoadStatus != ilsUnreadable) {
        QStringList what;
        if (dropped > 0)
            what << QStringLiteral("%1 line(s) longer than %2 MiB").arg(dropped).arg(MaxLineBytes >> 20);
        if (cut)
            what << QStringLiteral("the lines beyond its first %1 MiB").arg(MaxFileBytes >> 20);
        const QString text
            = QStringLiteral("%1 of \"%2\" were left out").arg(what.join(QStringLiteral(" and ")), FFileName);
        FLoadError = FLoadStatus == ilsDamagedLines ? FLoadError + QStringLiteral("; ") + text : text;
        FLoadStatus = ilsDamagedLines;
        FModified = true; // written back without them
    }
    SetBaseline();
}

void TmtIniFile::LoadBytes(QByteArray bytes)
{
    // UTF-16 is only read: ToBytes() writes UTF-8, so a save turns the file into UTF-8 with a
    // mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        FWriteBom = true;
        QStringDecoder dec(
            bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        LoadText(dec.decode(QByteArrayView(bytes).sliced(2)));
        return;
    }
    // UTF-8 with or without its mark; a file (or a line) that is not UTF-8
    // throughout is read line by line, so that its other bytes stay as they are.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        FWriteBom = true;
        bytes.remove(0, 3);
    }
    // A NUL is valid UTF-8, so it needs a test of its own; such a file goes to LoadLegacyLines(),
    // which can tell damaged lines from binary data.
    if (!bytes.contains('\0')) {
        QStringDecoder dec(QStringConverter::Utf8);
        const QString text = dec.decode(bytes);
        if (!dec.hasError()) {
            LoadText(text);
            return;
        }
    }
    LoadLegacyLines(bytes);
}

void TmtIniFile::LoadText(QString aText)
{
    // The first break decides the style for the whole file at the next save, so mixed breaks are
    // evened out: "[A]\r\nx=1\n" gives CR LF for both lines. With LF first, the value set by
    // LoadFromFile() stays.
    const qsizetype br = aText.indexOf(u'\n');
    const qsizetype cr = aText.indexOf(u'\r');
    if (cr >= 0 && (br < 0 || cr < br))
        FLineBreak = (cr + 1 < aText.size() && aText[cr + 1] == u'\n') ? QStringLiteral("\r\n")
                                                                       : QStringLiteral("\r");
    aText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    aText.replace(u'\r', u'\n');
    QStringList lines = aText.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break after the last line does not start another one
    // A line holding a NUL character is damaged: it alone is left out.
    const qsizetype before = lines.size();
    lines.removeIf([](const QString& aLine) { return aLine.contains(QChar(0)); });
    NoteDamagedLines(before - lines.size(), before);
    Parse(lines);
}

void TmtIniFile::NoteDamagedLines(qsizetype aDamaged, qsizetype aTotal)
{
    if (aDamaged <= 0)
        return;
    FLoadStatus = ilsDamagedLines;
    FLoadError = QStringLiteral("%1 of the %2 lines of \"%3\" were damaged (binary data in them) and were "
                                "left out")
                     .arg(aDamaged)
                     .arg(aTotal)
                     .arg(FFileName);
    FModified = true; // written back without them
}

// A file that is not UTF-8 throughout (one of an older single-byte version,
// or one where such lines were kept): each line is UTF-8 when it is valid
// UTF-8, else Latin-1 with its bytes kept for writing it back.
void TmtIniFile::LoadLegacyLines(const QByteArray& aBytes)
{
    const qsizetype lf = aBytes.indexOf('\n');
    const qsizetype cr = aBytes.indexOf('\r');
    if (cr >= 0 && (lf < 0 || cr < lf))
        FLineBreak = (cr + 1 < aBytes.size() && aBytes[cr + 1] == '\n') ? QStringLiteral("\r\n")
                                                                        : QStringLiteral("\r");
    // The two lists run in step, one entry per kept line. Empty bytes mean that the text can be
    // written as UTF-8; for a line with the single byte E9 the text is the Latin-1 "é" and the
    // byte is kept.
    QStringList lines;
    QList<QByteArray> lineBytes;
    qsizetype start = 0;
    qsizetype damaged = 0;
    const auto take = [&](qsizetype aEnd) {
        const QByteArray line = aBytes.mid(start, aEnd - start);
        // A line holding a NUL byte is damaged: it alone is left out.
        if (line.contains('\0')) {
            ++damaged;
            return;
        }
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8.decode(line);
        if (utf8.hasError()) {
            lines.append(QString::fromLatin1(line));
            lineBytes.append(line);
        } else {
            lines.append(text);
            lineBytes.append(QByteArray());
        }
    };
    for (qsizetype i = 0; i < aBytes.size(); ++i) {
        if (aBytes[i] != '\n' && aBytes[i] != '\r')
            continue;
        take(i);
        // CR LF is one break; without this step the LF would add an empty line after each line.
        if (aBytes[i] == '\r' && i + 1 < aBytes.size() && aBytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < aBytes.size())
        take(aBytes.size()); // the last line has no break after it
    NoteDamagedLines(damaged, damaged + lines.size());
    // Nothing but damage: binary data, not an ini file.
    if (damaged > 0 && std::none_of(lines.cbegin(), lines.cend(), [](const QString& aLine) {
            const QString t = DelphiTrim(aLine);
            return t.startsWith(u'[') || (t.indexOf(u'=') > 0 && !t.startsWith(u';'));
        })) {
        FLoadStatus = ilsNotText;
        FLoadError = QStringLiteral("\"%1\" is not a text file").arg(FFileName);
        FModified = false;
        return;
    }
    Parse(lines, &lineBytes);
}

void TmtIniFile::Parse(const QStringList& aLines, const QList<QByteArray>* aBytes)
{
    // Lines go to the section last opened, or to the preamble before the first header. FSections
    // and FSectionIndex must be empty here; the callers clear them first.
    TSection* cur = nullptr;
    for (qsizetype n = 0; n < aLines.size(); ++n) {
        const QString& raw = aLines[n];
        const QByteArray bytes = aBytes ? aBytes->at(n) : QByteArray();
        const QString s = DelphiTrim(raw);
        if (!s.isEmpty() && s.front() == u'[' && s.back() == u']') {
            const QString name = DelphiTrim(QStringView(s).mid(1, s.size() - 2));
            const auto it = FSectionIndex.constFind(Fold(name));
            if (it != FSectionIndex.constEnd()) {
                cur = &FSections[it.value()]; // a repeated section continues the first one
            } else {
                FSectionIndex.insert(Fold(name), int(FSections.size()));
                FSections.push_back(TSection { name, raw, bytes, {}, {} });
                cur = &FSections.back();
            }
            continue;
        }
        if (!cur) {
            // Even a key=value line is kept here as plain text, so it is written back but cannot
            // be read by name.
            FPreamble.append(raw);
            FPreambleBytes.append(bytes);
            continue;
        }
        TLine line { raw, {}, {}, false, bytes };
        if (!s.isEmpty() && s.front() != u';') {
            const qsizetype eq = s.indexOf(u'=');
            // Only the first "=" divides: "a = 1 = 2" gives key "a" and value "1 = 2". A line that
            // starts with "=" has no key and stays plain text.
            if (eq > 0) {
                line.Key = DelphiTrim(QStringView(s).left(eq));
                line.Value = DelphiTrim(QStringView(s).mid(eq + 1));
                line.IsKey = !line.Key.isEmpty();
            }
        }
        cur->Lines.push_back(std::move(line));
    }
    // Done once at the end, as a repeated header can add lines to an earlier section.
    for (TSection& sec : FSections)
        sec.Reindex();
}

void TmtIniFile::ReindexSections()
{
    // Needed when a section is removed, since the positions of the later ones drop by one.
    FSectionIndex.clear();
    for (int i = 0; i < int(FSections.size()); ++i)
        FSectionIndex.insert(Fold(FSections[i].Name), i);
}

const TmtIniFile::TSection* TmtIniFile::FindSection(const QString& aSection) const
{
    const auto it = FSectionIndex.constFind(Fold(DelphiTrim(aSection)));
    return it == FSectionIndex.constEnd() ? nullptr : &FSections[it.value()];
}

TmtIniFile::TSection& TmtIniFile::EnsureSection(const QString& aSection)
{
    // Throws before anything is changed, so a refused name leaves no trace.
    CheckSectionName(aSection);
    const QString name = DelphiTrim(aSection);
    const auto it = FSectionIndex.constFind(Fold(name));
    if (it != FSectionIndex.constEnd())
        return FSections[it.value()];
    // Sections are separated by a blank line, as the Delphi writer does.
    if (!FSections.empty()) {
        auto& prev = FSections.back().Lines;
        if (prev.empty() || !IsBlank(prev.back().Raw))
            prev.push_back(TLine {});
    } else if (!FPreamble.isEmpty() && !IsBlank(FPreamble.last())) {
        FPreamble.append(QString());
        FPreambleBytes.append(QByteArray());
    }
    FSectionIndex.insert(Fold(name), int(FSections.size()));
    FSections.push_back(TSection { name, u'[' + name + u']', {}, {}, {} });
    FModified = true;
    return FSections.back();
}

const TmtIniFile::TLine* TmtIniFile::FindLine(const QString& aSection, const QString& aIdent) const
{
    const TSection* sec = FindSection(aSection);
    if (!sec)
        return nullptr;
    const auto it = sec->KeyIndex.constFind(Fold(DelphiTrim(aIdent)));
    return it == sec->KeyIndex.constEnd() ? nullptr : &sec->Lines[it.value()];
}

QString TmtIniFile::ReadString(const QString& aSection, const QString& aIdent, const QString& aDefault) const
{
    const TLine* l = FindLine(aSection, aIdent);
    return l ? l->Value : aDefault;
}

void TmtIniFile::WriteString(const QString& aSection, const QString& aIdent, const QString& aValue)
{
    // Both checks come before EnsureSection(), so a refused key or value does not leave a new
    // empty section behind.
    CheckIdent(aIdent);
    CheckValue(aIdent, aValue);
    TSection& sec = EnsureSection(aSection);
    const QString key = DelphiTrim(aIdent);
    const QString value = DelphiTrim(aValue);
    const auto it = sec.KeyIndex.constFind(Fold(key));
    if (it != sec.KeyIndex.constEnd()) {
        TLine& l = sec.Lines[it.value()];
        // Compared trimmed, so writing " 5 " over "5" changes nothing and does not set FModified.
        if (l.Value == value)
            return; // unchanged: the line keeps its text
        // The key keeps the spelling it has in the file.
        l.Raw = l.Key + u'=' + aValue;
        l.Value = value;
        // ToBytes() prefers kept bytes to the text; left in place they would write the old value.
        l.Bytes.clear();
        FModified = true;
        return;
    }
    // A new key goes after the section's last key; in a section without keys,
    // after the comment lines that directly follow the header.
    int pos = -1;
    // With the lines "a=1", "; note" and an empty one, the new key gets position 1, ahead of the
    // note.
    for (int i = int(sec.Lines.size()) - 1; i >= 0; --i)
        if (sec.Lines[i].IsKey) {
            pos = i + 1;
            break;
        }
    if (pos < 0) {
        pos = 0;
        while (pos < int(sec.Lines.size()) && !IsBlank(sec.Lines[pos].Raw))
            ++pos;
    }
    sec.Lines.insert(sec.Lines.begin() + pos, TLine { key + u'=' + aValue, key, value, true, {} });
    // Only lines without keys follow pos, so no indexed line moved.
    sec.KeyIndex.insert(Fold(key), pos);
    FModified = true;
}

int TmtIniFile::ReadInteger(const QString& aSection, const QString& aIdent, int aDefault) const
{
    qint64 v;
    // A missing key reads as an empty text, which is no number, so it gives aDefault just as
    // "12abc" does. The 32-bit parse ensures that the cast loses nothing.
    return ParseDelphiInt(ReadString(aSection, aIdent, QString()), 32, v) ? int(v) : aDefault;
}

bool TmtIniFile::TryStrToInt(const QString& aText, int& aValue)
{
    qint64 v;
    if (!ParseDelphiInt(DelphiTrim(aText), 32, v))
        return false;
    aValue = int(v);
    return true;
}

void TmtIniFile::WriteInteger(const QString& aSection, const QString& aIdent, int aValue)
{
    WriteString(aSection, aIdent, QString::number(aValue));
}

qint64 TmtIniFile::ReadInt64(const QString& aSection, const QString& aIdent, qint64 aDefault) const
{
    qint64 v;
    return ParseDelphiInt(ReadString(aSection, aIdent, QString()), 64, v) ? v : aDefault;
}

void TmtIniFile::WriteInt64(const QString& aSection, const QString& aIdent, qint64 aValue)
{
    WriteString(aSection, aIdent, QString::number(aValue));
}

bool TmtIniFile::ReadBool(const QString& aSection, const QString& aIdent, bool aDefault) const
{
    // Any number but 0 is true; a text such as "yes" is no number and gives aDefault.
    return ReadInteger(aSection, aIdent, aDefault ? 1 : 0) != 0;
}

void TmtIniFile::WriteBool(const QString& aSection, const QString& aIdent, bool aValue)
{
    WriteString(aSection, aIdent, aValue ? QStringLiteral("1") : QStringLiteral("0"));
}

double TmtIniFile::ReadFloat(const QString& aSection, const QString& aIdent, double aDefault) const
{
    double v;
    return IniTextToFloat(ReadString(aSection, aIdent, QString()), v) ? v : aDefault;
}

void TmtIniFile::WriteFloat(const QString& aSection, const QString& aIdent, double aValue)
{
    // 15 digits do not hold every double: 0.1 + 0.2 is stored as "0.3" and comes back as 0.3.
    WriteString(aSection, aIdent, FloatToIniText(aValue));
}

double TmtIniFile::ReadDateTime(const QString& aSection, const QString& aIdent, double aDefault) const
{
    QDate d;
    QTime t;
    if (ParseIniDateTime(ReadString(aSection, aIdent, QString()), d, t))
        return QDateTimeToTDateTime(d, t);
    return aDefault;
}

void TmtIniFile::WriteDateTime(const QString& aSection, const QString& aIdent, double aValue)
{
    const QDateTime v = TDateTimeToQDateTime(aValue);
    QString s = v.date().toString(kDateFmt);
    // Midnight is left out, and the reader takes a bare date as midnight: 45292.5 is written as
    // "2024-01-01 12:00:00", 45292 as "2024-01-01". Parts of a second are not stored.
    if (v.time().msecsSinceStartOfDay() != 0)
        s += u' ' + v.time().toString(kTimeFmt);
    WriteString(aSection, aIdent, s);
}

double TmtIniFile::ReadDate(const QString& aSection, const QString& aIdent, double aDefault) const
{
    QDate d;
    QTime t;
    if (ParseIniDateTime(ReadString(aSection, aIdent, QString()), d, t))
        return QDateTimeToTDateTime(d, QTime(0, 0));
    return aDefault;
}

void TmtIniFile::WriteDate(const QString& aSection, const QString& aIdent, double aValue)
{
    WriteString(aSection, aIdent, TDateTimeToQDateTime(aValue).date().toString(kDateFmt));
}

double TmtIniFile::ReadTime(const QString& aSection, const QString& aIdent, double aDefault) const
{
    const QString s = ReadString(aSection, aIdent, QString());
    QTime t;
    // The result is a part of a day: "06:00:00" gives 0.25. A full date and time is accepted too,
    // and its date ignored.
    if (ParseIniTime(s, t))
        return double(t.msecsSinceStartOfDay()) / double(kMsPerDay);
    QDate d;
    if (ParseIniDateTime(s, d, t))
        return double(t.msecsSinceStartOfDay()) / double(kMsPerDay);
    return aDefault;
}

void TmtIniFile::WriteTime(const QString& aSection, const QString& aIdent, double aValue)
{
    WriteString(aSection, aIdent, TDateTimeToQDateTime(aValue).time().toString(kTimeFmt));
}

bool TmtIniFile::SectionExists(const QString& aSection) const
{
    const TSection* sec = FindSection(aSection);
    // True only with at least one key: a bare header, or one with just comments, is found by
    // HasSection() but not here.
    return sec && !sec->KeyIndex.isEmpty();
}

bool TmtIniFile::HasSection(const QString& aSection) const { return FindSection(aSection) != nullptr; }

void TmtIniFile::AddSection(const QString& aSection) { EnsureSection(aSection); }

bool TmtIniFile::ValueExists(const QString& aSection, const QString& aIdent) const
{
    return FindLine(aSection, aIdent) != nullptr;
}

QStringList TmtIniFile::ReadSection(const QString& aSection) const
{
    // Of duplicate keys only the first is listed, the one FindLine() finds, so each name appears
    // once, in file order.
    QStringList r;
    if (const TSection* sec = FindSection(aSection))
        for (int i = 0; i < int(sec->Lines.size()); ++i)
            if (sec->Lines[i].IsKey && sec->KeyIndex.value(Fold(sec->Lines[i].Key)) == i)
                r.append(sec->Lines[i].Key);
    return r;
}

QStringList TmtIniFile::ReadSections() const
{
    QStringList r;
    r.reserve(qsizetype(FSections.size()));
    for (const TSection& sec : FSections)
        r.append(sec.Name);
    return r;
}

QStringList TmtIniFile::ReadSectionValues(const QString& aSection) const
{
    QStringList r;
    if (const TSection* sec = FindSection(aSection))
        for (int i = 0; i < int(sec->Lines.size()); ++i)
            if (sec->Lines[i].IsKey && sec->KeyIndex.value(Fold(sec->Lines[i].Key)) == i)
                r.append(sec->Lines[i].Key + u'=' + sec->Lines[i].Value);
    return r;
}

void TmtIniFile::EraseSection(const QString& aSection)
{
    const auto it = FSectionIndex.constFind(Fold(DelphiTrim(aSection)));
    if (it == FSectionIndex.constEnd())
        return;
    FSections.erase(FSections.begin() + it.value());
    ReindexSections();
    FModified = true;
}

void TmtIniFile::DeleteKey(const QString& aSection, const QString& aIdent)
{
    const auto it = FSectionIndex.constFind(Fold(DelphiTrim(aSection)));
    if (it == FSectionIndex.constEnd())
        return;
    TSection& sec = FSections[it.value()];
    const QString key = Fold(DelphiTrim(aIdent));
    if (!sec.KeyIndex.contains(key))
        return;
    // All duplicates go, not just the indexed line; otherwise, with "a=1" and "A=2", deleting "a"
    // would bring the 2 to light.
    std::erase_if(sec.Lines, [&](const TLine& l) { return l.IsKey && Fold(l.Key) == key; });
    sec.Reindex();
    FModified = true;
}

void TmtIniFile::Clear()
{
    ClearContent();
    // Makes the next save replace the file without merging; otherwise entries another process
    // added would stay in it. LoadFromFile() calls ClearContent() instead, which does not set
    // this.
    FReplaceWhole = true;
}

void TmtIniFile::ClearContent()
{
    if (!FSections.empty() || !FPreamble.isEmpty())
        FModified = true;
    FPreamble.clear();
    FPreambleBytes.clear();
    FSections.clear();
    FSectionIndex.clear();
}

QStringList TmtIniFile::GetStrings() const
{
    QStringList r = FPreamble;
    for (const TSection& sec : FSections) {
        r.append(sec.Header);
        for (const TLine& l : sec.Lines)
            r.append(l.Raw);
    }
    return r;
}

void TmtIniFile::SetStrings(const QStringList& aLines)
{
    Clear();
    QStringList lines;
    lines.reserve(aLines.size());
    // A list entry may itself hold several lines.
    for (const QString& l : aLines) {
        if (HasLineBreakOrNul(l)) {
            QString t = l;
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').remove(QChar(0));
            lines.append(t.split(u'\n'));
        } else {
            lines.append(l);
        }
    }
    Parse(lines);
    FModified = true;
}

void TmtIniFile::Rename(const QString& aFileName, bool aReload)
{
    FFileName = aFileName;
    if (aReload)
        LoadFromFile();
    else {
        // The baseline belongs to the old file and says nothing about the new one, so the content
        // replaces that file whole instead of being merged.
        FModified = true;
        FReplaceWhole = true;
    }
}

QByteArray TmtIniFile::ToBytes() const
{
    QByteArray out;
    if (FWriteBom)
        out += "\xEF\xBB\xBF";
    const QByteArray br = FLineBreak.toLatin1();
    // Kept bytes go out unchanged, so a line that was not UTF-8 survives a load and save. Each
    // line gets a break, the last one too, even if the file had none there.
    const auto put = [&](const QString& aText, const QByteArray& aBytes) {
        out += aBytes.isEmpty() ? aText.toUtf8() : aBytes;
        out += br;
    };
    for (qsizetype i = 0; i < FPreamble.size(); ++i)
        put(FPreamble[i], i < FPreambleBytes.size() ? FPreambleBytes[i] : QByteArray());
    for (const TSection& sec : FSections) {
        put(sec.Header, sec.HeaderBytes);
        for (const TLine& l : sec.Lines)
            put(l.Raw, l.Bytes);
    }
    return out;
}

namespace {

// The cross-process lock of a file's writers, a lock file beside it, taken
// over when its process is gone or it is older than StaleLockMs.
constexpr int StaleLockMs = 30000;
// Shorter than StaleLockMs, so a waiter gives up before a lock taken during its wait can count as
// stale.
constexpr int LockWaitMs = 10000;

// Holds the lock for its lifetime; QLockFile releases it when destroyed, also when an exception
// unwinds. The constructor throws if it does not get the lock, so an existing object means the
// lock was obtained.
class TIniLock {
public:
    explicit TIniLock(const QString& aFileName)
        : FLock(aFileName + QStringLiteral(".lock"))
    {
        FLock.setStaleLockTime(StaleLockMs);
        if (!FLock.tryLock(LockWaitMs))
            throw EIniFileException(FLock.error() == QLockFile::LockFailedError
                    ? QStringLiteral(
                        "Cannot save the file \"%1\": another instance of the program has kept it "
                        "locked for %2 seconds. Try again when it is done.")
                          .arg(aFileName)
                          .arg(LockWaitMs / 1000)
                    : QStringLiteral("Cannot save the file \"%1\": its lock file \"%1.lock\" cannot be made "
                                     "(is the folder missing or read-only?)")
                          .arg(aFileName));
    }

private:
    QLockFile FLock;
};

// Names cannot hold a NUL, so the separator keeps "a" + "bc" apart from "ab" + "c".
QString BaseKey(const QString& aSection, const QString& aKey) { return aSection + QChar(0) + aKey; }

} // namespace

void TmtIniFile::SetBaseline()
{
    FBaseline.clear();
    FBaselineSections.clear();
    // Folded names serve as the keys for comparing; the spelling from the file is kept beside them
    // for the calls MergeInto() makes later.
    for (const TSection& sec : FSections) {
        const QString s = Fold(sec.Name);
        FBaselineSections.insert(s, sec.Name);
        for (auto it = sec.KeyIndex.cbegin(); it != sec.KeyIndex.cend(); ++it) {
            const TLine& l = sec.Lines[it.value()];
            FBaseline.insert(BaseKey(s, it.key()), TBaseValue { sec.Name, l.Key, l.Value });
        }
    }
    FReplaceWhole = false;
}

void TmtIniFile::MergeInto(TmtIniFile& aDisk) const
{
    // A three-way merge by key. With a=1 and b=1 in the baseline, a=2 here and b=3 on disk, the
    // result is a=2 and b=3. If both sides changed the same key, this object's value wins.
    // Comments and order stay those of aDisk.
    for (const TSection& sec : FSections) {
        const QString s = Fold(sec.Name);
        // Only sections new since the baseline are added, so one that another process erased does
        // not return just because it is still held here.
        if (!FBaselineSections.contains(s))
            aDisk.AddSection(sec.Name);
        for (int i = 0; i < int(sec.Lines.size()); ++i) {
            const TLine& l = sec.Lines[i];
            // Skips comments and the later ones of duplicate keys, whose values are not in the
            // baseline.
            if (!l.IsKey || sec.KeyIndex.value(Fold(l.Key)) != i)
                continue;
            const auto base = FBaseline.constFind(BaseKey(s, Fold(l.Key)));
            if (base == FBaseline.constEnd() || base->Value != l.Value)
                aDisk.WriteString(sec.Name, l.Key, l.Value);
        }
    }
    // A key in the baseline but not here was deleted by this object, so it goes from the disk too,
    // even if its value was changed there.
    for (auto it = FBaseline.cbegin(); it != FBaseline.cend(); ++it)
        if (!FindLine(it->Section, it->Key))
            aDisk.DeleteKey(it->Section, it->Key);
    // A section this object erased goes when nothing of another's is left in it.
    for (auto it = FBaselineSections.cbegin(); it != FBaselineSections.cend(); ++it)
        if (!FindSection(it.value()) && !aDisk.SectionExists(it.value()))
            aDisk.EraseSection(it.value());
}

void TmtIniFile::WriteLocked()
{
    // The caller must hold the TIniLock, else another writer could come between this test, the
    // merge and the write.
    if (!FReplaceWhole && StampOf(FFileName) != FStamp) {
        // Another process wrote the file since this object read it.
        TmtIniFile disk(FFileName);
        if (disk.LoadStatus() != ilsUnreadable && disk.LoadStatus() != ilsNotText) {
            MergeInto(disk);
            // The merged result is taken over whole; sections and index move together, as the
            // index holds positions in FSections.
            FPreamble = std::move(disk.FPreamble);
            FPreambleBytes = std::move(disk.FPreambleBytes);
            FSections = std::move(disk.FSections);
            FSectionIndex = std::move(disk.FSectionIndex);
            FLineBreak = disk.FLineBreak;
            FWriteBom = disk.FWriteBom;
        }
    }
    MmWriteBytesAtomically(FFileName, QStringLiteral("settings file"), ToBytes(), TmtLinkPolicy::Refuse);
    // Stamp, flag and baseline change only after the write has returned. If it throws they keep
    // their old values, and the next save can still merge against the old baseline. The new stamp
    // keeps this object's own write from looking like another's.
    FStamp = StampOf(FFileName);
    FModified = false;
    SetBaseline();
}

void TmtIniFile::UpdateFile()
{
    QString err;
    if (!TryUpdateFile(&err))
        throw EIniFileException(err);
}

bool TmtIniFile::TryUpdateFile(QString* aError) noexcept
{
    try {
        if (FFileName.isEmpty()) {
            if (aError)
                *aError = QStringLiteral("Cannot save the file \"\": no file name");
            return false;
        }
        const TIniLock lock(FFileName);
        WriteLocked();
        return true;
    } catch (const Exception& e) {
        // Texts that already start with "Cannot save", such as those of TIniLock, are passed on as
        // they are, so the prefix does not appear twice. aError may be null.
        if (aError)
            *aError = e.Message().startsWith(QLatin1String("Cannot save"))
                ? e.Message()
                : QStringLiteral("Cannot save the file \"%1\": %2").arg(FFileName, e.Message());
        return false;
    } catch (const std::exception& e) {
        if (aError)
            *aError = QString::fromUtf8(e.what());
        return false;
    }
}

bool TmtIniFile::Edit(const QString& aFileName, const std::function<bool(TmtIniFile&)>& aEdit)
{
    if (aFileName.isEmpty())
        throw EIniFileException(QStringLiteral("Cannot save the file \"\": no file name"));
    // Locked before the file is read, so no other user of this lock can write between the read and
    // the save. aEdit runs with the lock held: saving the same file from within it would wait
    // LockWaitMs for this very lock and then fail.
    const TIniLock lock(aFileName);
    TmtIniFile ini(aFileName);
    // False means no save: the file stays as it is and the caller gets false. An exception from
    // aEdit also skips the save and releases the lock.
    if (!aEdit(ini))
        return false;
    try {
        ini.WriteLocked();
    } catch (const EIniFileException&) {
        throw;
    } catch (const Exception& e) {
        throw EIniFileException(e.Message());
    }
    return true;
}
