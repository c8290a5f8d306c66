#pragma once

// TmtCaptionEditor: the frameless in-place editor in which a topic caption is
// typed on the map canvas. It is plain text (a caption has no formatting),
// lives on the canvas viewport over the topic's text rectangle and grows
// symmetrically while the user types. Every key it receives is offered to the
// view first (Enter, Esc, Up and Down end the edit there); the shortcuts of
// the program's menus never fire while it has the focus. Losing the focus
// saves the caption.
//
// A caption may run to millions of characters. The editor holds all of it,
// but lays out only the lines it shows (a plain-text layout measures a line
// when it is drawn or asked for) and sizes itself from the lines that fit in
// the view, never from the whole text.

#include "controller/mtViewIntfU.h"
#include "kz/widgets/mtTextEditsU.h"

class TfrmMMView;

class TmtCaptionEditor : public TmtPlainTextEdit, public ImtEditControl {
    Q_OBJECT
public:
    TmtCaptionEditor(TfrmMMView* aView, QWidget* aParent);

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
    // Grows the editor (never shrinks) so that its text fits, keeping it
    // centred on its old centre and inside the client limit, and no larger
    // than that limit. With word wrap on, the width stays (the text wraps at
    // it) and only the height grows. Lines below those that fit in the limit
    // are not measured: the topic's text rectangle the editor starts from
    // already holds them.
    void FitToText();

    // The caption as it stands in the editor, lines joined by "\n". Unlike
    // toPlainText it keeps a no-break space one.
    QString CaptionText() const;

    // ImtEditControl.
    QString GetText() const override { return CaptionText(); }
    int GetSelStart() const override;
    int GetSelLength() const override;
    void SetSelection(int aStart, int aLength) override;
    void SelectAll() override { selectAll(); }
    void ReplaceSelection(const QString& aText) override { insertPlainText(aText); }

    // While set, a lost focus does not end the edit.
    bool IgnoreFocusOut = false;

protected:
    bool event(QEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void focusOutEvent(QFocusEvent* aEvent) override;

private:
    // The size in pixels the text needs (document margins included), from
    // at most the lines that fit in aMaxHeight and the caret's line: lines
    // not laid out count one line height each, so a text taller than
    // aMaxHeight is known to be so without measuring the rest.
    QSizeF TextExtent(qreal aMaxHeight) const;
    QSize Limit() const;

    TfrmMMView* FView;
    QSize FClientLimit;
};
