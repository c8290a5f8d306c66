#pragma once

// What the document editor draws itself, beyond Qt's layout of the text:
//   - the inline objects of the stored form (TmmDocXml::kNoteObject,
//     kFieldObject): a note's number, raised, and a field's value (the page
//     number, the page count, a counter's number), as objects of the layout;
//   - distributed paragraphs (TmmDocXml::kDistributeProperty): justified
//     to both edges, their last line too;
//   - over the text: page breaks (a dashed line), paragraph borders,
//     bookmarks (a small flag), the turned text of rotated table cells and
//     the grid lines of borderless tables;
//   - under the text: the page's background colour and picture.
// Numbers are counted again after every change of the document; an object
// whose value changed is laid out and drawn again wherever it stands (a page
// break added at the end changes the page count shown at the top). GUI
// thread only.

#include "storage/docxml/mmDocXmlU.h"

#include <QHash>
#include <QObject>
#include <QTextObjectInterface>
#include <array>
#include <memory>

class QPainter;
class QTextEdit;

class TmtDocObjectPainter : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Registers itself as the handler of the objects with aDoc's layout.
    explicit TmtDocObjectPainter(QTextDocument* aDoc);
    ~TmtDocObjectPainter() override;

    QSizeF intrinsicSize(QTextDocument* aDoc, int aPosInDocument, const QTextFormat& aFormat) override;
    void drawObject(QPainter* aPainter, const QRectF& aRect, QTextDocument* aDoc, int aPosInDocument,
        const QTextFormat& aFormat) override;

    // The text an object at aPosition shows ("1" for the first footnote, "i"
    // for the first endnote, a field's value).
    QString ObjectText(int aPosition, const QTextFormat& aFormat) const;
    const TmmDocObjectNumbers& Numbers() const;

    // Draws the page background into aEdit's viewport (before the text).
    static void PaintBackground(QPainter& aPainter, const QTextEdit* aEdit);
    // Qt places a floating picture when it lays out the paragraph it stands
    // in, and moves the paragraphs after a change without it: each floating
    // picture from the paragraph of aFrom on is placed again.
    static void PlaceFloatsAgain(QTextDocument* aDoc, int aFrom);
    // Draws page breaks, borders, bookmarks, rotated cells and (with
    // aGridLines) the grid of borderless tables over the text.
    static void PaintOverlay(QPainter& aPainter, const QTextEdit* aEdit, bool aGridLines);

private:
    QFont FontOf(const QTextFormat& aFormat) const;
    void RegisterHandlers();
    // Before the layout of a change: the shown values follow the text, and
    // the changed paragraphs get their distributed layout.
    void DocumentChanging(int aFrom, int aRemoved, int aAdded);
    // After it: objects drawn with a value that has changed since are laid
    // out and drawn again.
    void DocumentChanged();

    QTextDocument* FDoc;
    mutable std::unique_ptr<TmmDocObjectNumbers> FNumbers;
    mutable std::array<int, 3> FNumbersKey {};
    // The text each object was last drawn with, by its position.
    QHash<int, QString> FDrawn;
    // A paragraph left its distributed alignment but is still justified:
    // its layout, which Qt cannot return to plain justification, is made
    // anew after the change.
    bool FRenewLayout = false;
    // Where the change being made starts (-1: none yet).
    int FChangedFrom = -1;
};
