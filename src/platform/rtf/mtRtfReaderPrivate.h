#pragma once

// Shared by the RTF reader's units only: the group state the parser keeps and
// the document builder that turns parsed paragraphs into QTextDocument blocks.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextList>
#include <QTextListFormat>
#include <QTextOption>
#include <array>
#include <functional>

class QTextDocument;
class QTextTable;

// Where the text of the current group goes.
enum class TRtfDest : unsigned char {
    Normal, // document text
    Skip, // ignored with everything below it
    FontTable,
    ColorTable,
    Pict,
    FieldInst,
    ListTable,
    List,
    ListLevel,
    ListLevelText,
    ListOverrideTable,
    ListOverride,
    Pn,
    PnTextBefore,
    PnTextAfter,
    Upr, // ANSI half of \upr: ignored until its \ud
};

// Character properties of a group. Colours are colour-table indices (0 = automatic).
struct TRtfCharState {
    int Font = -1; // font-table index; -1 = the document's \deff
    int HalfPoints = 24;
    int Fg = 0;
    int Bg = 0;
    bool Bold = false;
    bool Italic = false;
    bool Strike = false;
    bool Hidden = false;
    QTextCharFormat::UnderlineStyle Underline = QTextCharFormat::NoUnderline;
    int VAlign = 0; // 0 normal, 1 superscript, 2 subscript
    QString Href; // set inside the result of a HYPERLINK field
    bool operator==(const TRtfCharState&) const = default;
};

// Old-style paragraph numbering (\pn).
struct TRtfPn {
    bool Active = false;
    int Level = 1; // 1-9; 0 = \pnlvlcont (inside a list, no marker)
    bool Bullet = false;
    QTextListFormat::Style Style = QTextListFormat::ListDecimal;
    QString Before;
    QString After;
    int Start = 1;
    int Font = -1;
};

// Paragraph properties of a group. Lengths in twips.
struct TRtfParaState {
    int Align = 0; // 0 left, 1 centre, 2 right, 3 justified
    int Li = 0;
    int Ri = 0;
    int Fi = 0;
    int Sb = 0;
    int Sa = 0;
    int Sl = 0;
    bool SlMult = false;
    QList<QTextOption::Tab> Tabs; // positions in pixels
    QTextOption::TabType NextTabType = QTextOption::LeftTab;
    bool InTable = false;
    bool PageBreakBefore = false;
    bool Rtl = false;
    int Ls = 0;
    int Ilvl = 0;
    // Word's outline level: 0-8 a heading of level 1-9, else body text.
    int OutlineLevel = -1;
    TRtfPn Pn;
};

struct TRtfGroupState {
    TRtfDest Dest = TRtfDest::Normal;
    bool DestOwner = false; // this group opened Dest (its close finishes the destination)
    int Uc = 1;
    TRtfCharState Chr;
    TRtfParaState Para;
};

// One level of a \listtable list, already turned into Qt terms.
struct TRtfListLevel {
    // \levelnfc255: the level shows no number and no bullet (LibreOffice ties
    // its headings to such an outline list); its paragraphs are in no list.
    bool None = false;
    QTextListFormat::Style Style = QTextListFormat::ListDisc;
    QString Prefix;
    QString Suffix;
    int Start = 1;
};

// The list a paragraph belongs to, resolved by the parser.
struct TRtfListItem {
    bool Active = false;
    bool FromTable = false; // \ls (else \pn)
    int Ls = 0;
    int Level = 0; // 0-8
    QTextListFormat Format;
};

// List start numbers have no Qt 6.4 property; kept here so a written list starts where it did.
constexpr int kRtfListStartProperty = QTextFormat::UserProperty + 0x5274;

// Builds the document from parsed paragraphs. A paragraph's block format is set
// when it ends (\par, \cell, end of input); a paragraph that was ended opens its
// successor block only when content arrives, so a final \par adds no empty block.
class TRtfDocBuilder {
public:
    using TListResolver = std::function<TRtfListItem(const TRtfParaState&)>;

    TRtfDocBuilder(QTextDocument* doc, TListResolver resolver);

    void InsertText(const QString& text, const QTextCharFormat& fmt, const TRtfParaState& para);
    void InsertImage(const QTextImageFormat& fmt, const TRtfParaState& para);
    void EndParagraph(const TRtfParaState& para, const QTextCharFormat& fmt);
    // \page: ends the paragraph unless one just ended; the next one starts a page.
    void PageBreak(const TRtfParaState& para, const QTextCharFormat& fmt);
    // One object character (a note's mark) of format fmt.
    void InsertObject(const QTextCharFormat& fmt, const TRtfParaState& para);

    void ResetRowDefinition();
    void AddCellBoundary(int twips);
    void EndCell(const TRtfParaState& para, const QTextCharFormat& fmt);
    void EndRow();
    void SetTableBorders() { FRowHasBorders = true; }
    // How many \\row words the input holds: an upper bound of the rows still to
    // come, which sizes the batches of rows a table grows by.
    void SetRowWords(qsizetype aCount) { FRowWordsLeft = aCount; }

    void Finish();

private:
    void Prepare(const TRtfParaState& para, bool forceTable = false);
    void ApplyBlock(const TRtfParaState& para, const QTextCharFormat& fmt);
    void ApplyList(const TRtfListItem& item);
    // Adds the current block to `list`, or to a new list (also when `list` is full).
    QTextList* AddToList(QTextList* list, const QTextListFormat& format);
    static bool SameListKind(const QTextListFormat& a, const QTextListFormat& b);
    QTextBlockFormat BlockFormat(const TRtfParaState& para, const TRtfListItem& item) const;
    void StartTable();
    void EnsureCell();
    void EndTable();

    QTextDocument* FDoc;
    QTextCursor FCur;
    TListResolver FResolve;
    bool FPending = false; // the current block was ended
    bool FBlockUsed = false; // the current block got content since it started
    bool FPageBreakNext = false;
    TRtfParaState FLastPara;
    QTextCharFormat FLastChar;

    QTextTable* FTable = nullptr;
    int FRow = 0;
    int FCol = 0;
    bool FNeedMove = false; // the cursor still sits in the previous cell
    bool FRowEnded = false;
    bool FNextRowDefined = false; // a \trowd came after the last \row: the table goes on
    QList<int> FCellX; // right cell boundaries of the current row definition, twips
    bool FRowHasBorders = false;
    qsizetype FRowWordsLeft = 0;

    // Qt deletes a list whose last block leaves it; guarded pointers notice.
    using TLevelLists = std::array<QPointer<QTextList>, 9>;
    QHash<int, TLevelLists> FTableLists; // \ls -> list of each level
    QPointer<QTextList> FPnList;
    QPointer<QTextList> FPrevList; // list of the previous paragraph

    static constexpr int kMaxListItems = 500;
};
