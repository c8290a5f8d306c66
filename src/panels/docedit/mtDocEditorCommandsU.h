#pragma once

// The command set of the topic document editor: character, paragraph, style,
// insert and table commands over one QTextEdit, their menus ("&File", "&Edit",
// "&Font", "&Paragraph", "F&ormat", "&Insert", "&Table", "T&ools") and the two
// toolbars "Editor - Standard" and "Editor - Formatting".
//
// Every command is one step of the editor's own undo (an edit block) and
// changes the document, so the editor's write-back stores it like typing.
// Enabled and checked states follow the caret (UpdateState, run on every
// caret, selection and format change). Commands that ask the user (colours,
// fonts, files, addresses, table size) do so in their action; the operation
// behind each of them is public, so callers and tests give the values.
//
// Captions are the texts "sDocEdit_<action name>" of the language file.
// Style numbers of the map-wide sheet travel in the document's formats
// (TmmDocXml::kTextStyleNoProperty / kParaStyleNoProperty). The sheet is not
// owned and may be null (style commands are then off). GUI thread only.

#include <QHash>
#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QImage;
class QKeySequence;
class QMenu;
class QMenuBar;
class QTextCursor;
class QTextEdit;
class QTextTable;
class QToolBar;
class QToolButton;
class QWidget;
class TmtDocStyleSheet;
class TfrmNotesFindDialog;

class TmtDocEditorCommands : public QObject {
    Q_OBJECT
public:
    TmtDocEditorCommands(QWidget* aForm, QTextEdit* aEdit, TmtDocStyleSheet* aSheet);

    // A command of the form (scoped to it), captioned from the language file.
    QAction* AddAction(const QString& aName, int aIcon, const QKeySequence& aShortcut,
        std::function<void()> aRun, bool aCheckable = false);
    QAction* Action(const QString& aName) const { return FActions.value(aName); }
    static QString Caption(const QString& aName);

    // Fills the menu bar and the two toolbars; the form's own commands
    // ("actHide", "actImportHint", "actInsertFile", "actInsertDateTime",
    // "actLiveSpelling") must exist by then.
    void BuildMenusAndToolbars(QMenuBar* aMenuBar, QToolBar* aStandard, QToolBar* aFormatting);
    void UpdateState();
    // Runs the enabled command whose shortcut is aKey; false when none has it.
    // The editor's key handler asks this, since a main window may keep menu
    // keys from the shortcut system while the editor has the focus.
    bool TriggerShortcut(const QKeySequence& aKey);
    // True when an enabled command of the editor answers aKey.
    bool HasShortcut(const QKeySequence& aKey) const;

    QComboBox* StyleBox() const { return FStyleBox; }
    QFontComboBox* FontBox() const { return FFontBox; }
    QComboBox* SizeBox() const { return FSizeBox; }

    // ---- character commands (the selection, or the format typed next)
    // Changes the character format of every run of the selection by aChange.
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
    void RemoveHyperlinks();

    // ---- paragraph commands (every paragraph the selection touches)
    void SetAlignment(Qt::Alignment aAlign);
    // By one step (360 twips) left or right; never below 0.
    void ChangeIndent(int aDelta);
    void SetLineSpacing(int aPercent);
    void SetParagraphBackColor(const QColor& aColor);
    // Indents and spacing in document pixels (96 per inch).
    void SetParagraphSpacing(double aLeft, double aRight, double aFirst, double aBefore, double aAfter);
    void ToggleList(bool aNumbered);
    // Text and paragraph formats back to the "Normal" text style and the
    // first paragraph style; list membership and links stay.
    void ClearFormat();

    // ---- style templates of the map-wide sheet
    // Paragraph templates ("Normal", headings...) apply to whole paragraphs,
    // character templates ("Hyperlink"...) to the selection. False when the
    // template does not exist.
    bool ApplyStyleTemplate(const QString& aName);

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
    // A link to aUrl in the sheet's "Hyperlink" text style (blue, underlined
    // without one).
    QTextCharFormat LinkFormat(const QString& aUrl) const;
    // The find and replace dialog of the editor (made on first use).
    TfrmNotesFindDialog* FindDialog();

    // ---- table (the table at the caret; the selected cells when cells are selected)
    void InsertRows(bool aBelow);
    void InsertColumns(bool aRight);
    void DeleteRows();
    void DeleteColumns();
    void DeleteTable();
    void MergeCells();
    void SplitCells();
    void SelectTablePart(int aWhat); // 0 table, 1 rows, 2 columns, 3 cell
    // QTextCharFormat::AlignTop, AlignMiddle or AlignBottom; AlignNormal
    // returns the cells to the default.
    void SetCellAlignment(QTextCharFormat::VerticalAlignment aAlign);

private:
    // The cells a command works on: the selected cells, or the cell at the caret.
    struct TCellRange {
        QTextTable* Table = nullptr;
        int Row = 0, Rows = 0, Col = 0, Cols = 0;
    };
    static TCellRange CellRangeAt(const QTextCursor& aCursor);

    void CreateCommands();
    void CreateBoxes();
    QToolButton* ColorButton(const QString& aName, int aIcon, int aWhich);
    QMenu* ColorMenu(QWidget* aParent, int aWhich);
    void ApplyColor(int aWhich, const QColor& aColor);
    void RunColorDialog(int aWhich);
    void RunFontDialog();
    void RunParagraphDialog();
    void RunInsertTableDialog();
    void RunInsertPicture();
    void RunInsertHyperlink();
    void FillStyleMenu(QMenu* aMenu);
    void RefreshStyleBox();
    // Runs aWork on every block the selection touches, as one undo step.
    void ForEachBlock(const std::function<void(QTextCursor&)>& aWork);
    QTextCharFormat NormalCharFormat() const;
    bool Editable() const;

    QWidget* FForm;
    QTextEdit* FEdit;
    TmtDocStyleSheet* FSheet;
    QHash<QString, QAction*> FActions;
    QActionGroup* FAlignGroup = nullptr;
    QActionGroup* FSpacingGroup = nullptr;
    QComboBox* FStyleBox = nullptr;
    QFontComboBox* FFontBox = nullptr;
    QComboBox* FSizeBox = nullptr;
    QColor FLastColor[3];
    TfrmNotesFindDialog* FFindDialog = nullptr;
    int FPictureNo = 0;
    bool FUpdating = false;
};
