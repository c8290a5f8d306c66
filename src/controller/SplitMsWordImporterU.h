#pragma once

// The Word outline split import: every heading of a Word document becomes a
// topic, nested as the document nests its headings, and each topic gets its
// piece of the document (its heading and the body paragraphs up to the next
// heading) as its topic document, in the document editor's stored form. The
// new topics go into the map as one command, so one undo removes them all.
//
// The document is read by the program itself (storage/docx); nothing in it
// runs, nothing it links to is fetched. A document that cannot be read
// raises, and the map is left as it was.

#include "kz/KzTreeU.h"
#include "model/mmTopicCommandsU.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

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
    TmmTopic* FDest;
    TmmTopic* FInsertAfter;
    std::vector<TNew> FNew;
    std::vector<TmmTopic*> FTops; // the new children of the destination, in order
    bool FInserted = false; // the first Execute has run
};

class TSplitMsWordImporter {
public:
    // Progress texts for a wait window; the program's command passes none.
    using TWaitWindow = std::function<void(const QString& aText)>;

    explicit TSplitMsWordImporter(TMindMap* aMindMap);
    virtual ~TSplitMsWordImporter();

    // Splits aSourceFile into topics under aDestParent after aInsertAfter
    // (nullptr: as its first children). True when topics were added. A
    // document without headings gives "lngNoOutlineStructInDoc", one without
    // text "lngDocumentIsBlank", in aErrorText, and adds nothing. A file that
    // cannot be read, or a piece that cannot be made, raises; nothing is
    // added then either.
    bool Import(const QString& aSourceFile, TmmTopic* aDestParent, const TWaitWindow& aWaitWindow,
        QString& aErrorText, TmmTopic* aInsertAfter);
    // The same for a document already read.
    bool ImportDocument(const TmmDocxDocument& aDoc, TmmTopic* aDestParent, const TWaitWindow& aWaitWindow,
        QString& aErrorText, TmmTopic* aInsertAfter);

    // The split tree of aDoc (its root is no piece); nullptr with aErrorText
    // set when the document has no heading or no text.
    static std::unique_ptr<TSplitInfo> BuildSplitTree(
        const TmmDocxDocument& aDoc, QString& aErrorText, const TWaitWindow& aWaitWindow = {});

    // Copies piece aPiece of aDoc into aTopic's document (stored form).
    virtual void SplitPieceToTopic(const TSplitInfo& aPiece, const TmmDocxDocument& aDoc, TmmTopic* aTopic);

private:
    void CreateTopics(const TSplitInfo& aNode, TmmTopic* aParent, const TmmDocxDocument& aDoc,
        TmmInsertSplitTopicsCmd& aCmd, int& aNumber, int aTotal, const TWaitWindow& aWaitWindow);
    TMindMap* FMindMap;
};
