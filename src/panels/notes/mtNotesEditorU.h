#pragma once

// The rich-text control of the notes sidebar: a QTextEdit that keeps notes as
// RTF (platform/rtf), with what a notes editor needs on top of Qt's:
// - pasting from other programs: RTF first (through the RTF reader, which
//   turns pictures it cannot show into placeholders), then HTML, pictures and
//   plain text; copying offers RTF to other programs as well; content dropped
//   goes in the same way once the drop is over;
// - live spelling and detected web addresses, drawn by TmtNotesHighlighter
//   without touching the text's own formats;
// - a zoom of 50..300 % that scales the shown font sizes only: the RTF
//   written (SaveRtf) always carries the sizes of 100 %;
// - keys: Esc, Ctrl+B / Ctrl+I / Ctrl+U are reported to the owner; Ctrl+Y
//   redoes; Ctrl+Tab is swallowed; a left click on a detected web address
//   opens it.
// A paragraph takes what the document editor's does from keys, an input
// method, a paste or a drop (see panels/docedit/mtDocImportU.h).

#include "controller/mtViewIntfU.h"
#include "kz/widgets/mtTextEditsU.h"

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextEdit>

class QMimeData;
class TmtNotesLoader;
struct TmtDocImportSource;

// Marks misspelled words (wavy red underline; the words the document
// editor's live spelling looks at, TmtDocSpellHighlighter::ForWords) and web
// addresses (blue underline) of the editor's text. Spelling is asked of the program's shared
// checker (TdmEditorGlobals); with live spelling off only addresses are marked.
class TmtNotesHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TmtNotesHighlighter(QTextDocument* aDoc);
    void SetLiveSpelling(bool aOn);
    bool LiveSpelling() const { return FLiveSpelling; }

    // Web addresses typed in text: "http://", "https://", "ftp://", "mailto:"
    // and "www." forms up to the next blank.
    static const QRegularExpression& UrlPattern();

protected:
    void highlightBlock(const QString& aText) override;

private:
    bool FLiveSpelling = false;
};

class TmtNotesEditor : public TmtTextEdit, public ImtEditControl {
    Q_OBJECT
public:
    explicit TmtNotesEditor(QWidget* aParent = nullptr);

    // Replaces the content with RTF (or plain text when aRtf is not RTF); the
    // editor is then unmodified, without undo history, at the current zoom.
    // Long notes come in in slices (TmtNotesLoader) and the editor is
    // read-only until they are in; LoadRtf has them in when it returns.
    void LoadStored(const QByteArray& aNotes);
    void LoadRtf(const QByteArray& aRtf);
    TmtNotesLoader* Loader() const { return FLoader; }
    // The content as RTF at 100 %.
    QByteArray SaveRtf() const;
    // Empties the editor; new text takes aFontName at aPointSize (at 100 %).
    void ClearWithFont(const QString& aFontName, int aPointSize);
    // Shows a hint (not notes): the editor stays unmodified.
    void ShowHintText(const QString& aText);

    // 100 = 100 %; values are clamped to 50..300. Scaling clears the undo history.
    int ZoomPercent() const { return FZoom; }
    void SetZoomPercent(int aPercent);

    // Inserts clipboard-like data at the caret as a paste does.
    void InsertMimeData(const QMimeData* aSource) { insertFromMimeData(aSource); }
    // Pastes the clipboard, another program's read within the bound (see
    // MtDocPasteClipboard); false when nothing was pasted.
    bool PasteClipboard();
    // Puts content from outside (a file, the clipboard's) in place of the
    // selection as the document editor reads it: within its limits, off the
    // window's thread, in slices (footnotes left out: notes hold none). True
    // when it went in; else the person was told why (or cancelled).
    bool ImportContent(const TmtDocImportSource& aSource);

    TmtNotesHighlighter* Highlighter() const { return FHighlighter; }
    // Multiplies every font size of aDoc (and its default font) by aFactor.
    static void ScaleFonts(QTextDocument* aDoc, double aFactor);
    // The web address at a viewport point ("" when none).
    QString UrlAt(const QPoint& aViewportPos) const;

    // ImtEditControl (positions in characters of toPlainText()).
    QString GetText() const override;
    int GetSelStart() const override;
    int GetSelLength() const override;
    void SetSelection(int aStart, int aLength) override;
    void SelectAll() override;
    void ReplaceSelection(const QString& aText) override;

Q_SIGNALS:
    void EscapePressed();
    // aWhich: 'B', 'I' or 'U'.
    void FormatShortcut(char aWhich);
    void UrlClicked(const QString& aUrl);

protected:
    bool event(QEvent* aEvent) override; // claims its character-style keys
    void keyPressEvent(QKeyEvent* aEvent) override;
    void inputMethodEvent(QInputMethodEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    bool canInsertFromMimeData(const QMimeData* aSource) const override;
    void insertFromMimeData(const QMimeData* aSource) override;
    QMimeData* createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent* aEvent) override;

private:
    // RTF and HTML from outside go in through the document editor's import;
    // during a drop it waits until the drop is over (Qt holds the whole drop
    // in one edit and runs it inside its drop event, where the import's
    // progress window and questions have no place).
    void Import(const TmtDocImportSource& aSource);
    void ScaleShown(double aFactor);

    TmtNotesHighlighter* FHighlighter;
    TmtNotesLoader* FLoader;
    int FZoom = 100;
    QPoint FPressPos;
    bool FInDrop = false;
    // A key refused at the paragraph limit was told (see MtDocTypedKeyFits).
    bool FToldLimit = false;
};
