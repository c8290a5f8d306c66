#pragma once

// TmtCaptionEditor: the frameless in-place editor in which a topic caption is
// typed on the map canvas. It is plain text (a caption has no formatting),
// lives on the canvas viewport over the topic's text rectangle and grows
// symmetrically while the user types. Every key it receives is offered to the
// view first (Enter, Esc, Up and Down end the edit there); the shortcuts of
// the program's menus never fire while it has the focus. Losing the focus
// saves the caption.

#include "controller/mtViewIntfU.h"
#include "kz/widgets/mtTextEditsU.h"

#include <QTextEdit>

class TfrmMMView;

class TmtCaptionEditor : public TmtTextEdit, public ImtEditControl {
    Q_OBJECT
public:
    TmtCaptionEditor(TfrmMMView* aView, QWidget* aParent);

    // Lines of text as shown (a wrapped line counts as one line per row).
    int LineCount() const;
    // The scroll box's client size the editor must stay inside when it grows.
    void SetClientLimit(const QSize& aSize) { FClientLimit = aSize; }
    // Grows the editor (never shrinks) so that its text fits, keeping it
    // centred on its old centre and inside the client limit.
    void FitToText();

    // ImtEditControl.
    QString GetText() const override { return toPlainText(); }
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
    TfrmMMView* FView;
    QSize FClientLimit;
};
