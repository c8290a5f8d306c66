#pragma once

// TmtCaptionEditor: the frameless in-place editor in which a topic caption is
// typed on the map canvas. It is plain text (a caption has no formatting),
// lives on the canvas viewport over the topic's text rectangle and grows
// symmetrically while the user types; the view decides how (it wraps the
// text where the canvas will wrap it). Every key it receives is offered to the
// view first (Enter, Esc, Up and Down end the edit there); the shortcuts of
// the program's menus never fire while it has the focus. Losing the focus
// saves the caption.
//
// A caption may run to millions of characters. The editor holds all of it,
// but lays out only the lines it shows (a plain-text layout measures a line
// when it is drawn or asked for) and sizes itself from the lines that fit in
// the view, never from the whole text.
//
// What comes in stops at MaxTextLength characters, the most a caption edited
// on the map holds, and at MaxLineLength characters in a line (a line is laid
// out whole: within both, opening, a key and storing the edit each take the
// window about a tenth of a second at most): a key or a line break that
// would go beyond is refused; of a paste, a drop or an input method's text,
// what fits is taken (a line longer than the limit already may stay as long;
// lines joined by deleting the break between them are not held back). The first refusal of an edit says so in
// a notice, and so does every cut paste or drop. The view does not open the editor on a longer caption (see
// TfrmMMView::EditSelectedTopicCaption).

#include "controller/mtViewIntfU.h"
#include "kz/widgets/mtTextEditsU.h"

#include <QStringList>
#include <optional>

class TfrmMMView;

class TmtCaptionEditor : public TmtPlainTextEdit, public ImtEditControl {
    Q_OBJECT
public:
    static constexpr qsizetype MaxTextLength = 100000;
    static constexpr qsizetype MaxLineLength = 40000;

    TmtCaptionEditor(TfrmMMView* aView, QWidget* aParent);
    // Clears the editor for a new edit: aText goes in whole.
    void Start(const QString& aText);

    // True when the text shows as one line: it holds no line break and does
    // not wrap.
    bool ShowsOneLine() const;
    // The scroll box's client size the editor must stay inside when it grows.
    void SetClientLimit(const QSize& aSize) { FClientLimit = aSize; }
    // Puts the editor over aRect (pixels of its parent). Along an axis where
    // aRect is longer than the client limit (a caption of pages) the editor
    // covers only the part inside the limit, or all of that axis when no
    // part is inside.
    void PlaceOver(const QRect& aRect);

    // What the text asks for while it is typed: the size it needs (pixels,
    // document margins included) and the lines that size was taken from.
    // Only the lines that fit in the client limit's height, and the caret's
    // line, are measured: lines not laid out count one line height each, so
    // a text taller than the view is known to be so without measuring the
    // rest. The view answers it (see TfrmMMView::CaptionEditorResizeRequest).
    struct TSizeRequest {
        QSize Size;
        QStringList Lines;
    };
    TSizeRequest RequestedSize() const;
    // Turns word wrap on at aTextWidth pixels, the width of the text between
    // the document margins: the editor becomes as wide as that and its
    // margins (inside the client limit), growing symmetrically, or narrowing
    // with its left edge kept.
    void WrapAt(int aTextWidth);
    bool Wraps() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }
    // The pixels the document margins add to the text's width.
    int MarginsWidth() const;
    // Grows the editor (never shrinks) to aWidth x aHeight, symmetrically
    // about its centre, keeping it inside the client limit and no larger than
    // that limit. A text larger than the limit scrolls inside the editor.
    void GrowTo(int aWidth, int aHeight);

    // The caption as it stands in the editor, lines joined by "\n". Unlike
    // toPlainText it keeps a no-break space one.
    QString CaptionText() const;

    // ImtEditControl.
    QString GetText() const override { return CaptionText(); }
    int GetSelStart() const override;
    int GetSelLength() const override;
    void SetSelection(int aStart, int aLength) override;
    void SelectAll() override { selectAll(); }
    void ReplaceSelection(const QString& aText) override { InsertFitting(aText); }

    // Pastes the clipboard's text in place of the selection (what fits, as
    // above). Another program's clipboard is read within a bound, the window
    // answering meanwhile; when that program does not answer, a message says
    // so and the caption stays as it is. False when nothing was pasted.
    bool PasteClipboard();

    // While set, a lost focus does not end the edit.
    bool IgnoreFocusOut = false;

protected:
    bool event(QEvent* aEvent) override;
    void paintEvent(QPaintEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void inputMethodEvent(QInputMethodEvent* aEvent) override;
    void insertFromMimeData(const QMimeData* aSource) override;
    void focusOutEvent(QFocusEvent* aEvent) override;

private:
    // Of aText put in place of the selection, the beginning that fits (see
    // above); none when all of it fits.
    std::optional<QString> CutToFit(const QString& aText) const;
    // Whether aText may take the place of the selection; the first refusal
    // of an edit is told.
    bool Takes(const QString& aText);
    void TellLimit();
    // Puts what fits of aText in place of the selection, telling a cut.
    void InsertFitting(const QString& aText);
    // The text of a paste or a drop, what fits of it.
    void InsertPasted(const QMimeData* aSource);
    QSize Limit() const;
    // Asks the view for a new size (the text changed); not again while it answers.
    void RequestResize();

    TfrmMMView* FView;
    QSize FClientLimit;
    bool FResizing = false;
    bool FToldLimit = false;
};
