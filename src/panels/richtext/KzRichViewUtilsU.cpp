/*
 * Counts words and characters in text documents, fills style sheets with standard templates and
 * heading styles, and prepares report copies whose pictures fit the page. Character counting
 * recurses through frames, table cells and blocks, while word counting walks the blocks in a flat
 * line. Templates are recognised by name alone: one function turns a name into a kind and level,
 * another gives the standard name back, and the searches and the gap-filling functions build on
 * that pair. FitPicturesToPageWidth does nothing until the report has a page size.
 */
#include "panels/richtext/KzRichViewUtilsU.h"

#include "platform/mtIniFileU.h"

#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool IsUncountedChar(QChar c)
{
    switch (c.unicode()) {
    case 0xFFFC: // object replacement: pictures and embedded objects
    case 0x2028: // line break inside a paragraph
    case 0x2029: // paragraph end
    case 0xFDD0: // frame (table) boundaries
    case 0xFDD1:
    case 0xFDEC:
        return true;
    default:
        return false;
    }
}

// Spaces and punctuation count. The unit is a UTF-16 code unit, so a character outside the basic
// plane counts as two.
int BlockCharCount(const QTextBlock& b)
{
    int n = 0;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.isValid() || f.charFormat().isImageFormat())
            continue;
        const QString t = f.text();
        for (QChar c : t)
            if (!IsUncountedChar(c))
                ++n;
    }
    return n;
}

// Declared ahead because tables and frames call each other: a cell can hold a frame or another
// table.
int FrameCharCount(QTextFrame::iterator it);

// Qt returns the same cell for every grid position a merge covers. With a 2x2 merge at (0,0), the
// positions (0,1), (1,0) and (1,1) report row 0, column 0 and are skipped, so the text is added
// once.
int TableCharCount(const QTextTable* t)
{
    int n = 0;
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            // A merged area is counted once, at its top-left cell.
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            n += FrameCharCount(cell.begin());
        }
    return n;
}

int FrameCharCount(QTextFrame::iterator it)
{
    int n = 0;
    for (; !it.atEnd(); ++it) {
        // The iterator yields either a child frame or a block. A child frame is one step here, so
        // its blocks are counted only by the recursive call.
        if (QTextFrame* f = it.currentFrame()) {
            if (auto* t = qobject_cast<QTextTable*>(f))
                n += TableCharCount(t);
            else
                n += FrameCharCount(f->begin());
        } else {
            n += BlockCharCount(it.currentBlock());
        }
    }
    return n;
}

// The standard templates in the order they are added, with the quick-access flag.
struct TStdTemplate {
    TmtStyleTemplateKind Kind;
    // 0 for kinds that have no levels; IsKind compares the level only for headings.
    int Level;
    bool QuickAccess;
};
// On an empty list the order also decides the ids: Normal gets 0, the headings 1 to 9, Hyperlink
// 10 and so on to caption with 17.
constexpr TStdTemplate kStdTemplates[] = {
    { rvstkNormal, 0, true },
    { rvstkHeading, 1, true },
    { rvstkHeading, 2, true },
    { rvstkHeading, 3, true },
    { rvstkHeading, 4, false },
    { rvstkHeading, 5, false },
    { rvstkHeading, 6, false },
    { rvstkHeading, 7, false },
    { rvstkHeading, 8, false },
    { rvstkHeading, 9, false },
    { rvstkHyperlink, 0, true },
    { rvstkHeader, 0, true },
    { rvstkFooter, 0, false },
    { rvstkFootnoteReference, 0, false },
    { rvstkEndnoteReference, 0, false },
    { rvstkFootnoteText, 0, false },
    { rvstkEndnoteText, 0, false },
    { rvstkCaption, 0, false },
};

// The standard properties of a template kind: a word processor's usual look.
void SetStandardProps(TmtDocStyleTemplate& t, TmtStyleTemplateKind aKind, int aLevel)
{
    // Each case that sets properties also marks them in the Valid masks. A property added to a
    // case needs its bit there too.
    TmtDocTextStyle& x = t.TextProps;
    TmtDocParaStyle& p = t.ParaProps;
    switch (aKind) {
    case rvstkNormal:
        x.FontName = QStringLiteral("Calibri");
        x.Size = 10;
        t.ValidTextProperties = rvfiFontName | rvfiSize;
        break;
    case rvstkHeading: {
        static constexpr double sizes[] = { 16, 13, 12, 11, 11, 11, 10, 10, 10 };
        // The clamp keeps the index within the nine sizes: level 1 gives 16, level 4 gives 11, and
        // a level above 9 gives 10 like level 9.
        x.Size = sizes[std::clamp(aLevel, 1, 9) - 1];
        x.Bold = true;
        // Only levels 4 and 7 are italic, yet the mask below marks Italic for every level, so "not
        // italic" is stated as well.
        x.Italic = aLevel == 4 || aLevel == 7;
        // TColor holds blue in the high byte: 0x7F3F1F is blue 7F, green 3F, red 1F.
        x.Color = aLevel <= 3 ? TColor(0x7F3F1F) : clBlack; // dark blue for the top levels
        t.ValidTextProperties = rvfiSize | rvfiBold | rvfiItalic | rvfiColor;
        p.SpaceBefore = aLevel <= 2 ? 240 : 120;
        p.SpaceAfter = 60;
        t.ValidParaProperties = rvpiSpaceBefore | rvpiSpaceAfter;
        break;
    }
    case rvstkHyperlink:
        x.Color = TColor(0xFF0000); // blue
        x.Underline = true;
        t.ValidTextProperties = rvfiColor | rvfiUnderline;
        break;
    case rvstkFootnoteReference:
    case rvstkEndnoteReference:
        x.SubSuperScript = rvsssSuperscript;
        t.ValidTextProperties = rvfiSubSuperScript;
        break;
    case rvstkFootnoteText:
    case rvstkEndnoteText:
        x.Size = 8;
        t.ValidTextProperties = rvfiSize;
        break;
    case rvstkCaption:
        x.Size = 9;
        x.Bold = true;
        t.ValidTextProperties = rvfiSize | rvfiBold;
        break;
    // These kinds get no properties of their own; a header or footer template carries just its
    // name, id and quick-access flag.
    case rvstkHeader:
    case rvstkFooter:
    case rvstkNone:
        break;
    }
}

// The kind is worked out from the template's name, so renaming a template changes what it is found
// as. A template named "Heading 2" matches rvstkHeading with level 2 but not with level 3.
bool IsKind(const TmtDocStyleTemplate& t, TmtStyleTemplateKind aKind, int aLevel)
{
    int level = 0;
    if (KzRichViewUtils::StyleTemplateKindOfName(t.Name, &level) != aKind)
        return false;
    return aKind != rvstkHeading || level == aLevel;
}

} // namespace

// Splits each block at Unicode word boundaries and counts the pieces that hold at least one letter
// or digit. "Hello, 2 dogs!" falls into "Hello", ",", " ", "2", " ", "dogs" and "!", which makes
// 3. A word never spans two blocks.
int TWordCounter::CalcWordCount(const QTextDocument* aDoc)
{
    // Reset first, so one counter can be used for several documents.
    FCount = 0;
    if (!aDoc)
        return 0;
    // Every block of the document in order, table cells included.
    for (QTextBlock b = aDoc->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        if (text.isEmpty())
            continue;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
        qsizetype start = 0;
        while (finder.toNextBoundary() >= 0) {
            const qsizetype end = finder.position();
            for (qsizetype i = start; i < end; ++i)
                if (text[i].isLetterOrNumber()) {
                    ++FCount;
                    break;
                }
            start = end;
            if (end >= text.size())
                break;
        }
    }
    return FCount;
}

namespace KzRichViewUtils {

int GetWordCount(const QTextDocument* aDoc)
{
    TWordCounter counter;
    return counter.CalcWordCount(aDoc);
}

// Starting from the root frame reaches the whole document, nested tables included.
int GetCharCount(const QTextDocument* aDoc) { return aDoc ? FrameCharCount(aDoc->rootFrame()->begin()) : 0; }

int GetCharCount(const QTextTableCell& aCell) { return aCell.isValid() ? FrameCharCount(aCell.begin()) : 0; }

TmtStyleTemplateKind StyleTemplateKindOfName(const QString& aName, int* aLevel)
{
    if (aLevel)
        *aLevel = 0;
    // Outer spaces and letter case do not matter: " Heading 3 " is read as "heading 3" and gives
    // rvstkHeading with level 3.
    const QString n = aName.trimmed().toLower();
    static const QLatin1String heading("heading ");
    // Exactly one character may follow the prefix. "heading 0" passes this test but fails the
    // digit range; "heading 10" is too long, matches nothing in the table below either, and also
    // ends as rvstkNone.
    if (n.startsWith(heading) && n.size() == heading.size() + 1) {
        const QChar d = n.back();
        if (d >= u'1' && d <= u'9') {
            if (aLevel)
                *aLevel = d.unicode() - u'0';
            return rvstkHeading;
        }
        return rvstkNone;
    }
    static const struct {
        const char* Name;
        TmtStyleTemplateKind Kind;
    } names[] = { { "normal", rvstkNormal }, { "hyperlink", rvstkHyperlink }, { "header", rvstkHeader },
        { "footer", rvstkFooter }, { "caption", rvstkCaption },
        { "endnote reference", rvstkEndnoteReference }, { "footnote reference", rvstkFootnoteReference },
        { "endnote text", rvstkEndnoteText }, { "footnote text", rvstkFootnoteText } };
    for (const auto& e : names)
        if (n == QLatin1String(e.Name))
            return e.Kind;
    return rvstkNone;
}

// The reverse of StyleTemplateKindOfName for the kinds it knows. aLevel goes into the heading name
// unchecked, so only 1 to 9 give a name that is recognised again. rvstkNone gives an empty string,
// which FindTextStyleIndexByKind takes as "nothing to find".
QString StandardStyleTemplateName(TmtStyleTemplateKind aKind, int aLevel)
{
    switch (aKind) {
    case rvstkNormal:
        return QStringLiteral("Normal");
    case rvstkHeading:
        return QStringLiteral("heading %1").arg(aLevel);
    case rvstkHyperlink:
        return QStringLiteral("Hyperlink");
    case rvstkHeader:
        return QStringLiteral("header");
    case rvstkFooter:
        return QStringLiteral("footer");
    case rvstkCaption:
        return QStringLiteral("caption");
    case rvstkEndnoteReference:
        return QStringLiteral("endnote reference");
    case rvstkFootnoteReference:
        return QStringLiteral("footnote reference");
    case rvstkEndnoteText:
        return QStringLiteral("endnote text");
    case rvstkFootnoteText:
        return QStringLiteral("footnote text");
    case rvstkNone:
        break;
    }
    return QString();
}

// The first match wins when several templates share a kind; -1 when there is none.
int FindStyleTemplateIndexByKind(const TmtDocStyleSheet& aSheet, TmtStyleTemplateKind aKind, int aLevel)
{
    for (int i = 0; i < aSheet.StyleTemplates.size(); ++i)
        if (IsKind(aSheet.StyleTemplates[i], aKind, aLevel))
            return i;
    return -1;
}

const TmtDocStyleTemplate* FindStyleTemplateByKind(
    const TmtDocStyleSheet& aSheet, TmtStyleTemplateKind aKind, int aLevel)
{
    const int i = FindStyleTemplateIndexByKind(aSheet, aKind, aLevel);
    // Points into the sheet's own list, so the pointer must not be kept across a change to the
    // templates.
    return i < 0 ? nullptr : &aSheet.StyleTemplates[i];
}

int FindTextStyleIndexByKind(const TmtDocStyleSheet& aSheet, TmtStyleTemplateKind aKind, int aLevel)
{
    const QString name = StandardStyleTemplateName(aKind, aLevel);
    if (name.isEmpty())
        return -1;
    // Unlike the template search, this compares with the standard name exactly, letter case
    // included: a text style called "Heading 1" is not found for "heading 1".
    for (int i = 0; i < aSheet.TextStyles.size(); ++i)
        if (aSheet.TextStyles[i].StyleName == name)
            return i;
    return -1;
}

const TmtDocTextStyle* FindTextStyleByKind(
    const TmtDocStyleSheet& aSheet, TmtStyleTemplateKind aKind, int aLevel)
{
    const int i = FindTextStyleIndexByKind(aSheet, aKind, aLevel);
    return i < 0 ? nullptr : &aSheet.TextStyles[i];
}

int GetParaStyleNoForStyleTemplate(TmtDocStyleSheet& aSheet, const TmtDocStyleTemplate& aTemplate,
    TmtParaAlignment aAlignment, const TmtStylePropMask& aMask)
{
    TmtDocParaStyle s;
    // The alignment counts only when the mask names it; otherwise the style starts from its
    // default. The mask bits are stored as modified properties before the template is applied, so
    // ApplyToParaStyle already sees them.
    if (aMask.Props & rvpiAlignment)
        s.Alignment = aAlignment;
    s.ModifiedProperties = aMask.Props & AllParaProps;
    s.Flags = aMask.Flags;
    s.StyleTemplateId = aTemplate.Id;
    s.StyleName = aTemplate.Name;
    aTemplate.ApplyToParaStyle(s);
    return aSheet.FindParaStyle(s, true);
}

int GetTextStyleNoForStyleTemplate(TmtDocStyleSheet& aSheet, const TmtDocStyleTemplate& aTemplate,
    const TmtDocStyleTemplate* aParaTemplate, const TmtStylePropMask& aMask, TColor aColor,
    const QString& aNewName)
{
    TmtDocTextStyle s;
    if (aMask.Props & rvfiColor)
        s.Color = aColor;
    s.ModifiedProperties = aMask.Props & AllTextProps;
    s.Flags = aMask.Flags;
    s.StyleName = aTemplate.Name;
    aTemplate.ApplyToTextStyle(s, aParaTemplate);
    s.StyleTemplateId = aTemplate.Id;
    // -1 stands for no paragraph template.
    s.ParaStyleTemplateId = aParaTemplate ? aParaTemplate->Id : -1;
    const int no = aSheet.FindTextStyle(s, true);
    // The search runs under the template's name; the new name is put on the style at the returned
    // index afterwards. Callers that need a fixed name can therefore look the style up by it
    // later.
    if (no >= 0 && !aNewName.isEmpty())
        aSheet.TextStyles[no].StyleName = aNewName;
    return no;
}

void EnsureHeadingTextStylesExist(TmtDocStyleSheet& aSheet)
{
    for (int level = 1; level <= 9; ++level) {
        if (FindTextStyleIndexByKind(aSheet, rvstkHeading, level) >= 0)
            continue;
        const int t = FindStyleTemplateIndexByKind(aSheet, rvstkHeading, level);
        // A level without a template gets no text style, so the standard templates should be in
        // the sheet before this is called.
        if (t < 0)
            continue;
        // A copy: the sheet (which holds the template) is changed by the call.
        const TmtDocStyleTemplate tmpl = aSheet.StyleTemplates[t];
        // Passing the standard name matters when the template is spelled differently, such as
        // "Heading 1": the exact search at the top of the loop then finds the style on the next
        // call and the level is skipped.
        GetTextStyleNoForStyleTemplate(aSheet, tmpl, nullptr, TmtStylePropMask(), clBlack,
            StandardStyleTemplateName(rvstkHeading, level));
    }
}

void EnsureStandardStyleTemplates(QList<TmtDocStyleTemplate>& aTemplates)
{
    // New ids start above the highest one in use, so existing references stay valid: with ids 0
    // and 4 present, the first added template gets 5.
    int nextId = 0;
    for (const TmtDocStyleTemplate& t : aTemplates)
        nextId = std::max(nextId, t.Id + 1);
    for (const TStdTemplate& std : kStdTemplates) {
        // Existing templates are left untouched, even when their properties differ from the
        // standard. As added templates carry recognisable names, a second call adds nothing.
        const bool present = std::any_of(aTemplates.cbegin(), aTemplates.cend(),
            [&](const TmtDocStyleTemplate& t) { return IsKind(t, std.Kind, std.Level); });
        if (present)
            continue;
        TmtDocStyleTemplate t;
        t.Id = nextId++;
        t.Name = StandardStyleTemplateName(std.Kind, std.Level);
        t.QuickAccess = std.QuickAccess;
        SetStandardProps(t, std.Kind, std.Level);
        aTemplates.append(t);
    }
}

void LoadRVStyleFromStrings(TmtDocStyleSheet& aSheet, const QStringList& aLines, const QString& aSection)
{
    TmtIniFile ini;
    ini.SetStrings(aLines);
    aSheet.LoadFromIni(ini, aSection);
}

void SetListLevelIndents(QList<TmtDocListLevel>& aLevels, int aStep, int aFirst)
{
    // The text of one level starts where the marker of the next one stands. With a step of 24,
    // level 0 has marker 0 and text 24, level 1 has marker 24 and text 48.
    for (int i = 0; i < aLevels.size(); ++i) {
        aLevels[i].MarkerIndent = aStep * i;
        aLevels[i].LeftIndent = aStep * i + aStep;
        aLevels[i].FirstIndent = aFirst;
    }
}

void CopyRichViewToReportRichView(const QTextDocument* aSource, QTextDocument* aReport)
{
    if (!aSource || !aReport)
        return;
    // The report is emptied before anything is carried over. The page size is not copied from the
    // source, so FitPicturesToPageWidth depends on the report having its own.
    aReport->clear();
    aReport->setDefaultFont(aSource->defaultFont());
    aReport->setDefaultTextOption(aSource->defaultTextOption());
    aReport->setIndentWidth(aSource->indentWidth());
    // Pictures are drawn from the document's resources: carry them over first.
    for (QTextBlock b = aSource->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl url(f.toImageFormat().name());
            const QVariant res = aSource->resource(QTextDocument::ImageResource, url);
            if (res.isValid())
                aReport->addResource(QTextDocument::ImageResource, url, res);
        }
    QTextCursor c(aReport);
    c.insertFragment(QTextDocumentFragment(aSource));
}

double GetRichViewAvailableWidth(const QTextDocument* aDoc)
{
    // 0 also tells the caller that no page width is set, which is different from a page whose
    // margins leave no room only in its cause.
    if (!aDoc || aDoc->pageSize().width() <= 0)
        return 0;
    const QTextFrameFormat root = aDoc->rootFrame()->frameFormat();
    const double w
        = aDoc->pageSize().width() - 2 * aDoc->documentMargin() - root.leftMargin() - root.rightMargin();
    return std::max(0.0, w);
}

void FitPicturesToPageWidth(QTextDocument* aReport)
{
    const double W = GetRichViewAvailableWidth(aReport);
    if (W <= 0)
        return;
    struct TFix {
        int Pos;
        int Len;
        QTextImageFormat Format;
    };
    // Changes are collected first and applied after the walk, since changing a format while
    // iterating could disturb the fragments being visited. Formats do not alter the text, so the
    // stored positions stay right.
    std::vector<TFix> fixes;
    for (QTextBlock b = aReport->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // The width that indents and margins take from the line. A left margin of 10, one indent
        // step of 40 and a right margin of 10 give 60. A negative first-line indent counts as 0.
        double e = 0;
        if (const QTextList* list = b.textList()) {
            // In a list, the list's own indent is used in place of the block's.
            const double listIndent = list->format().indent() * aReport->indentWidth();
            e = std::max(0.0, bf.textIndent()) + listIndent + bf.leftMargin()
                + (b.textDirection() == Qt::RightToLeft ? bf.leftMargin() : bf.rightMargin());
        } else {
            e = std::max(0.0, bf.textIndent()) + bf.leftMargin() + bf.indent() * aReport->indentWidth()
                + bf.rightMargin();
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.charFormat().isImageFormat())
                continue;
            QTextImageFormat img = frag.charFormat().toImageFormat();
            const QVariant res = aReport->resource(QTextDocument::ImageResource, QUrl(img.name()));
            QSizeF natural;
            // The pixmap is tried only when the image gave no size. If neither does, the natural
            // size stays invalid and a picture without a width in its format is skipped below.
            if (res.canConvert<QImage>())
                natural = res.value<QImage>().size();
            if (natural.isEmpty() && res.canConvert<QPixmap>())
                natural = res.value<QPixmap>().size();
            // A size set in the format takes precedence over the picture's natural size.
            const double w = img.width() > 0 ? img.width() : natural.width();
            if (w <= 0 || w + e <= W)
                continue;
            const double h = img.height() > 0 ? img.height() : natural.height();
            // With W 500 and e 60, a picture of 600 by 300 becomes 440 wide and 300 * 440 / 600 =
            // 220 high. When the indents use up the page, the width stops at 1 instead of going to
            // zero or below.
            const double newW = std::max(1.0, W - e);
            img.setWidth(newW);
            // An unknown height is left unset rather than guessed.
            if (h > 0)
                img.setHeight(double(std::llround(h * newW / w)));
            fixes.push_back({ frag.position(), frag.length(), img });
        }
    }
    for (const TFix& f : fixes) {
        QTextCursor c(aReport);
        c.setPosition(f.Pos);
        // Selects the whole fragment, so neighbouring pictures that share one format are changed
        // together.
        c.setPosition(f.Pos + f.Len, QTextCursor::KeepAnchor);
        c.setCharFormat(f.Format);
    }
}

} // namespace KzRichViewUtils
