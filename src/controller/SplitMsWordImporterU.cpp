/*
 * Splits a Word document at its outline levels into a tree of pieces and inserts them into a mind
 * map as topics that carry the paragraphs as their documents. Prepare does the part that needs no
 * map: it reads the file, builds the tree, checks the limits and converts each piece. Commit then
 * makes the topics and runs one command, so a single undo takes them all out. The two steps are
 * tied by position: contents are stored in depth-first order, and Commit must walk the tree the
 * same way. Import and ImportDocument run both steps in one call.
 */
#include "controller/SplitMsWordImporterU.h"

#include "common/MyUtilsLang.h"
#include "export/office/KzMsOfficeUtilsU.h"
#include "export/office/KzMsWordUtils.h"
#include "kz/KzFileUtils.h"
#include "kz/KzProgressU.h"
#include "kz/mtUiServices.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"
#include "storage/docx/mmDocxReaderU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>
#include <unordered_map>

namespace {
constexpr const char* kUnit = "src/controller/SplitMsWordImporterU";

QString Progress(const char* aKey, const QVariantList& aArgs = {})
{
    return GetLangStrFmt(QString::fromLatin1(aKey), aArgs);
}
}

// ---------------------------------------------------------------- TSplitInfo

int TSplitInfo::ChildCount() const
{
    // A piece without a list counts as 0 and GetChildren is not called for it. The cast is needed
    // because GetChildren is not const.
    return HasChildrenList() ? const_cast<TSplitInfo*>(this)->GetChildren()->Count() : 0;
}

TSplitInfo* TSplitInfo::Child(int aIndex) const
{
    // The cast is unchecked: it holds as long as children are added through AddChild, which makes
    // TSplitInfo nodes. aIndex must be below ChildCount.
    return static_cast<TSplitInfo*>(const_cast<TSplitInfo*>(this)->GetChildren()->Items(aIndex));
}

TSplitInfo* TSplitInfo::AddChild()
{
    auto* node = new TSplitInfo;
    GetChildren()->Add(node);
    return node;
}

// ---------------------------------------------------------------- the command

TmmInsertSplitTopicsCmd::TmmInsertSplitTopicsCmd(TmmTopic* aDestParent, TmmTopic* aInsertAfter)
    : TmmTopicCmd(aDestParent)
    , FDest(aDestParent)
    , FInsertAfter(aInsertAfter)
{
    mtAssert(aDestParent && aDestParent->GetDoc(), kUnit, __LINE__);
}

TmmInsertSplitTopicsCmd::~TmmInsertSplitTopicsCmd()
{
    // Never run: the topics never reached the map; children go before their parents.
    for (auto it = FNew.rbegin(); it != FNew.rend(); ++it) {
        // The link goes first because it still refers to the topic as its source. For topics that
        // Execute has handed to the map both pointers are already empty, so nothing is deleted
        // twice.
        it->OwnedLink.reset();
        it->OwnedTopic.reset();
    }
}

TmmTopicSide TmmInsertSplitTopicsCmd::DestSide() const
{
    // A root or floating destination puts the new branch on the right; any other passes on its own
    // side.
    return FDest->IsRoot() || FDest->IsFloating() ? msRight : FDest->GetSide();
}

TmmTopic* TmmInsertSplitTopicsCmd::AddTopic(TmmTopic* aParent, const QString& aText)
{
    // After the first Execute the list is closed: a redo brings back only the top topics with
    // their subtrees, so a topic added later would never be inserted.
    mtAssert(!FInserted, kUnit, __LINE__);
    // A null aParent means directly under the destination. Any other parent must come from an
    // earlier AddTopic call, because Execute inserts in the order of FNew and needs the parent in
    // place first.
    TmmTopic* parent = aParent ? aParent : FDest;
    TmtDrawingDoc* doc = FDest->GetDoc();
    // Built as the insert command builds a sub-topic: outside the map, without
    // change notification, so building reports nothing and marks nothing modified.
    TNew n;
    n.OwnedTopic = std::make_unique<TmmTopic>(nullptr, false, true, gsUnspecified);
    n.Topic = n.OwnedTopic.get();
    n.Parent = aParent;
    TmmTopic* topic = n.Topic;
    topic->SetDoc(doc);
    topic->SetLevel(parent->GetLevel() + 1);
    topic->SetSide(aParent ? aParent->GetSide() : DestSide());
    n.OwnedLink = std::make_unique<TmmParentLink>(nullptr, false, true);
    TmmParentLink* link = n.OwnedLink.get();
    link->SetDoc(doc);
    topic->SetParentLink(link);
    link->SetSourceGlyph(topic);
    link->SetTargetGlyph(parent);
    link->SetmmParentLinkType(parent->GetChildLinkType());
    // Text and style properties are set before CalcSize, since the measured size depends on them.
    topic->SetShapeText(aText);
    if (auto* map = dynamic_cast<TMindMap*>(doc); map && map->GetStyleMgr())
        map->GetStyleMgr()->InitPropertiesForNewTopic(
            map, topic, parent->GetTopicTypeOfNextLevel(), false, false);
    topic->CalcSize(true, true);
    topic->SetEnableChangeNotify(true);
    link->SetEnableChangeNotify(true);
    // Moving the entry moves only the owning pointers, so the returned topic pointer stays valid
    // while FNew grows.
    FNew.push_back(std::move(n));
    return topic;
}

bool TmmInsertSplitTopicsCmd::Execute()
{
    TmmTopicCmd::Execute();
    TmtDrawingDoc* doc = FDest->GetDoc();
    TmmStructureScope scope(doc);
    FDest->EnsureAllParentIsExpanded();
    // The topics that follow the new ones are renumbered once, at the end.
    std::optional<TmmHoldChildRenumbering> holdNumbers(std::in_place);
    // The first run moves ownership of each topic into the map; later runs are redos and need only
    // the top topics.
    if (!FInserted) {
        FInserted = true;
        // Parents come before their children: each topic goes in as the last
        // child inserted so far under its parent.
        std::unordered_map<TmmTopic*, TmmTopic*> last;
        // Each top topic goes after the one before it, which keeps document order: with
        // FInsertAfter X and new topics A and B, A follows X and B follows A.
        TmmTopic* prevTop = FInsertAfter;
        try {
            for (TNew& n : FNew) {
                TmmTopic* parent = n.Parent ? n.Parent : FDest;
                // Looking up a parent for the first time makes a null entry, so its first child is
                // inserted with no predecessor.
                TmmTopic* after = n.Parent ? last[n.Parent] : prevTop;
                // The side chosen in AddTopic is set again because the destination may have
                // changed sides since then.
                n.Topic->SetSide(n.Parent ? n.Parent->GetSide() : DestSide());
                parent->InsertSubTopicAfter(n.Topic, after);
                // The map holds the topic now; its link joins the map with it.
                (void)n.OwnedTopic.release();
                TmmParentLink* link = n.OwnedLink.release();
                // The link is added here only if inserting the topic has not already brought it
                // into the document.
                if (!doc->Contains(link) && !link->IsExtracted())
                    doc->AddGlyph(link);
                if (n.Parent)
                    last[n.Parent] = n.Topic;
                else {
                    // Only top topics are recorded: undo and redo move whole subtrees, so their
                    // descendants need no entry.
                    prevTop = n.Topic;
                    FTops.push_back(n.Topic);
                }
            }
        } catch (...) {
            // The map takes back nothing half done: what went in comes out again.
            TakeOutTops();
            throw;
        }
    } else {
        // A redo: the top topics bring their parked subtrees back.
        TmmTopic* prev = FInsertAfter;
        for (TmmTopic* t : FTops) {
            t->SetSide(DestSide());
            FDest->InsertSubTopicAfter(t, prev);
            prev = t;
        }
    }
    // The hold must end before the numbering is updated below; if an exception leaves the method,
    // the optional's destructor ends it.
    holdNumbers.reset();
    FDest->Numbering().UpdateSelfAndChildNumberingString(false);
    mmArrangeBranchOf(FDest, DestSide());
    return true;
}

bool TmmInsertSplitTopicsCmd::Undo()
{
    TmmTopicCmd::Undo();
    TmtDrawingDoc* doc = FDest->GetDoc();
    TmmStructureScope scope(doc);
    FDest->EnsureAllParentIsExpanded();
    TakeOutTops();
    return true;
}

void TmmInsertSplitTopicsCmd::TakeOutTops()
{
    // Last in, first out: each removal leaves the siblings as they were before that topic was
    // inserted. A failed first run also comes through here, with FTops holding just the topics
    // recorded so far.
    for (auto it = FTops.rbegin(); it != FTops.rend(); ++it) {
        (*it)->Remove(true, true, true);
        // The topic taken out keeps its link for a redo, but the link must no longer point at the
        // destination.
        if (TmmParentLink* link = (*it)->GetParentLink())
            link->SetTargetGlyph(nullptr);
    }
    FDest->Numbering().UpdateSelfAndChildNumberingString(true);
    mmArrangeBranchOf(FDest, DestSide());
}

// ---------------------------------------------------------------- the importer

TSplitMsWordImporter::TSplitMsWordImporter(TMindMap* aMindMap)
    : FMindMap(aMindMap)
{
}

TSplitMsWordImporter::~TSplitMsWordImporter() = default;

namespace {

// Builds the split tree (paragraph indexes from 1, as Word counts them).
class TTreeBuilder {
public:
    // Document and wait function are kept as references, so both must outlive the builder.
    TTreeBuilder(const TmmDocxDocument& aDoc, const TSplitMsWordImporter::TWaitWindow& aWait)
        : FDoc(aDoc)
        , FCount(int(aDoc.Blocks.size()))
        , FWait(aWait)
    {
    }

    // The one reading position shared by all levels of the recursion: a nested Build moves it on,
    // and its caller continues from there. It may start beyond 1 when leading blank paragraphs
    // were skipped.
    int FIndex = 1;

    // The pieces at outline level aLevel under aNode, from FIndex on, up to a
    // paragraph of an outer level or the end.
    void Build(int aLevel, TSplitInfo* aNode, bool aProgress)
    {
        while (FIndex <= FCount) {
            // Blank paragraphs before a piece belong to no piece. Skipping can run past the last
            // paragraph, so the end is checked again before a node is made.
            TKzMsWordUtils::SkipBlankParagraphs(FDoc, FIndex);
            if (FIndex > FCount)
                break;
            TSplitInfo* piece = aNode->AddChild();
            piece->FileName = PieceName(FIndex, aNode->ChildCount() - 1);
            piece->FContentParaStart = FIndex;
            // A piece is its first paragraph plus the level 10 paragraphs (body text) that follow.
            // With levels 1, 10, 10, 2, 10, 1 and outmost level 1, the pieces are paragraphs 1 to
            // 3, then 4 to 5 nested under it, then 6 beside the first. Text ahead of the first
            // heading becomes a piece of its own.
            int end = FIndex;
            while (end < FCount && Level(end + 1) == 10)
                ++end;
            piece->FContentParaEnd = end;
            if (aProgress && FWait)
                FWait(Progress("lngParsingDocOutlineProcessedXOfYParas", { FIndex, FCount }));
            FIndex = end + 1;
            if (FIndex > FCount)
                break;
            // Example of a skipped level: with levels 1, 3, 2 the call for level 3 returns at the
            // third paragraph, whose level 2 is still deeper than 1, so a second nested call runs.
            // Both headings end up as siblings under the first.
            int m = Level(FIndex);
            // Deeper headings nest under this piece; after them the next one
            // may still be deeper than this level (a level skipped on the way
            // down), and it nests here too.
            while (m > aLevel && FIndex <= FCount) {
                Build(m, piece, false);
                if (FIndex > FCount)
                    break;
                m = Level(FIndex);
            }
            // A paragraph of an outer level is left unread: FIndex still points at it and the
            // calling level makes the piece.
            if (FIndex > FCount || m < aLevel)
                break;
        }
    }

private:
    int Level(int aIndex) const { return FDoc.Blocks[aIndex - 1].OutlineLevel; }

    // The first 60 characters of the paragraph as a valid name (characters a
    // file name cannot hold, control characters among them, are dropped);
    // "Split" and the piece's position among its siblings when nothing is left.
    QString PieceName(int aIndex, int aPosition) const
    {
        QString text = FDoc.Blocks[aIndex - 1].Text();
        // A soft line break becomes a space; otherwise the name filter could join the words on
        // either side of it.
        text.replace(QChar::LineSeparator, u' ');
        QString name = MakeValidFileName(text.left(60));
        // The position counts from 0, so an unnamed first child is called "Split0".
        if (name.isEmpty())
            name = QStringLiteral("Split") + QString::number(aPosition);
        return name;
    }

    const TmmDocxDocument& FDoc;
    int FCount;
    const TSplitMsWordImporter::TWaitWindow& FWait;
};

} // namespace

std::unique_ptr<TSplitInfo> TSplitMsWordImporter::BuildSplitTree(
    const TmmDocxDocument& aDoc, QString& aErrorText, const TWaitWindow& aWaitWindow)
{
    aErrorText.clear();
    if (aWaitWindow)
        aWaitWindow(Progress("lngDetectOutmostOutlineLevel") + QStringLiteral("..."));
    const int outmost = TKzMsWordUtils::GetOutmostOutlineLevel(aDoc);
    // Level 10 is body text, so an outmost level of 10 means that no heading was found to split
    // at.
    if (outmost == 10) {
        aErrorText = GetLangStr(QStringLiteral("lngNoOutlineStructInDoc"));
        return nullptr;
    }
    TTreeBuilder builder(aDoc, aWaitWindow);
    // Moves the builder's own index, so Build later starts at the first paragraph with content;
    // running past the end here means there is none.
    TKzMsWordUtils::SkipBlankParagraphs(aDoc, builder.FIndex);
    if (builder.FIndex > aDoc.Blocks.size()) {
        aErrorText = GetLangStr(QStringLiteral("lngDocumentIsBlank"));
        return nullptr;
    }
    if (aWaitWindow)
        aWaitWindow(Progress("lngParseDocOutlineStruct") + QStringLiteral("..."));
    auto root = std::make_unique<TSplitInfo>();
    builder.Build(outmost, root.get(), true);
    return root;
}

// Sub-topics are numbered from 0 up to MaxTopicIdx.
int TmmSplitLimits::MaxChildren() { return MaxTopicIdx + 1; }
int TmmSplitLimits::MaxLevel() { return MaxTopicLevel; }

void MmSplitDocCounts(const QTextDocument& aDoc, int& aWords, int& aChars)
{
    aWords = 0;
    aChars = 0;
    // Every block in order, table cells included.
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        // Counts UTF-16 units, spaces included, but not soft line breaks, placeholders of embedded
        // objects or the noncharacters U+FDD0 and U+FDD1.
        for (QChar c : text)
            if (c != QChar::LineSeparator && c != QChar::ObjectReplacementCharacter && c.unicode() != 0xFDD0
                && c.unicode() != 0xFDD1)
                ++aChars;
        // The finder cuts the text at word boundaries, and a stretch counts as a word when it
        // holds at least one letter or digit. "Hi, 7!" is cut into "Hi", ",", a space, "7" and
        // "!", which gives 2 words and 6 characters.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
        qsizetype from = 0;
        while (finder.toNextBoundary() >= 0) {
            const qsizetype to = finder.position();
            for (qsizetype i = from; i < to; ++i)
                if (text[i].isLetterOrNumber()) {
                    ++aWords;
                    break;
                }
            from = to;
            if (to >= text.size())
                break;
        }
    }
}

TSplitPieceContent TSplitMsWordImporter::MakePieceContent(
    const TSplitInfo& aPiece, const TmmDocxDocument& aDoc)
{
    // A temporary document takes the paragraphs, so the conversion needs neither topic nor map and
    // can be finished before Commit changes anything.
    QTextDocument piece;
    QTextCursor range(&piece);
    TKzMsWordUtils::MoveToDocEnd(range);
    // The piece counts paragraphs from 1 with the end included, while the block list counts from
    // 0: paragraphs 4 to 5 are blocks 3 to 4.
    MmDocxInsertBlocks(aDoc, aPiece.FContentParaStart - 1, aPiece.FContentParaEnd - 1, range);
    TSplitPieceContent out;
    out.Xml = TmmDocXml::Write(&piece);
    MmSplitDocCounts(piece, out.Words, out.Chars);
    return out;
}

void TSplitMsWordImporter::SplitPieceToTopic(
    const TSplitInfo& aPiece, const TmmDocxDocument& aDoc, TmmTopic* aTopic)
{
    // Converts and stores in one go for a topic that exists already; Prepare and Commit do the
    // same work in separate steps.
    TSplitPieceContent content = MakePieceContent(aPiece, aDoc);
    aTopic->Document().SetDocContent(std::make_unique<QByteArray>(std::move(content.Xml)));
    aTopic->Document().SetDocWordCount(content.Words);
    aTopic->Document().SetDocCharCount(content.Chars);
    // The count label ("(7w)") takes its room beside the caption.
    aTopic->CalcSize(true, true);
}

namespace {

// Progress texts to the run's window and to a wait window.
class TSplitReporter {
public:
    TSplitReporter(TKzProgress* aProgress, const TSplitMsWordImporter::TWaitWindow& aWait)
        : FProgress(aProgress)
        , FWait(aWait)
    {
    }
    void Say(const QString& aText) const
    {
        if (FProgress)
            FProgress->SetText(aText);
        if (FWait)
            FWait(aText);
    }
    // Moves the bar, then looks for a cancel. CheckCancelled gives no answer that is used here, so
    // a cancel has to leave by exception. Without a progress object the call does nothing.
    void Step(qint64 aPosition, qint64 aRange) const
    {
        if (!FProgress)
            return;
        FProgress->SetRange(aRange);
        FProgress->SetPosition(aPosition);
        FProgress->CheckCancelled();
    }

private:
    TKzProgress* FProgress;
    const TSplitMsWordImporter::TWaitWindow& FWait;
};

// Refuses a split that makes more topics than a map holds, before any is made.
void CheckSplitLimits(const TSplitInfo& aRoot, const QString& aSourceName, const TSplitDestination& aDest)
{
    const int maxChildren = TmmSplitLimits::MaxChildren();
    // New top pieces join the children the destination already has, so both count. If the limit
    // were 100, 95 children and 6 pieces would be refused, 95 and 5 accepted.
    if (aRoot.ChildCount() + aDest.Children > maxChildren)
        throw EmmDocxError(GetLangStrFmt(QStringLiteral("lngWordImportTooManySiblings"),
            { aSourceName, aRoot.ChildCount() + aDest.Children, maxChildren }));
    // Depth first without recursion: a chain of headings may be long.
    std::vector<std::pair<const TSplitInfo*, int>> stack { { &aRoot, aDest.Level } };
    qint64 total = 0;
    while (!stack.empty()) {
        // The level belongs to the node and its children lie one deeper. The root entry stands for
        // the destination itself, so a piece on the deepest allowed level passes as long as it has
        // no children.
        const auto [node, level] = stack.back();
        stack.pop_back();
        const int children = node->ChildCount();
        // The root is left out because its children were checked above together with the existing
        // ones.
        if (node != &aRoot && children > maxChildren)
            throw EmmDocxError(GetLangStrFmt(
                QStringLiteral("lngWordImportTooManySiblings"), { aSourceName, children, maxChildren }));
        if (children > 0 && level + 1 > TmmSplitLimits::MaxLevel())
            throw EmmDocxError(GetLangStrFmt(
                QStringLiteral("lngWordImportTooDeep"), { aSourceName, TmmSplitLimits::MaxLevel() }));
        // Each piece is the child of exactly one node, so adding up the children counts it once.
        // Topics already in the map are not part of this total.
        total += children;
        if (total > TmmSplitLimits::MaxTopics)
            throw EmmDocxError(GetLangStrFmt(
                QStringLiteral("lngWordImportTooManyTopics"), { aSourceName, TmmSplitLimits::MaxTopics }));
        for (int i = 0; i < children; ++i)
            stack.emplace_back(node->Child(i), level + 1);
    }
}

// The pieces of aNode's subtree in the order the topics are made.
void PiecesInOrder(const TSplitInfo& aNode, std::vector<const TSplitInfo*>& aOut)
{
    // Children are pushed last to first so that the first is popped first. A with children B and
    // C, followed by D, gives A, B, C, D. Commit walks the same way, and a change to one order
    // must be made in both.
    std::vector<const TSplitInfo*> stack;
    for (int i = aNode.ChildCount() - 1; i >= 0; --i)
        stack.push_back(aNode.Child(i));
    while (!stack.empty()) {
        const TSplitInfo* piece = stack.back();
        stack.pop_back();
        aOut.push_back(piece);
        for (int i = piece->ChildCount() - 1; i >= 0; --i)
            stack.push_back(piece->Child(i));
    }
}

} // namespace

TSplitDestination TSplitMsWordImporter::DestinationOf(const TmmTopic* aDestParent)
{
    TSplitDestination d;
    // Level and child count are copied as plain numbers, so Prepare does not need the topic
    // itself. Without a parent the structure's defaults stand.
    if (aDestParent) {
        d.Level = aDestParent->GetLevel();
        d.Children = aDestParent->GetChildCount(false);
    }
    return d;
}

std::unique_ptr<TSplitPlan> TSplitMsWordImporter::PrepareDocument(const TmmDocxDocument& aDoc,
    const QString& aSourceName, const TSplitDestination& aDest, QString& aErrorText, TKzProgress* aProgress,
    const TWaitWindow& aWaitWindow)
{
    const TSplitReporter report(aProgress, aWaitWindow);
    auto plan = std::make_unique<TSplitPlan>();
    plan->SourceName = aSourceName;
    plan->Notices = aDoc.Notices;
    // The builder knows only a wait function; the lambda sends its texts to the progress window as
    // well.
    plan->Tree = BuildSplitTree(aDoc, aErrorText, [&](const QString& aText) { report.Say(aText); });
    if (!plan->Tree) {
        // Named as every other message of the import names its file.
        if (!aSourceName.isEmpty() && !aErrorText.isEmpty())
            aErrorText = GetLangStrFmt(QStringLiteral("lngWordImportFailed"), { aSourceName, aErrorText });
        return nullptr;
    }
    // Checked before any piece is converted, so an oversized document is refused without that
    // work.
    CheckSplitLimits(*plan->Tree, aSourceName, aDest);
    std::vector<const TSplitInfo*> pieces;
    PiecesInOrder(*plan->Tree, pieces);
    plan->Total = int(pieces.size());
    plan->Contents.reserve(pieces.size());
    for (const TSplitInfo* piece : pieces) {
        const int number = int(plan->Contents.size()) + 1;
        // Reports at piece 1 and then at each multiple of 64: 130 pieces give reports at 1, 64 and
        // 128. A cancel is noticed at these points too.
        if (number == 1 || number % 64 == 0) {
            report.Say(Progress("lngSplittingXOfYFiles", { number, plan->Total }));
            report.Step(number, plan->Total);
        }
        try {
            // The position in Contents is the only link between a content and its piece.
            plan->Contents.push_back(MakePieceContent(*piece, aDoc));
        } catch (const EAbort&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw; // memory ran out: the caller says so
        } catch (const std::exception& e) {
            throw Exception(TKzMsOfficeUtils::GetOleErrorDetails(e, false) + QStringLiteral(": File Name: ")
                + piece->FileName);
        }
    }
    return plan;
}

std::unique_ptr<TSplitPlan> TSplitMsWordImporter::Prepare(const QString& aSourceFile,
    const TSplitDestination& aDest, QString& aErrorText, TKzProgress* aProgress,
    const TWaitWindow& aWaitWindow)
{
    aErrorText.clear();
    const TSplitReporter report(aProgress, aWaitWindow);
    report.Say(Progress("lngOpenSrcDoc") + QStringLiteral("..."));
    std::unique_ptr<TmmDocxDocument> doc;
    TKzMsWordUtils::OpenDocAsInterface(aSourceFile, doc, 500, 6);
    // No document means no plan, and aErrorText is still empty at this point.
    if (!doc)
        return nullptr;
    // Catches a cancel made while the file was being opened, before the splitting starts.
    if (aProgress)
        aProgress->CheckCancelled();
    return PrepareDocument(
        *doc, QFileInfo(aSourceFile).fileName(), aDest, aErrorText, aProgress, aWaitWindow);
}

bool TSplitMsWordImporter::Commit(TSplitPlan& aPlan, TmmTopic* aDestParent, TmmTopic* aInsertAfter,
    TKzProgressRun* aRun, const TWaitWindow& aWaitWindow)
{
    // Limits are not checked again here, so aDestParent should still match the destination that
    // was given to Prepare.
    if (!FMindMap || !aDestParent || !aPlan.Tree || aPlan.Total <= 0)
        return false;
    TKzProgress* progress = aRun ? &aRun->Progress() : nullptr;
    const TSplitReporter report(progress, aWaitWindow);
    // Every topic is made before anything enters the map: a failure or a
    // cancel leaves the map as it was.
    auto cmd = std::make_unique<TmmInsertSplitTopicsCmd>(aDestParent, aInsertAfter);
    // Depth first, as Prepare made the contents: each topic's parent is made before it.
    struct TPending {
        const TSplitInfo* Piece;
        // Null for a top piece, which AddTopic takes as directly under the destination.
        TmmTopic* Parent;
    };
    std::vector<TPending> stack;
    for (int i = aPlan.Tree->ChildCount() - 1; i >= 0; --i)
        stack.push_back({ aPlan.Tree->Child(i), nullptr });
    // Serves as the index of the next content and as the number of topics made so far.
    size_t number = 0;
    // Makes topics until the stack is empty or the time is used up, and returns true when none are
    // left. Stack and counter live outside the lambda, so the next slice goes on where this one
    // stopped.
    const auto makeSome = [&](int aBudgetMs) {
        QElapsedTimer clock;
        clock.start();
        while (!stack.empty()) {
            const TPending next = stack.back();
            stack.pop_back();
            TSplitPieceContent& content = aPlan.Contents[number++];
            TmmTopic* topic = nullptr;
            try {
                topic = cmd->AddTopic(next.Parent, next.Piece->FileName);
                // The content is moved out of the plan, so a plan can be committed only once.
                topic->Document().SetDocContent(std::make_unique<QByteArray>(std::move(content.Xml)));
                topic->Document().SetDocWordCount(content.Words);
                topic->Document().SetDocCharCount(content.Chars);
                // Measured again with its count label ("(7w)"), before it is placed.
                topic->CalcSize(true, true);
            } catch (const std::bad_alloc&) {
                throw; // memory ran out: the caller says so
            } catch (const std::exception& e) {
                throw Exception(TKzMsOfficeUtils::GetOleErrorDetails(e, false)
                    + QStringLiteral(": File Name: ") + next.Piece->FileName);
            }
            // Children are pushed once their topic exists, because they need it as their parent.
            for (int i = next.Piece->ChildCount() - 1; i >= 0; --i)
                stack.push_back({ next.Piece->Child(i), topic });
            // The clock is read after a topic is made, so even a slow slice gets one done. A
            // budget of 0 means no limit: a single call makes them all.
            if (aBudgetMs > 0 && clock.elapsed() >= aBudgetMs)
                break;
        }
        report.Say(Progress("lngSplittingXOfYFiles", { int(number), aPlan.Total }));
        if (progress) {
            progress->SetRange(aPlan.Total);
            progress->SetPosition(qint64(number));
        }
        return stack.empty();
    };
    if (aRun)
        // Slices short enough that the window answers in between.
        aRun->InSlices([&](TKzProgress&) { return makeSome(30); });
    else
        makeSome(0);
    // The last chance to cancel: up to here the topics belong to the command, which frees them
    // when it is destroyed.
    if (progress)
        progress->CheckCancelled();
    aPlan.Contents.clear();
    if (!FMindMap->ExecuteCommand(std::move(cmd)))
        return false;
    // Notices about the document appear only after the topics are in the map, not when the import
    // was refused or cancelled.
    for (const QString& notice : std::as_const(aPlan.Notices))
        UiService().ShowNotification(notice, ntWarning, 10000);
    return true;
}

bool TSplitMsWordImporter::ImportDocument(const TmmDocxDocument& aDoc, TmmTopic* aDestParent,
    const TWaitWindow& aWaitWindow, QString& aErrorText, TmmTopic* aInsertAfter)
{
    aErrorText.clear();
    if (!FMindMap || !aDestParent)
        return false;
    // With an empty source name, errors from building the tree are passed on as they are, without
    // a file name around them.
    const std::unique_ptr<TSplitPlan> plan
        = PrepareDocument(aDoc, QString(), DestinationOf(aDestParent), aErrorText, nullptr, aWaitWindow);
    return plan && Commit(*plan, aDestParent, aInsertAfter, nullptr, aWaitWindow);
}

bool TSplitMsWordImporter::Import(const QString& aSourceFile, TmmTopic* aDestParent,
    const TWaitWindow& aWaitWindow, QString& aErrorText, TmmTopic* aInsertAfter)
{
    aErrorText.clear();
    if (!FMindMap || !aDestParent)
        return false;
    const std::unique_ptr<TSplitPlan> plan
        = Prepare(aSourceFile, DestinationOf(aDestParent), aErrorText, nullptr, aWaitWindow);
    // Without a plan Commit is not called, and aErrorText keeps the reason if Prepare gave one.
    return plan && Commit(*plan, aDestParent, aInsertAfter, nullptr, aWaitWindow);
}
