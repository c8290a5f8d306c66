#pragma once

// Stateless routines over topic documents (QTextDocument) and their style
// sheet (TmtDocStyleSheet): word and character counts, the standard style
// templates and the text and paragraph styles made from them, list indents,
// copying a document for printing and fitting its pictures to the page. None
// of them owns what it is given.

#include "panels/richtext/mtDocStyleSheetU.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;
class QTextTableCell;

// Style-template kinds, recognised by the template's name (English names; the
// program has no translated template names).
enum TmtStyleTemplateKind : int {
    rvstkNone = -1,
    rvstkNormal = 0,
    rvstkHeading = 3, // "heading 1" .. "heading 9"
    rvstkHyperlink = 5,
    rvstkHeader = 26,
    rvstkFooter = 27,
    rvstkCaption = 29,
    rvstkEndnoteReference = 30,
    rvstkFootnoteReference = 31,
    rvstkEndnoteText = 32,
    rvstkFootnoteText = 33,
};

// The properties a caller sets on a style itself (the others come from the
// template) and the flag byte stored into the new style.
struct TmtStylePropMask {
    uint32_t Props = 0;
    uint8_t Flags = 0;
};

// Counts the words of a document: runs of letters, digits and joining marks
// between word boundaries (Unicode word segmentation), in every paragraph and
// table cell.
class TWordCounter {
public:
    int CalcWordCount(const QTextDocument* aDoc);

private:
    int FCount = 0;
};

namespace KzRichViewUtils {

int GetWordCount(const QTextDocument* aDoc);
// Characters of the text: each tab counts 1, tables count the characters of
// their cells (nested tables too); pictures, embedded objects, line breaks
// and paragraph ends count 0. "ab" and "cd" in two paragraphs count 4.
int GetCharCount(const QTextDocument* aDoc);
int GetCharCount(const QTextTableCell& aCell);

// The kind of a template name and, for headings, its level (1..9); rvstkNone
// for a name of no kind.
TmtStyleTemplateKind StyleTemplateKindOfName(const QString& aName, int* aLevel = nullptr);
// The standard name of a kind ("heading %d" with aLevel for headings); empty
// for rvstkNone.
QString StandardStyleTemplateName(TmtStyleTemplateKind aKind, int aLevel = 0);

// The first template of that kind (and, for headings, of that level): its
// position, or -1.
int FindStyleTemplateIndexByKind(const TmtDocStyleSheet& aSheet, TmtStyleTemplateKind aKind, int aLevel);
const TmtDocStyleTemplate* FindStyleTemplateByKind(
    const TmtDocStyleSheet& aSheet, TmtStyleTemplateKind aKind, int aLevel);
// The first text style named like the standard template of that kind and level.
int FindTextStyleIndexByKind(const TmtDocStyleSheet& aSheet, TmtStyleTemplateKind aKind, int aLevel);
const TmtDocTextStyle* FindTextStyleByKind(
    const TmtDocStyleSheet& aSheet, TmtStyleTemplateKind aKind, int aLevel);

// The number of the paragraph style made from aTemplate (found or added):
// aAlignment is used when aMask holds rvpiAlignment.
int GetParaStyleNoForStyleTemplate(TmtDocStyleSheet& aSheet, const TmtDocStyleTemplate& aTemplate,
    TmtParaAlignment aAlignment, const TmtStylePropMask& aMask);
// The number of the text style made from aTemplate in aParaTemplate (may be
// null): aColor is used when aMask holds rvfiColor; a non-empty aNewName
// renames the style found.
int GetTextStyleNoForStyleTemplate(TmtDocStyleSheet& aSheet, const TmtDocStyleTemplate& aTemplate,
    const TmtDocStyleTemplate* aParaTemplate, const TmtStylePropMask& aMask, TColor aColor,
    const QString& aNewName);

// For the levels 1 to 9: a text style "heading N" made from the heading
// template of that level, when the sheet has the template but no such style.
void EnsureHeadingTextStylesExist(TmtDocStyleSheet& aSheet);
// Adds the standard templates the list lacks ("Normal", headings 1..9,
// "Hyperlink", "header", "footer", "footnote reference", "endnote reference",
// "footnote text", "endnote text", "caption"); a template counts as present
// when one of its kind (and heading level) exists. New ids follow the highest id.
void EnsureStandardStyleTemplates(QList<TmtDocStyleTemplate>& aTemplates);

// Reads aSheet from aSection of ini lines.
void LoadRVStyleFromStrings(TmtDocStyleSheet& aSheet, const QStringList& aLines, const QString& aSection);

// Level i (from 0): marker indent aStep * i, left indent aStep * (i + 1),
// first-line indent aFirst.
void SetListLevelIndents(QList<TmtDocListLevel>& aLevels, int aStep, int aFirst);

// Replaces aReport's content with a copy of aSource (text, formats, tables,
// lists and pictures with their image resources).
void CopyRichViewToReportRichView(const QTextDocument* aSource, QTextDocument* aReport);
// The width the text of aDoc may take: its page width minus the document
// margin on both sides and the root frame's left and right margins, in
// document pixels; 0 when the document has no page size.
double GetRichViewAvailableWidth(const QTextDocument* aDoc);
// Shrinks every picture (with its paragraph's indents) that is wider than
// GetRichViewAvailableWidth to that width, keeping its aspect ratio; pictures
// that fit stay as they are.
void FitPicturesToPageWidth(QTextDocument* aReport);

} // namespace KzRichViewUtils
