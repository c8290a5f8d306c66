#include "controller/SplitMsWordImporterU.h"

#include "common/MyUtilsLang.h"
#include "export/office/KzMsOfficeUtilsU.h"
#include "export/office/KzMsWordUtils.h"
#include "kz/KzFileUtils.h"
#include "model/TMindMap.h"
#include "model/TmmParentLink.h"
#include "model/TmmTopic.h"
#include "model/mmStyleManagerU.h"
#include "platform/mtExceptions.h"
#include "storage/docx/mmDocxReaderU.h"
#include "storage/docxml/mmDocXmlU.h"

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
    return HasChildrenList() ? const_cast<TSplitInfo*>(this)->GetChildren()->Count() : 0;
}

TSplitInfo* TSplitInfo::Child(int aIndex) const
{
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
        it->OwnedLink.reset();
        it->OwnedTopic.reset();
    }
}

TmmTopicSide TmmInsertSplitTopicsCmd::DestSide() const
{
    return FDest->IsRoot() || FDest->IsFloating() ? msRight : FDest->GetSide();
}

TmmTopic* TmmInsertSplitTopicsCmd::AddTopic(TmmTopic* aParent, const QString& aText)
{
    mtAssert(!FInserted, kUnit, __LINE__);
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
    topic->SetShapeText(aText);
    if (auto* map = dynamic_cast<TMindMap*>(doc); map && map->GetStyleMgr())
        map->GetStyleMgr()->InitPropertiesForNewTopic(
            map, topic, parent->GetTopicTypeOfNextLevel(), false, false);
    topic->CalcSize(true, true);
    topic->SetEnableChangeNotify(true);
    link->SetEnableChangeNotify(true);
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
    if (!FInserted) {
        FInserted = true;
        // Parents come before their children: each topic goes in as the last
        // child inserted so far under its parent.
        std::unordered_map<TmmTopic*, TmmTopic*> last;
        TmmTopic* prevTop = FInsertAfter;
        for (TNew& n : FNew) {
            TmmTopic* parent = n.Parent ? n.Parent : FDest;
            TmmTopic* after = n.Parent ? last[n.Parent] : prevTop;
            n.Topic->SetSide(n.Parent ? n.Parent->GetSide() : DestSide());
            parent->InsertSubTopicAfter(n.Topic, after);
            // The map holds the topic now; its link joins the map with it.
            (void)n.OwnedTopic.release();
            TmmParentLink* link = n.OwnedLink.release();
            if (!doc->Contains(link) && !link->IsExtracted())
                doc->AddGlyph(link);
            if (n.Parent)
                last[n.Parent] = n.Topic;
            else {
                prevTop = n.Topic;
                FTops.push_back(n.Topic);
            }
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
    holdNumbers.reset();
    FDest->UpdateSelfAndChildNumberingString(false);
    mmArrangeBranchOf(FDest, DestSide());
    return true;
}

bool TmmInsertSplitTopicsCmd::Undo()
{
    TmmTopicCmd::Undo();
    TmtDrawingDoc* doc = FDest->GetDoc();
    TmmStructureScope scope(doc);
    FDest->EnsureAllParentIsExpanded();
    for (auto it = FTops.rbegin(); it != FTops.rend(); ++it) {
        (*it)->Remove(true, true, true);
        if (TmmParentLink* link = (*it)->GetParentLink())
            link->SetTargetGlyph(nullptr);
    }
    FDest->UpdateSelfAndChildNumberingString(true);
    mmArrangeBranchOf(FDest, DestSide());
    return true;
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
    TTreeBuilder(const TmmDocxDocument& aDoc, const TSplitMsWordImporter::TWaitWindow& aWait)
        : FDoc(aDoc)
        , FCount(int(aDoc.Blocks.size()))
        , FWait(aWait)
    {
    }

    int FIndex = 1;

    // The pieces at outline level aLevel under aNode, from FIndex on, up to a
    // paragraph of an outer level or the end.
    void Build(int aLevel, TSplitInfo* aNode, bool aProgress)
    {
        while (FIndex <= FCount) {
            TKzMsWordUtils::SkipBlankParagraphs(FDoc, FIndex);
            if (FIndex > FCount)
                break;
            TSplitInfo* piece = aNode->AddChild();
            piece->FileName = PieceName(FIndex, aNode->ChildCount() - 1);
            piece->FContentParaStart = FIndex;
            int end = FIndex;
            while (end < FCount && Level(end + 1) == 10)
                ++end;
            piece->FContentParaEnd = end;
            if (aProgress && FWait)
                FWait(Progress("lngParsingDocOutlineProcessedXOfYParas", { FIndex, FCount }));
            FIndex = end + 1;
            if (FIndex > FCount)
                break;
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
        text.replace(QChar::LineSeparator, u' ');
        QString name = MakeValidFileName(text.left(60));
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
    if (outmost == 10) {
        aErrorText = GetLangStr(QStringLiteral("lngNoOutlineStructInDoc"));
        return nullptr;
    }
    TTreeBuilder builder(aDoc, aWaitWindow);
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

void TSplitMsWordImporter::SplitPieceToTopic(
    const TSplitInfo& aPiece, const TmmDocxDocument& aDoc, TmmTopic* aTopic)
{
    QTextDocument piece;
    QTextCursor range(&piece);
    TKzMsWordUtils::MoveToDocEnd(range);
    MmDocxInsertBlocks(aDoc, aPiece.FContentParaStart - 1, aPiece.FContentParaEnd - 1, range);
    aTopic->SetDocContent(std::make_unique<QByteArray>(TmmDocXml::Write(&piece)));
}

void TSplitMsWordImporter::CreateTopics(const TSplitInfo& aNode, TmmTopic* aParent,
    const TmmDocxDocument& aDoc, TmmInsertSplitTopicsCmd& aCmd, int& aNumber, int aTotal,
    const TWaitWindow& aWaitWindow)
{
    for (int i = 0; i < aNode.ChildCount(); ++i) {
        const TSplitInfo& piece = *aNode.Child(i);
        if (aWaitWindow)
            aWaitWindow(Progress("lngSplittingXOfYFiles", { aNumber, aTotal }));
        TmmTopic* topic = nullptr;
        try {
            topic = aCmd.AddTopic(aParent, piece.FileName);
            SplitPieceToTopic(piece, aDoc, topic);
        } catch (const std::exception& e) {
            throw Exception(TKzMsOfficeUtils::GetOleErrorDetails(e, false) + QStringLiteral(": File Name: ")
                + piece.FileName);
        }
        ++aNumber;
        if (piece.ChildCount() > 0)
            CreateTopics(piece, topic, aDoc, aCmd, aNumber, aTotal, aWaitWindow);
    }
}

bool TSplitMsWordImporter::ImportDocument(const TmmDocxDocument& aDoc, TmmTopic* aDestParent,
    const TWaitWindow& aWaitWindow, QString& aErrorText, TmmTopic* aInsertAfter)
{
    aErrorText.clear();
    if (!FMindMap || !aDestParent)
        return false;
    const std::unique_ptr<TSplitInfo> tree = BuildSplitTree(aDoc, aErrorText, aWaitWindow);
    if (!tree)
        return false;
    const int total = tree->GetChildrenCount(true);
    if (total <= 0)
        return false;
    // Every piece is made before anything enters the map: a failure leaves the map as it was.
    auto cmd = std::make_unique<TmmInsertSplitTopicsCmd>(aDestParent, aInsertAfter);
    int number = 1;
    CreateTopics(*tree, nullptr, aDoc, *cmd, number, total, aWaitWindow);
    return FMindMap->ExecuteCommand(std::move(cmd));
}

bool TSplitMsWordImporter::Import(const QString& aSourceFile, TmmTopic* aDestParent,
    const TWaitWindow& aWaitWindow, QString& aErrorText, TmmTopic* aInsertAfter)
{
    aErrorText.clear();
    if (aWaitWindow)
        aWaitWindow(Progress("lngOpenSrcDoc") + QStringLiteral("..."));
    std::unique_ptr<TmmDocxDocument> doc;
    TKzMsWordUtils::OpenDocAsInterface(aSourceFile, doc, 500, 6);
    if (!doc)
        return false;
    return ImportDocument(*doc, aDestParent, aWaitWindow, aErrorText, aInsertAfter);
}
