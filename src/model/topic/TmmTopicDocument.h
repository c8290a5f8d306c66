#pragma once

// A topic's document: the text the document editor keeps for the topic, its
// word and character counts and targets, how it exports, and where the
// editor's caret was.
//
// The part lives inside its topic (TmmTopic::Document()) and is neither copied
// nor moved on its own. Written directly by the document editor, the document
// properties panel and the file loader, which report.

#include "kz/KzTypes.h"
#include "model/types/mtCommonTypesU_Misc.h"

#include <QByteArray>
#include <memory>

class TmmTopicDocument {
public:
    TmmTopicDocument() = default;
    TmmTopicDocument(const TmmTopicDocument&) = delete;
    TmmTopicDocument& operator=(const TmmTopicDocument&) = delete;

    TDateTime GetDocEditedDateUtc() const { return FDocEditedDateUtc; }
    void SetDocEditedDateUtc(TDateTime aValue) { FDocEditedDateUtc = aValue; }
    // The document in the document editor's format; nullptr when there is none.
    QByteArray* GetDocContent() const { return FDocContent.get(); }
    void SetDocContent(std::unique_ptr<QByteArray> aValue) { FDocContent = std::move(aValue); }
    void EnsureDocContentObjectIsCreated();
    int GetDocWordCount() const { return FDocWordCount; }
    void SetDocWordCount(int aValue) { FDocWordCount = aValue; }
    int GetDocCharCount() const { return FDocCharCount; }
    void SetDocCharCount(int aValue) { FDocCharCount = aValue; }
    int GetTargetWordCount() const { return FTargetWordCount; }
    void SetTargetWordCount(int aValue) { FTargetWordCount = aValue; }
    int GetTargetCharCount() const { return FTargetCharCount; }
    void SetTargetCharCount(int aValue) { FTargetCharCount = aValue; }
    bool TargetWordCountIsSetButNotAchieved() const;
    bool TargetCharCountIsSetButNotAchieved() const;
    bool HasDocContentCountInfo() const { return FDocCharCount > 0 || FDocWordCount > 0; }
    bool GetPublishOrNot() const { return FPublishOrNot; }
    void SetPublishOrNot(bool aValue) { FPublishOrNot = aValue; }
    bool GetExportTopicAsHeading() const { return FExportTopicAsHeading; }
    void SetExportTopicAsHeading(bool aValue) { FExportTopicAsHeading = aValue; }
    TDocBreakType GetBreakType() const { return FBreakType; }
    void SetBreakType(TDocBreakType aValue) { FBreakType = aValue; }

    // Caret start and selection length in the topic document editor; -1 for none.
    int FDocEditorSelectStart = -1;
    int FDocEditorSelectLen = -1;
    int GetDocEditorSelectStart() const { return FDocEditorSelectStart; }
    void SetDocEditorSelectStart(int aValue) { FDocEditorSelectStart = aValue; }
    int GetDocEditorSelectLen() const { return FDocEditorSelectLen; }
    void SetDocEditorSelectLen(int aValue) { FDocEditorSelectLen = aValue; }

private:
    friend class TmmTopic;

    // What a topic's copy takes: everything but the editor's caret.
    void AssignDocument(const TmmTopicDocument& aSource);

    TDateTime FDocEditedDateUtc = 0;
    std::unique_ptr<QByteArray> FDocContent;
    int FDocWordCount = 0;
    int FDocCharCount = 0;
    int FTargetWordCount = 0;
    int FTargetCharCount = 0;
    TDocBreakType FBreakType = dbtNoBreak;
    bool FPublishOrNot = true;
    bool FExportTopicAsHeading = true;
};
