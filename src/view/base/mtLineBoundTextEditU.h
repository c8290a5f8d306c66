#pragma once

// A plain-text box that holds each of its lines to a number of characters
// (by default what a topic's caption editor takes in a line): Qt lays a
// line out whole at every key, and a line of some hundred thousand
// characters made each key take the window a tenth of a second and more.
// A key that would make a line longer is refused; of a paste, a drop or an
// input method's text, what fits is taken; a text put in with
// SetWholeText has each longer line cut. Each cut says so in the box's
// notice, and so does the first refused key after the text was put in.
// A line already longer (put in with setPlainText: an address or a text
// as it is stored) stays as it is, and takes no more.

#include "kz/widgets/mtTextEditsU.h"

class TmtLineBoundTextEdit : public TmtPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype DefaultMaxLineLength = 40000;

    // aNotice: what the person is told when a line would go beyond the
    // limit ("%1" stands for it); empty for the box's general words.
    explicit TmtLineBoundTextEdit(QWidget* aParent = nullptr, const QString& aNotice = QString(),
        qsizetype aMaxLineLength = DefaultMaxLineLength);

    qsizetype MaxLineLength() const { return FMaxLineLength; }
    // aText in place of the content, each line cut to the limit.
    void SetWholeText(const QString& aText);

protected:
    void keyPressEvent(QKeyEvent* aEvent) override;
    void inputMethodEvent(QInputMethodEvent* aEvent) override;
    void insertFromMimeData(const QMimeData* aSource) override;

private:
    void TellLimit() const;

    QString FNotice;
    qsizetype FMaxLineLength;
    bool FToldKeys = false;
};
