#pragma once

// "Insert multiple topics in linear mode": an editor for topic captions, one
// per line, indented lines (tabs) becoming sub-topics of the line above.
// When it is shown with text on the clipboard, that text is pasted into the
// editor, selected, and an alert says so. "Example text" shows a sample;
// "Import a file" loads a text file. OK answers the whole text, Cancel and
// Esc an empty one. A line holds at most what the caption editor takes in a
// line (TmtCaptionEditor::MaxLineLength characters): what goes beyond is not
// taken, and a notice says so.
//
// One dialog is kept for the program (Instance); the text typed stays for
// the next use unless the clipboard brings new text.

#include "view/base/BaseDlgForm.h"

#include <QPointer>

class QLabel;
class QPlainTextEdit;

class TfrmInsertMultiTopics : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmInsertMultiTopics(QWidget* aParent = nullptr);
    ~TfrmInsertMultiTopics() override;

    // The kept dialog, created on first use with aParent as its parent.
    static TfrmInsertMultiTopics* Instance(QWidget* aParent);
    // The kept dialog, or nullptr when none exists.
    static TfrmInsertMultiTopics* Existing();
    // Shows the dialog modally: the editor's whole text on OK, else "".
    static QString InputText(QWidget* aParent);

    // The sample lines, each ended by CR LF.
    static QString ExampleText();

    QPlainTextEdit* edtCaptions() const { return FEdtCaptions; }
    QLabel* lblExample() const { return FLblExample; }
    QLabel* lblImport() const { return FLblImport; }

    // "Example text": the sample replaces the content, selected and focused.
    void ShowExample();
    // "Import a file": a text file chosen by the person replaces the content.
    void ImportFile();

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    void PasteClipboardText();

    QPlainTextEdit* FEdtCaptions;
    QLabel* FLblExample;
    QLabel* FLblImport;
};
