#pragma once

// The Word outline split import: every heading of a Word document becomes a
// topic, nested as the document nests its headings, and each topic gets its
// piece of the document (its heading and the body paragraphs up to the next
// heading) as its topic document, in the document editor's stored form, with
// its word and character counts. The new topics go into the map as one
// command, so one undo removes them all.
//
// The document is read by the program itself (storage/docx); nothing in it
// runs, nothing it links to is fetched. The work is done in two stages:
// Prepare reads the document and makes every piece without touching the map
// (it may run on a worker thread), Commit makes the topics and runs the
// command (GUI thread, in short slices when a progress run is given). A
// document that cannot be read, or that would make more topics than a map
// holds (see TmmSplitLimits), raises in Prepare, naming the file, and the map
// is left as it was.

#include "kz/KzTreeU.h"
#include "model/commands/mmTopicCommandsU.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QTextDocument;
class TKzProgress;
class TKzProgressRun;
class TMindMap;
class TmmParentLink;
class TmmTopic;
struct TmmDocxDocument;

// One piece of the document: one future topic.
class TSplitInfo : public TKzTreeNode {
public:
    // The piece's first and last paragraph in the document, from 1; -1 until set.
    int FContentParaStart = -1;
    int FContentParaEnd = -1;
    // The form the piece is kept in.
    QString FileExt = QStringLiteral(".docx");
    // The piece's name, which becomes the topic's text.
    QString FileName;

    int ChildCount() const;
    TSplitInfo* Child(int aIndex) const;
    // A new piece as the last child.
    TSplitInfo* AddChild();
};

// Adds the topics of a split under a destination topic after a sibling, as
// one undoable step. The topics are built by AddTopic before the command
// runs and belong to it until then (a command dropped unrun leaves nothing
// in the map); the first Execute puts them into the map, Undo takes them out
// again, a redo puts the same topics back.
class TmmInsertSplitTopicsCmd : public TmmTopicCmd {
public:
    // aInsertAfter: the sibling after which the first new topic goes, nullptr
    // to make it aDestParent's first child.
    TmmInsertSplitTopicsCmd(TmmTopic* aDestParent, TmmTopic* aInsertAfter);
    ~TmmInsertSplitTopicsCmd() override;
    // A new topic with aText, styled and measured as a new sub-topic of its
    // level, as the last child of aParent (a topic added before, or nullptr
    // for the destination). Parents must be added before their children.
    TmmTopic* AddTopic(TmmTopic* aParent, const QString& aText);
    int TopicCount() const { return int(FNew.size()); }

    bool Execute() override;
    bool Undo() override;

private:
    struct TNew {
        TmmTopic* Topic;
        TmmTopic* Parent; // nullptr: the destination
        std::unique_ptr<TmmTopic> OwnedTopic;
        std::unique_ptr<TmmParentLink> OwnedLink;
    };
    TmmTopicSide DestSide() const;
    // Takes the new top topics (with their branches) out of the map again.
    void TakeOutTops();
    TmmTopic* FDest;
    TmmTopic* FInsertAfter;
    std::vector<TNew> FNew;
    std::vector<TmmTopic*> FTops; // the new children of the destination, in order
    bool FInserted = false; // the first Execute has run
};

// What one import may make: no more sub-topics under one topic than a topic
// holds, no deeper than a map goes, and no more topics than the largest map
// the program is made for.
struct TmmSplitLimits {
    static int MaxChildren(); // MaxTopicIdx + 1
    static int MaxLevel(); // MaxTopicLevel
    static constexpr int MaxTopics = 100000;
};

// A piece in the stored form, with its counts as the document editor counts them.
struct TSplitPieceContent {
    QByteArray Xml;
    int Words = 0;
    int Chars = 0;
};

// What Prepare makes: the split tree and every piece's content, in the order
// the topics are made (depth first, as the document reads).
struct TSplitPlan {
    QString SourceName; // the file's name, for messages
    std::unique_ptr<TSplitInfo> Tree;
    std::vector<TSplitPieceContent> Contents;
    int Total = 0;
    // What the reader left out of the document (TmmDocxDocument::Notices),
    // told once the topics are in the map.
    QStringList Notices;
};

// Where the new topics go, as far as Prepare needs to know it: the level of
// the topic that receives them and how many sub-topics it has already.
struct TSplitDestination {
    int Level = 1;
    int Children = 0;
};

class TSplitMsWordImporter {
public:
    // Progress texts for a wait window; the program's command passes none.
    using TWaitWindow = std::function<void(const QString& aText)>;

    explicit TSplitMsWordImporter(TMindMap* aMindMap);
    virtual ~TSplitMsWordImporter();

    // Splits aSourceFile into topics under aDestParent after aInsertAfter
    // (nullptr: as its first children): Prepare and Commit on the calling
    // thread. True when topics were added. A document without headings gives
    // "lngNoOutlineStructInDoc", one without text "lngDocumentIsBlank", in
    // aErrorText, and adds nothing. A file that cannot be read, too many
    // headings, or a piece that cannot be made raise; nothing is added then
    // either.
    bool Import(const QString& aSourceFile, TmmTopic* aDestParent, const TWaitWindow& aWaitWindow,
        QString& aErrorText, TmmTopic* aInsertAfter);
    // The same for a document already read.
    bool ImportDocument(const TmmDocxDocument& aDoc, TmmTopic* aDestParent, const TWaitWindow& aWaitWindow,
        QString& aErrorText, TmmTopic* aInsertAfter);

    // The split tree of aDoc (its root is no piece); nullptr with aErrorText
    // set when the document has no heading or no text.
    static std::unique_ptr<TSplitInfo> BuildSplitTree(
        const TmmDocxDocument& aDoc, QString& aErrorText, const TWaitWindow& aWaitWindow = {});

    // The first stage: reads aSourceFile (a .doc through LibreOffice) and
    // makes every piece, for topics under aDest. Touches no map: may run on
    // a worker thread; stops when aProgress is cancelled (EKzCancelled).
    // nullptr with aErrorText set for a document without headings or text
    // (in "lngWordImportFailed", naming the file). Raises, naming the file, when it cannot be read or makes
    // more topics than TmmSplitLimits allow. aWaitWindow, when given, gets the progress texts too.
    static std::unique_ptr<TSplitPlan> Prepare(const QString& aSourceFile, const TSplitDestination& aDest,
        QString& aErrorText, TKzProgress* aProgress = nullptr, const TWaitWindow& aWaitWindow = {});
    // The same for a document already read; aSourceName names it in
    // messages (none: the texts as BuildSplitTree gives them).
    static std::unique_ptr<TSplitPlan> PrepareDocument(const TmmDocxDocument& aDoc,
        const QString& aSourceName, const TSplitDestination& aDest, QString& aErrorText,
        TKzProgress* aProgress = nullptr, const TWaitWindow& aWaitWindow = {});
    // The second stage: the topics of aPlan under aDestParent after
    // aInsertAfter, put into the map as one command. With aRun the topics
    // are made in slices while the window answers, and the run may be
    // cancelled until the command runs (nothing is added then). True when
    // topics were added; the plan's notices are then shown.
    bool Commit(TSplitPlan& aPlan, TmmTopic* aDestParent, TmmTopic* aInsertAfter, TKzProgressRun* aRun,
        const TWaitWindow& aWaitWindow = {});
    // Where topics under aDestParent go, for Prepare.
    static TSplitDestination DestinationOf(const TmmTopic* aDestParent);

    // Piece aPiece of aDoc in the stored form, with its counts.
    static TSplitPieceContent MakePieceContent(const TSplitInfo& aPiece, const TmmDocxDocument& aDoc);
    // Copies piece aPiece of aDoc into aTopic's document (stored form and counts).
    virtual void SplitPieceToTopic(const TSplitInfo& aPiece, const TmmDocxDocument& aDoc, TmmTopic* aTopic);

private:
    TMindMap* FMindMap;
};

// The word and character counts of a topic document, as the document editor
// counts them: words are runs of text with a letter or digit between two word
// boundaries; characters are those of the text, a tab counting 1, line and
// paragraph ends and pictures 0, table cells included.
void MmSplitDocCounts(const QTextDocument& aDoc, int& aWords, int& aChars);
