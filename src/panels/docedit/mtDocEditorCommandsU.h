#pragma once

// The command set of the topic document editor: one table of commands (name,
// glyph, shortcut, enabling rule, checked rule, handler), the menus ("&File",
// "&Edit", "&Font", "&Paragraph", "F&ormat", "&Insert", "&Table", "T&ools")
// and the two toolbars "Editor - Standard" and "Editor - Formatting" built
// from it. Adding a command touches its row in CreateCommands and its place in
// the menu layout.
//
// Every command that changes the document is one step of the editor's own
// undo (an edit block), so one Ctrl+Z takes it back and the editor's
// write-back stores it like typing. Character commands work on the selection;
// without one, on the word the caret stands in (on the format typed next when
// the caret is not inside a word). Enabled and checked states are computed in
// one pass (UpdateState) from one snapshot of the caret (TmtDocEditState),
// after every caret, selection, format and undo change.
//
// Commands that ask the user (colours, fonts, files, sizes, names) do so in
// their handler; the operation behind each of them is public, so callers and
// tests can give the values. Captions are the texts "sDocEdit_<name>" of the
// language file. Style numbers of the map-wide sheet travel in the document's
// formats (TmmDocXml::kTextStyleNoProperty / kParaStyleNoProperty). The sheet
// is not owned and may be null (style commands then do nothing). GUI thread
// only.

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QImage;
class QMenu;
class QMenuBar;
class QMimeData;
class QTextEdit;
class QTextTable;
class QTextTableCell;
class QToolBar;
class QToolButton;
class QWidget;
class TmtDocStyleSheet;
class TfrmNotesFindDialog;
class TfrmDocInspectStyles;

// What the enabling and checked rules look at: the caret and selection of
// the moment.
struct TmtDocEditState {
    bool Edit = false; // the document may be changed
    bool Sel = false; // text is selected
    bool Table = false; // the caret (or the selection) is in a table
    bool CellSel = false; // more than one cell is selected
    bool Merged = false; // the caret's cell spans several cells
    bool SplitRow = false; // the caret's row is not the table's first
    bool Picture = false; // the selection is one picture
    bool Note = false; // the selection is a note's mark, or the caret stands just after one
    bool Link = false; // a link at the caret or in the selection
    bool PageBreak = false; // a paragraph of the selection starts a new page
    bool Undo = false;
    bool Redo = false;
    bool Paste = false; // the clipboard holds something the editor takes
    bool PasteText = false; // ... and it has text
    QTextCharFormat Char; // the format at the caret
    QFont Font; // ... with the document's font for what it does not set
    QTextBlockFormat Block; // the caret's paragraph
    int ListStyle = 0; // the caret's list style (0: no list)
    QTextCharFormat Cell; // the caret's table cell
    double TableBorder = 0; // the border width of the caret's table
    QTextFrameFormat Root; // the document's root frame (the page)
};

// The rule that enables a command.
enum class TmtDocRule {
    Always, // nothing to change (view and search commands)
    Edit, // the document may be changed
    EditSel, // ... and text is selected
    Sel, // text is selected
    Undo,
    Redo,
    Paste,
    PasteText,
    PageBreak,
    Table,
    SplitRow,
    CellSel,
    Merged,
    Picture,
    Object, // a picture is selected or the caret is in a table
    Note,
    Link
};

// The editor's own commands that the form carries out (set by the form;
// empty functions do nothing).
struct TmtDocEditorHost {
    std::function<void()> Hide;
    std::function<void()> ImportHint;
    std::function<void()> InsertFile;
    std::function<void()> InsertDateTime;
    std::function<void()> ToggleLiveSpelling;
    std::function<bool()> LiveSpellingOn;
    std::function<void()> CheckSpelling;
    // Opens the note at the caret in the note editor below the document.
    std::function<void()> EditNote;
    std::function<void()> ToggleRuler;
    std::function<bool()> RulerShown;
    // Pastes clipboard content (one format of it) as Ctrl+V does: within the
    // editor's limits.
    std::function<void(const QMimeData*)> Paste;
    // Copies the selection to the clipboard (aCut: and takes it out).
    std::function<void(bool aCut)> Copy;
    // Replace All of the find dialog; the count replaced.
    std::function<int()> ReplaceAll;
    // Undo (aRedo: Redo), a long edit whole.
    std::function<void(bool aRedo)> UndoRedo;
};

class TmtDocEditorCommands : public QObject {
    Q_OBJECT
public:
    TmtDocEditorCommands(QWidget* aForm, QTextEdit* aEdit, TmtDocStyleSheet* aSheet, TmtDocEditorHost aHost);
    ~TmtDocEditorCommands() override;

    // One row of the command table.
    struct TCommand {
        QString Name;
        int Glyph = 0; // code point of the icon font; 0: none
        QKeySequence Key;
        TmtDocRule Rule = TmtDocRule::Edit;
        std::function<bool(const TmtDocEditState&)> Checked; // empty: not checkable
        std::function<void()> Run;
    };

    QAction* Action(const QString& aName) const { return FActions.value(aName); }
    // Every command of the table, in table order.
    const QList<TCommand>& Commands() const { return FCommands; }
    static QString Caption(const QString& aName);

    // Fills the menu bar and the two toolbars.
    void BuildMenusAndToolbars(QMenuBar* aMenuBar, QToolBar* aStandard, QToolBar* aFormatting);
    // The state of the caret now, and the enabled and checked states that follow.
    TmtDocEditState CurrentState() const;
    static bool RuleHolds(TmtDocRule aRule, const TmtDocEditState& aState);
    void UpdateState();
    // Runs the enabled command whose shortcut is aKey; false when none has it.
    // The editor's key handler asks this, since a main window may keep menu
    // keys from the shortcut system while the editor has the focus.
    bool TriggerShortcut(const QKeySequence& aKey);
    // True when a command of the editor, enabled or not, answers aKey.
    bool HasShortcut(const QKeySequence& aKey) const;

    QComboBox* StyleBox() const { return FStyleBox; }
    QFontComboBox* FontBox() const { return FFontBox; }
    QComboBox* SizeBox() const { return FSizeBox; }
    bool ShowGridLines() const { return FShowGridLines; }

    // ---- character commands (the selection, the word at the caret, or the format typed next)
    void ModifyCharFormats(const std::function<void(QTextCharFormat&)>& aChange);
    void SetFontFamily(const QString& aFamily);
    void SetFontSize(double aPoints);
    // aDelta > 0: each run to its next larger size of the size list (or by
    // one point with aByOnePoint); aDelta < 0 smaller. 1..1638 pt.
    void StepFontSize(int aDelta, bool aByOnePoint);
    // An invalid colour returns the runs to the colour of their text style.
    void SetTextColor(const QColor& aColor);
    void SetTextBackColor(const QColor& aColor);
    // The runs back to the "Normal" text style; links stay links.
    void ClearTextFormat();
    // The links of the selection, or the whole link at the caret, become plain text.
    void RemoveHyperlinks();
    // Shift+F3 on the selection (or the word at the caret): all lower case
    // becomes Title Case, all upper case lower case, anything else UPPER
    // CASE. Returns the case applied: 0 lower, 1 title, 2 upper; -1 nothing.
    int CycleCharacterCase();

    // ---- paragraph commands (every paragraph the selection touches)
    void SetAlignment(Qt::Alignment aAlign, bool aDistribute = false);
    // By one step (360 twips) left or right; never below 0.
    void ChangeIndent(int aDelta);
    void SetLineSpacing(int aPercent);
    void SetParagraphBackColor(const QColor& aColor);
    // Indents and spacing in document pixels (96 per inch).
    void SetParagraphSpacing(double aLeft, double aRight, double aFirst, double aBefore, double aAfter);
    // The left, first-line (relative to left) and right indents, in document pixels.
    void SetIndents(double aLeft, double aFirst, double aRight);
    // Border (width 0: none) and background of the paragraphs; aSides: TmmDocSides bits.
    void SetParagraphBorder(
        double aWidth, const QColor& aColor, int aPenStyle, double aPadding, int aSides, const QColor& aBack);
    void SetWordWrap(bool aWrap);
    // TmmDocClear.
    void SetTextFlow(int aClear);
    void ToggleList(bool aNumbered);
    // The selected paragraphs into a list of that style (QTextListFormat::Style;
    // 0 takes them out of their list), with a prefix and suffix around numbers.
    void ApplyListStyle(int aStyle, const QString& aPrefix = QString(), const QString& aSuffix = QString());
    // Text and paragraph formats back to the "Normal" text style and the
    // first paragraph style; list membership and links stay.
    void ClearFormat();

    // ---- style templates of the map-wide sheet
    // Paragraph templates ("Normal", headings...) apply to whole paragraphs,
    // character templates ("Hyperlink"...) to the selection. False when the
    // template does not exist.
    bool ApplyStyleTemplate(const QString& aName);
    // A new template of the sheet named aName with the caret's text and
    // paragraph look (character template with aCharacterOnly), applied at
    // once; false when the name is empty or taken.
    bool AddStyleTemplate(const QString& aName, bool aCharacterOnly);

    // ---- the page
    // An invalid colour removes the background colour; a null picture the picture.
    void SetBackground(const QColor& aColor, const QImage& aPicture, int aStyle);
    void SetBackgroundColor(const QColor& aColor);
    // Fill colour of what is selected: 0 text, 1 paragraph, 2 cell, 3 table.
    void SetFillColor(int aTarget, const QColor& aColor);

    // ---- insert
    void InsertTable(int aRows, int aColumns);
    // The picture is kept inside the document; wider ones are shown at the
    // editor's width.
    void InsertPicture(const QImage& aImage);
    // With a selection the selected text becomes the link, else aText (or
    // the address) is inserted. An empty address removes the link at the caret.
    void InsertHyperlink(const QString& aUrl, const QString& aText = QString());
    void InsertHorizontalLine();
    void InsertPageBreak();
    void RemovePageBreak();
    void PasteAsText();
    // Pastes the clipboard's aFormat ("text/html", "text/rtf", "text/plain", "image").
    bool PasteAs(const QMimeData* aData, const QString& aFormat);
    void InsertSymbol(const QString& aText);
    // A footnote or endnote mark at the caret with aBody (a document in stored form).
    void InsertNote(int aKind, const QByteArray& aBody);
    // Replaces the text of the note at aPosition.
    void SetNoteBody(int aPosition, const QByteArray& aBody);
    // The position of the note's mark the state calls current; -1 when none.
    int NoteAtCaret() const;
    // A field at the caret (TmmDocFieldKind); aName and aFormat for counters.
    void InsertField(int aKind, const QString& aName = QString(), const QString& aNumberFormat = QString());
    // Marks the selection (or the character at the caret) with the bookmark
    // aName (letters, digits and "_"); false for a name that is not valid.
    bool InsertBookmark(const QString& aName);
    void DeleteBookmark(const QString& aName);
    // Every bookmark of the document with the position it starts at.
    QList<QPair<QString, int>> Bookmarks() const;
    // A caption paragraph "<label> <number> <text>" above or below the
    // selected picture or the caret's table.
    void InsertCaption(const QString& aLabel, const QString& aText, bool aAbove);
    // The selected picture: its size in document pixels (0: its own), float
    // position (QTextFrameFormat::Position) and vertical alignment.
    void SetPictureProperties(double aWidth, double aHeight);
    void SetPicturePosition(int aPosition, int aVAlign);
    // A link format to aUrl in the sheet's "Hyperlink" text style (blue,
    // underlined without one).
    QTextCharFormat LinkFormat(const QString& aUrl) const;
    // The find and replace dialog of the editor (made on first use).
    TfrmNotesFindDialog* FindDialog();
    // Ctrl+F / Ctrl+H: the dialog in find or replace mode, seeded with the
    // selected text; F3 finds again (the dialog when nothing was searched yet).
    void ShowFind(bool aReplace);
    void FindNext();

    // ---- table (the table at the caret; the selected cells when cells are selected)
    void InsertRows(bool aBelow);
    void InsertColumns(bool aRight);
    void DeleteRows();
    void DeleteColumns();
    void DeleteTable();
    void MergeCells();
    void SplitCells();
    // The rows from the caret's row on become a table of their own.
    void SplitTable();
    // The table becomes paragraphs, one per row, its cells separated by tabs.
    void ConvertTableToText();
    void SelectTablePart(int aWhat); // 0 table, 1 rows, 2 columns, 3 cell
    // QTextCharFormat::AlignTop, AlignMiddle or AlignBottom; AlignNormal
    // returns the cells to the default.
    void SetCellAlignment(QTextCharFormat::VerticalAlignment aAlign);
    // 0, 90, 180 or 270 degrees.
    void SetCellRotation(int aDegrees);
    void ToggleCellFlag(int aProperty);
    // aSides (TmmDocSides bits) shown (aOn) or hidden; the other sides stay.
    void SetCellBorders(int aSides, bool aOn);
    // Sorts the rows of the table (without its first row when aHeader) by
    // the text of column aColumn; false (nothing changed) when merged cells
    // stand in the way.
    bool SortTable(int aColumn, bool aAscending, bool aHeader, bool aCaseSensitive);
    // Border width, cell padding and spacing (pixels), width (0: automatic;
    // negative: percent), alignment, background and border colours.
    void SetTableProperties(double aBorder, double aPadding, double aSpacing, double aWidth,
        Qt::Alignment aAlign, const QColor& aBack, const QColor& aBorderColor);

Q_SIGNALS:
    // The grid-lines view option changed: the editor draws again.
    void ViewOptionsChanged();
    // The style sheet got a template: the map's style list changed.
    void StyleSheetChanged();

private:
    // The cells a command works on: the selected cells, or the cell at the caret.
    struct TCellRange {
        QTextTable* Table = nullptr;
        int Row = 0, Rows = 0, Col = 0, Cols = 0;
    };
    static TCellRange CellRangeAt(const QTextCursor& aCursor);
    // aWork on every cell of the range (a merged cell once).
    static void ForEachCell(const TCellRange& aRange, const std::function<void(QTextTableCell&)>& aWork);

    QAction* Add(TCommand aCommand);
    void CreateCommands();
    void CreateEditCommands();
    void CreateFormatCommands();
    void CreateInsertCommands();
    void CreateTableCommands();
    void CreateBoxes();
    QToolButton* ColorButton(const QString& aName, int aIcon, int aWhich);
    // The toolbar's Insert Table: the table-size grid at the mouse cursor.
    QToolButton* TableGridButton();
    QMenu* ColorMenu(QWidget* aParent, int aWhich);
    void ApplyColor(int aWhich, const QColor& aColor);
    // Asks for a colour starting at aStart; invalid when cancelled.
    QColor AskColor(const QColor& aStart, const QString& aTitle);
    void RunColorDialog(int aWhich);
    void RunFontDialog();
    void RunParagraphDialog();
    void RunBordersDialog();
    void RunBulletsDialog();
    void RunAddStyleDialog();
    void ToggleInspectStyles();
    void RunBackgroundDialog();
    void RunBackgroundColorDialog();
    void RunFillColorDialog();
    void RunObjectPositionDialog();
    void RunObjectPropertiesDialog();
    void RunInsertCaptionDialog();
    void RunPasteSpecialDialog();
    void RunInsertTableDialog();
    void RunInsertPicture();
    void RunInsertHyperlink();
    void RunBookmarkDialog();
    void RunSymbolDialog();
    void RunNumberDialog();
    void RunTablePropertiesDialog();
    void RunSortDialog();
    void FillStyleMenu(QMenu* aMenu);
    void RefreshStyleBox();
    // aChange on every run of aRange (cut at its ends), as one undo step.
    void ModifyCharFormatsOf(const QTextCursor& aRange, const std::function<void(QTextCharFormat&)>& aChange);
    // The change that returns a run to the "Normal" text style, keeping links,
    // objects and bookmarks.
    std::function<void(QTextCharFormat&)> ClearedTextFormat() const;
    // Runs aWork on every block the selection touches, as one undo step.
    void ForEachBlock(const std::function<void(QTextCursor&)>& aWork);
    // One object character at the caret (in place of the selection), its
    // format made from the caret's look.
    void InsertObject(const std::function<QTextCharFormat(const QTextCharFormat&)>& aFormat);
    // The selected picture's position, or -1.
    int SelectedPicture() const;
    QTextCharFormat NormalCharFormat() const;
    bool Editable() const;

    QWidget* FForm;
    QTextEdit* FEdit;
    TmtDocStyleSheet* FSheet;
    TmtDocEditorHost FHost;
    QList<TCommand> FCommands;
    QHash<QString, QAction*> FActions;
    QComboBox* FStyleBox = nullptr;
    QFontComboBox* FFontBox = nullptr;
    QComboBox* FSizeBox = nullptr;
    QColor FLastColor[3];
    TfrmNotesFindDialog* FFindDialog = nullptr;
    QPointer<TfrmDocInspectStyles> FInspector;
    int FPictureNo = 0;
    bool FUpdating = false;
    bool FUpdatePosted = false;
    bool FShowGridLines = true;
};
