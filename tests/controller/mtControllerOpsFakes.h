#pragma once

// The controller fakes (mtControllerFakes.h) with what the menu and panel
// operations reach besides: a container that records search, scrolling and
// focus requests and may hold a Gantt view and a document editor; a main
// window that records the panels it shows; dialogs and a notes sidebar that
// answer from fields. TOpsShell registers them for the lifetime of a test.

#include "BrcMapBuilder.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/topic/mmHyperlinkU.h"
#include "mtControllerFakes.h"

#include <QStringList>
#include <memory>

// A new last child of aParent on the right, added as the insert command adds it.
inline TmmTopic* AddSubTopic(TMindMap* aMap, TmmTopic* aParent, const QString& aText)
{
    return BrcTest::InsertChild(*aMap, aParent, nullptr, msRight, aText);
}

class TFakeGantt : public IGanttView {
public:
    struct TCall {
        QString Kind;
        TmmTopic* Topic;
        bool Flag;
        TDateTime Date;
    };
    std::vector<TCall> Calls;
    void UpdateSuccessorTaskDate(TmmTopic* aTask, bool aPost) override
    {
        Calls.push_back({ QStringLiteral("successor"), aTask, aPost, 0 });
    }
    void ModifyEventDueDate(TmmTopic* aTopic, bool aRebuild, TDateTime aDate) override
    {
        Calls.push_back({ QStringLiteral("due"), aTopic, aRebuild, aDate });
    }
    void ModifyEventStartDate(TmmTopic* aTopic, bool aRebuild, TDateTime aDate) override
    {
        Calls.push_back({ QStringLiteral("start"), aTopic, aRebuild, aDate });
    }
};

class TFakeDocEditor : public IDocEditor {
public:
    QStringList Appended;
    void AppendStringToEditor(const QString& aText) override { Appended << aText; }
};

class TOpsViewCntr : public TFakeViewCntr {
public:
    using TFakeViewCntr::TFakeViewCntr;
    std::unique_ptr<TFakeGantt> Gantt;
    bool GanttActive = false;
    TFakeDocEditor DocEditor;
    bool DocEditorShown = false;
    int SearchOn = 0;
    int FindNext = 0;
    int EnsureVisible = 0;
    int Focus = 0;

    IGanttView* GanttView() const override { return Gantt.get(); }
    bool IsGanttViewActive() const override { return GanttActive; }
    void ToggleInplaceSearchMode(bool aOn) override { SearchOn += aOn ? 1 : 0; }
    void SearchMapFindNext() override { ++FindNext; }
    void EnsureLastSelectedTopicVisibleInCurrentView() override { ++EnsureVisible; }
    void FocusActiveView() override { ++Focus; }
    void ShowDocEditor(bool) override { DocEditorShown = true; }
    IDocEditor* GetActiveDocEditor() override { return DocEditorShown ? &DocEditor : nullptr; }
};

class TOpsMainForm : public TFakeMainForm {
public:
    int HyperlinksPanel = 0;
    int AttachPanel = 0;
    QStringList InsertedIntoEditor;

    TOpsViewCntr* OpsCntr(int i) const { return static_cast<TOpsViewCntr*>(Cntr(i)); }
    std::unique_ptr<TFakeViewCntr> MakeCntr(std::unique_ptr<TMindMap> aDoc) override
    {
        return std::make_unique<TOpsViewCntr>(std::move(aDoc));
    }
    void ShowHyperlinksPanel() override { ++HyperlinksPanel; }
    void ShowAttachPanel() override { ++AttachPanel; }
    bool InsertTextIntoFocusedEditor(const QString& aText) override
    {
        InsertedIntoEditor << aText;
        return true;
    }
};

class TOpsDialogs : public TFakeDialogs {
public:
    // EditHyperlink: false cancels; otherwise the link gets these.
    bool HyperlinkOk = false;
    QString HyperlinkUrl;
    QString HyperlinkCaption;
    bool SeenDefault = false;
    // ShowAddAttachDlg: false cancels.
    bool AttachOk = false;
    TmtAddAttachResult Attach;
    // ChooseCommandLink: the index answered, and what was asked.
    int CommandLinkAnswer = -1;
    QStringList CommandLinkChoices;

    bool EditHyperlink(TmmTopic*, TmmHyperLink& aLink, bool) override
    {
        SeenDefault = aLink.IsDefault();
        if (!HyperlinkOk)
            return false;
        aLink.SetUrl(HyperlinkUrl);
        aLink.SetCaption(HyperlinkCaption);
        return true;
    }
    bool ShowAddAttachDlg(const QString&, TmtAddAttachResult& aResult) override
    {
        if (!AttachOk)
            return false;
        aResult = Attach;
        return true;
    }
    int ChooseCommandLink(const QString&, const QString&, const QStringList& aChoices) override
    {
        CommandLinkChoices = aChoices;
        return CommandLinkAnswer;
    }
};

class TFakeNotesSidebar : public INotesSidebar {
public:
    TmmTopic* Topic = nullptr;
    int Reads = 0;
    QStringList Appended;
    void SetTopic(TmmTopic* aTopic) override { Topic = aTopic; }
    void ReadNotesFromSelectedTopic(bool) override { ++Reads; }
    void AppendStringToNotes(const QString& aText) override { Appended << aText; }
    bool PasteFromClipboard() override { return false; }
    ImtEditControl* NotesEditor() override { return nullptr; }
};

class TOpsSidebars : public TFakeSidebars {
public:
    TFakeNotesSidebar Notes;
    INotesSidebar* NotesSidebar() override { return &Notes; }
};

// The fakes above, registered with the controller while the object lives.
class TOpsShell : public TFakeShellOf<TOpsMainForm, TOpsSidebars, TOpsDialogs> {
public:
    TOpsViewCntr& Cntr() { return *Main.OpsCntr(Main.Active); }
};
