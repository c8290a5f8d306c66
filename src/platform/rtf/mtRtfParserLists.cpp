/*
 * Reads both kinds of RTF list description and turns a paragraph's list reference into a Qt list
 * format; it also extracts the target of a hyperlink field. HandleListWord moves the parser
 * between list destinations and fills the level, list or override being read. As the groups close,
 * FinishListLevel converts each level and EndDestination files the results in FListDefs and
 * FOverrides. ResolveList, which the document builders call back, then joins the two tables, or
 * uses the paragraph's own \pn data when it has no \ls number.
 */
#include "platform/rtf/mtRtfParser.h"

namespace {

constexpr int kMaxListLevels = 9;

// Numbers without a case of their own, 0 among them, become decimal. FinishListLevel deals with
// bullets and unnumbered levels itself.
QTextListFormat::Style NumberStyle(int nfc)
{
    switch (nfc) {
    case 1:
        return QTextListFormat::ListUpperRoman;
    case 2:
        return QTextListFormat::ListLowerRoman;
    case 3:
        return QTextListFormat::ListUpperAlpha;
    case 4:
        return QTextListFormat::ListLowerAlpha;
    default:
        return QTextListFormat::ListDecimal;
    }
}

bool IsNumbered(QTextListFormat::Style s)
{
    return s != QTextListFormat::ListDisc && s != QTextListFormat::ListCircle
        && s != QTextListFormat::ListSquare;
}

} // namespace

// The font matters only for 0xA7 and 0x6E, which are a section sign and the letter n in ordinary
// fonts. The prefix test accepts the numbered Wingdings fonts as well, and 0xB7 reaches the disc
// through the default.
QTextListFormat::Style MtRtfBulletStyle(QChar bullet, const QString& fontName)
{
    const char16_t u = bullet.unicode();
    const bool wingdings = fontName.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive);
    // Word's and the rich edit's bullets: the Symbol font's 0xB7 (a disc), "o" in
    // Courier New (a circle), Wingdings' 0xA7 (a square); Unicode forms too.
    switch (u) {
    case u'o':
    case 0x25E6:
    case 0x25CB:
    case 0xF06F:
        return QTextListFormat::ListCircle;
    case 0x25AA:
    case 0x25A0:
    case 0xF0A7:
    case 0xF0A8:
        return QTextListFormat::ListSquare;
    case 0xA7:
    case 0x6E:
        return wingdings ? QTextListFormat::ListSquare : QTextListFormat::ListDisc;
    default:
        return QTextListFormat::ListDisc;
    }
}

// Returns false only for words that do not concern lists. A list word in the wrong destination is
// still taken, but has no effect, so stray words cannot disturb a table.
bool TRtfParser::HandleListWord(TRtfKw kw, const TmtRtfToken& tok)
{
    const TRtfDest dest = State().Dest;
    // A missing parameter counts as 0, which the bounds below turn into level 1 for \pnlvl and
    // leave as 0 for the start values.
    const int p = tok.HasParam ? tok.Param : 0;
    switch (kw) {
    case TRtfKw::Listtable:
        SetDest(TRtfDest::ListTable);
        break;
    case TRtfKw::Listoverridetable:
        SetDest(TRtfDest::ListOverrideTable);
        break;
    case TRtfKw::List:
        // A nested group inherits its parent's destination, so this holds for a group opened
        // directly inside the list table.
        if (dest == TRtfDest::ListTable) {
            SetDest(TRtfDest::List);
            FCurListId = 0;
            FCurLevels.clear();
        }
        break;
    case TRtfKw::Listid:
        if (dest == TRtfDest::List)
            FCurListId = p;
        else if (dest == TRtfDest::ListOverride)
            FCurOverrideList = p;
        break;
    case TRtfKw::Listlevel:
        if (dest == TRtfDest::List) {
            SetDest(TRtfDest::ListLevel);
            // Starts from the defaults, so nothing of the previous level carries over when a word
            // is left out.
            FCurLevel = TLevelRaw();
        }
        break;
    case TRtfKw::Levelnfc:
        if (dest == TRtfDest::ListLevel)
            FCurLevel.Nfc = p;
        break;
    case TRtfKw::Levelstartat:
        if (dest == TRtfDest::ListLevel)
            FCurLevel.Start = qBound(0, p, 32767);
        break;
    case TRtfKw::Leveltext:
        if (dest == TRtfDest::ListLevel) {
            SetDest(TRtfDest::ListLevelText);
            FCurLevel.Text.clear();
            FLevelTextDone = false;
        }
        break;
    case TRtfKw::Listoverride:
        if (dest == TRtfDest::ListOverrideTable) {
            SetDest(TRtfDest::ListOverride);
            FCurOverrideList = 0;
            FCurOverrideLs = 0;
        }
        break;
    case TRtfKw::Pn:
        SetDest(TRtfDest::Pn);
        FPnBuild = TRtfPn();
        // The \pn words below collect in FPnBuild, and the paragraph gets them as a whole when
        // this group closes.
        FPnBuild.Active = true;
        break;
    case TRtfKw::Pntxtb:
        if (dest == TRtfDest::Pn) {
            SetDest(TRtfDest::PnTextBefore);
            FPnBuild.Before.clear();
        }
        break;
    case TRtfKw::Pntxta:
        if (dest == TRtfDest::Pn) {
            SetDest(TRtfDest::PnTextAfter);
            FPnBuild.After.clear();
        }
        break;
    case TRtfKw::Pnlvl:
        FPnBuild.Level = qBound(1, p, 9);
        FPnBuild.Bullet = false;
        break;
    case TRtfKw::Pnlvlblt:
        FPnBuild.Level = 1;
        FPnBuild.Bullet = true;
        break;
    case TRtfKw::Pnlvlbody:
        FPnBuild.Level = 1;
        FPnBuild.Bullet = false;
        break;
    case TRtfKw::Pnlvlcont:
        // Level 0 makes ResolveList return no list item although the block is active.
        FPnBuild.Level = 0;
        break;
    case TRtfKw::Pndec:
        FPnBuild.Style = QTextListFormat::ListDecimal;
        break;
    case TRtfKw::Pnucltr:
        FPnBuild.Style = QTextListFormat::ListUpperAlpha;
        break;
    case TRtfKw::Pnlcltr:
        FPnBuild.Style = QTextListFormat::ListLowerAlpha;
        break;
    case TRtfKw::Pnucrm:
        FPnBuild.Style = QTextListFormat::ListUpperRoman;
        break;
    case TRtfKw::Pnlcrm:
        FPnBuild.Style = QTextListFormat::ListLowerRoman;
        break;
    case TRtfKw::Pnstart:
        FPnBuild.Start = qBound(0, p, 32767);
        break;
    case TRtfKw::Pnf:
        FPnBuild.Font = p;
        break;
    default:
        return false;
    }
    return true;
}

// The level text is "<length><text with placeholders>": placeholders are the
// values 0-8 standing for the number of that level. Qt shows one number per
// level, so the text before the first placeholder is the prefix and the text
// after the last one the suffix.
void TRtfParser::FinishListLevel(const TRtfGroupState& closing)
{
    // Levels are stored in reading order and their position is the level number, so extra ones are
    // dropped at the end.
    if (FCurLevels.size() >= kMaxListLevels)
        return;
    TRtfListLevel level;
    level.Start = FCurLevel.Start;
    // An unnumbered level is still appended, since leaving it out would shift the numbers of those
    // after it.
    level.None = FCurLevel.Nfc == 255;
    const QString& raw = FCurLevel.Text;
    // The first character is the length, cut to what is really there. For the values 3, "(", 0,
    // ")" the length is 3 and the text is "(", 0, ")". The placeholder is at 1, which gives the
    // prefix "(" and the suffix ")".
    const int len = raw.isEmpty() ? 0 : qMin(int(raw.at(0).unicode()), int(raw.size()) - 1);
    const QString text = raw.mid(1, len);
    int first = -1;
    int last = -1;
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i).unicode() < 9) {
            if (first < 0)
                first = i;
            last = i;
        }
    // Text without a placeholder has no number to show, so its first character is taken as a
    // bullet whatever the number format says.
    if (FCurLevel.Nfc == 23 || first < 0) {
        const int font = closing.Chr.Font;
        const QString fontName = FFonts.value(font).Name;
        level.Style = MtRtfBulletStyle(text.isEmpty() ? QChar(0x2022) : text.at(0), fontName);
    } else {
        level.Style = NumberStyle(FCurLevel.Nfc);
        level.Prefix = text.left(first);
        level.Suffix = text.mid(last + 1);
    }
    FCurLevels.append(level);
}

// A paragraph with an \ls number is resolved through the tables alone: if the lookup fails, it is
// no list item and its \pn data is not tried. An inactive item is the answer in every such case.
TRtfListItem TRtfParser::ResolveList(const TRtfParaState& para) const
{
    TRtfListItem item;
    if (para.Ls > 0) {
        auto ov = FOverrides.constFind(para.Ls);
        if (ov == FOverrides.constEnd())
            return item;
        auto def = FListDefs.constFind(*ov);
        if (def == FListDefs.constEnd() || def->isEmpty())
            return item;
        // A level deeper than the list defines borrows the last definition but keeps its own
        // depth: with one level defined, Ilvl 2 uses definition 0 and indent 3. Only the upper end
        // is bounded, so Ilvl must not be negative.
        const int level = qMin(para.Ilvl, int(def->size()) - 1);
        const TRtfListLevel& lv = def->at(level);
        if (lv.None)
            return item;
        item.Active = true;
        item.FromTable = true;
        item.Ls = para.Ls;
        item.Level = para.Ilvl;
        item.Format.setStyle(lv.Style);
        item.Format.setIndent(para.Ilvl + 1);
        if (IsNumbered(lv.Style)) {
            item.Format.setNumberPrefix(lv.Prefix);
            item.Format.setNumberSuffix(lv.Suffix);
            // The property is set only when the start differs from 1, so its absence has to be
            // read as 1.
            if (lv.Start != 1)
                item.Format.setProperty(kRtfListStartProperty, lv.Start);
        }
        return item;
    }
    const TRtfPn& pn = para.Pn;
    if (!pn.Active || pn.Level == 0)
        return item;
    item.Active = true;
    // Levels count from 1 in \pn and from 0 in the item: \pnlvl3 gives level 2 with indent 3, the
    // same as Ilvl 2 from the tables.
    item.Level = pn.Level - 1;
    item.Format.setIndent(pn.Level);
    if (pn.Bullet) {
        // For a bullet the text before the number is the bullet itself, and its first character
        // picks the style.
        const QChar c = pn.Before.isEmpty() ? QChar(0x2022) : pn.Before.at(0);
        item.Format.setStyle(MtRtfBulletStyle(c, FFonts.value(pn.Font).Name));
    } else {
        item.Format.setStyle(pn.Style);
        item.Format.setNumberPrefix(pn.Before);
        item.Format.setNumberSuffix(pn.After);
        if (pn.Start != 1)
            item.Format.setProperty(kRtfListStartProperty, pn.Start);
    }
    return item;
}

// "HYPERLINK "url" \l "anchor" \o "tip"": the target, with the anchor after a
// '#'; empty for other fields. Inside quotes a backslash escapes the next character.
QString MtRtfHyperlinkTarget(const QString& inst)
{
    // The instruction is split into arguments, with a parallel list telling which were quoted.
    // HYPERLINK "a.htm" \l "top" gives four arguments and the result a.htm#top.
    QStringList args;
    QList<bool> quoted;
    const qsizetype n = inst.size();
    for (qsizetype i = 0; i < n;) {
        if (inst.at(i).isSpace()) {
            ++i;
            continue;
        }
        QString arg;
        if (inst.at(i) == u'"') {
            ++i;
            while (i < n && inst.at(i) != u'"') {
                // A backslash that is the last character has nothing to escape and is kept.
                if (inst.at(i) == u'\\' && i + 1 < n)
                    ++i;
                arg += inst.at(i++);
            }
            // Steps over the closing quote. If the quote was never closed, i ends up past n and
            // the outer loop stops.
            ++i;
            quoted.append(true);
        } else {
            while (i < n && !inst.at(i).isSpace())
                arg += inst.at(i++);
            quoted.append(false);
        }
        args.append(arg);
    }
    if (args.isEmpty() || quoted.first()
        || args.first().compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return QString();
    QString url;
    QString anchor;
    for (qsizetype i = 1; i < args.size(); ++i) {
        // Only an unquoted argument can be a switch, so a quoted target that starts with a
        // backslash is still taken as the target.
        if (!quoted.at(i) && args.at(i).startsWith(u'\\')) {
            const QString sw = args.at(i).mid(1).toLower();
            if ((sw == QLatin1String("l") || sw == QLatin1String("o") || sw == QLatin1String("t"))
                && i + 1 < args.size()) {
                if (sw == QLatin1String("l"))
                    anchor = args.at(i + 1);
                // Skips the switch's value, or a tip or frame name could be mistaken for the
                // target.
                ++i;
            }
            continue;
        }
        if (url.isEmpty())
            url = args.at(i);
    }
    // With no target the result is the anchor alone, such as "#top", which points into the same
    // document.
    if (!anchor.isEmpty())
        url += u'#' + anchor;
    return url;
}
