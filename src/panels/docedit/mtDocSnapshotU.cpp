#include "panels/docedit/mtDocSnapshotU.h"

#include "storage/docxml/mmDocXmlU.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>

namespace {

// The copy is never shown: it lays nothing out (Qt would otherwise lay out
// the paragraph a copied piece ends in, and the worker would make the
// layout of a document it does not own).
class TNoLayout : public QAbstractTextDocumentLayout {
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
    void draw(QPainter*, const PaintContext&) override { }
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

protected:
    void documentChanged(int, int, int) override { }
};

// A format of one document to be set in another: without the index of the
// list, table or frame it names, which is an index among the objects of the
// document it came from.
QTextFormat WithoutObject(QTextFormat aFormat)
{
    aFormat.setObjectIndex(-1);
    return aFormat;
}

bool IsTopLevel(const QTextBlock& aBlock)
{
    return QTextCursor(aBlock).currentFrame() == aBlock.document()->rootFrame();
}

} // namespace

TmtDocSnapshot::TmtDocSnapshot(QTextDocument* aSource, QTextDocument* aCopy)
    : FSource(aSource)
    , FCopy(aCopy)
{
    FCopy->setUndoRedoEnabled(false);
    FCopy->setDocumentLayout(new TNoLayout(FCopy));
    FWatch = QObject::connect(aSource, &QTextDocument::contentsChange,
        [this](int aFrom, int /*aRemoved*/, int /*aAdded*/) { SourceChanged(aFrom); });
}

TmtDocSnapshot::~TmtDocSnapshot() { QObject::disconnect(FWatch); }

void TmtDocSnapshot::SourceChanged(int aFrom)
{
    // Typing at the end of the last paragraph copied changes it too.
    if (FDone || aFrom > FCopied)
        return;
    FCopy->clear();
    FLists.clear();
    FCopied = 0;
    ++FRestarts;
}

int TmtDocSnapshot::PieceEnd(int aPieceCharacters) const
{
    const int end = FSource->characterCount() - 1;
    const int target = FCopied + std::max(1, aPieceCharacters);
    if (target >= end)
        return end;
    // After a paragraph that is followed by another paragraph, both outside
    // any table: the paragraph end is the first character of the next piece,
    // which thereby brings the next paragraph's formats.
    for (QTextBlock b = FSource->findBlock(target); b.isValid(); b = b.next()) {
        const QTextBlock next = b.next();
        if (!next.isValid())
            break;
        const int cut = next.position() - 1;
        if (cut > FCopied && FSource->characterAt(cut) == QChar::ParagraphSeparator && IsTopLevel(b)
            && IsTopLevel(next))
            return cut;
    }
    return end;
}

void TmtDocSnapshot::CopyPiece(int aEnd)
{
    if (aEnd > FCopied) {
        QTextCursor from(FSource);
        from.setPosition(FCopied);
        from.setPosition(aEnd, QTextCursor::KeepAnchor);
        const QTextDocumentFragment piece(from);
        const int blocksBefore = FCopy->blockCount();
        QTextCursor to(FCopy);
        to.movePosition(QTextCursor::End);
        to.insertFragment(piece);
        JoinLists(FCopied == 0 ? FSource->begin() : FSource->findBlock(FCopied + 1),
            FCopied == 0 ? FCopy->begin() : FCopy->findBlockByNumber(blocksBefore), aEnd);
    } else if (FCopied == 0) {
        // An empty document: its paragraph's formats (as clone() keeps them).
        // The list the paragraph may be in is named by its index among the
        // source's objects, which is nothing or another object in the copy:
        // the paragraph joins a list of the copy's own instead.
        const QTextCursor at(FSource);
        QTextCursor to(FCopy);
        to.setBlockFormat(WithoutObject(at.blockFormat()).toBlockFormat());
        to.setBlockCharFormat(WithoutObject(at.blockCharFormat()).toCharFormat());
        if (QTextList* list = at.currentList())
            FLists.insert(list, to.createList(list->format()));
    }
    FCopied = aEnd;
}

void TmtDocSnapshot::JoinLists(QTextBlock aSource, QTextBlock aCopy, int aEnd)
{
    // The paragraphs the piece brought, side by side with their sources.
    for (; aSource.isValid() && aCopy.isValid() && aSource.position() <= aEnd;
         aSource = aSource.next(), aCopy = aCopy.next()) {
        QTextList* source = aSource.textList();
        QTextList* copy = aCopy.textList();
        if (!source || !copy)
            continue;
        const auto known = FLists.constFind(source);
        if (known == FLists.constEnd())
            FLists.insert(source, copy);
        else if (*known != copy)
            (*known)->add(aCopy);
    }
}

bool TmtDocSnapshot::CopyOn(int aPieceCharacters, int aBudgetMs)
{
    if (FDone)
        return true;
    if (!FSource) {
        FDone = true;
        return true;
    }
    QElapsedTimer clock;
    clock.start();
    do {
        const int end = PieceEnd(aPieceCharacters);
        const bool last = end >= FSource->characterCount() - 1;
        CopyPiece(end);
        if (last) {
            Finish();
            return true;
        }
    } while (clock.elapsed() < aBudgetMs);
    return false;
}

void TmtDocSnapshot::Finish()
{
    FDone = true;
    QObject::disconnect(FWatch);
    FCopy->rootFrame()->setFrameFormat(WithoutObject(FSource->rootFrame()->frameFormat()).toFrameFormat());
    FCopy->setDefaultFont(FSource->defaultFont());
    FCopy->setIndentWidth(FSource->indentWidth());
    FCopy->setDefaultTextOption(FSource->defaultTextOption());
    FCopy->setDefaultStyleSheet(FSource->defaultStyleSheet());
    FCopy->setMetaInformation(
        QTextDocument::DocumentTitle, FSource->metaInformation(QTextDocument::DocumentTitle));
    FCopy->setMetaInformation(
        QTextDocument::DocumentUrl, FSource->metaInformation(QTextDocument::DocumentUrl));
    for (const QTextFormat& f : FCopy->allFormats()) {
        // The copy's lists and frames are made here, on the copy's thread: Qt
        // makes the object of a format at its first use, which a worker
        // reading the copy must not be.
        if (f.objectIndex() >= 0)
            FCopy->objectForFormat(f);
        // Pictures come with the copy, as Qt's clone() takes them.
        if (f.isImageFormat()) {
            const QUrl name(f.toImageFormat().name());
            const QVariant picture = FSource->resource(QTextDocument::ImageResource, name);
            if (picture.isValid())
                FCopy->addResource(QTextDocument::ImageResource, name, picture);
        }
    }
}

bool TmtDocSnapshot::HasUnstorable(const QTextDocument* aDoc) { return TmmDocXml::HasUnstorable(aDoc); }
