#pragma once

// The main window of every test that runs the controller without the shell:
// no widgets, tabs that hold view containers, and a record of what the
// controller asked of the window (captions, recent files, welcome page,
// panels, busy indicator). A test hands it to the controller through
// TmtAppServices::MainForm.
//
// A tab either belongs to the window (a container made by NewTab for a map
// the controller adds, freed with its tab) or is lent to it (AddTab: a host
// that is its own only tab, as the view tests' hosts are).

#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TMindMap;

namespace BrcTest {

// Frees a tab's container only when the window owns it.
struct TTabRelease {
    bool Owned = true;
    void operator()(IMMViewCntr* aCntr) const
    {
        if (Owned)
            delete aCntr;
    }
};
using TTab = std::unique_ptr<IMMViewCntr, TTabRelease>;

class TFakeMainForm : public IAppMainForm {
public:
    std::vector<TTab> Tabs;
    QStringList TabCaptions; // one per tab, as SetTabCaption left it
    int Active = -1;
    bool MainFormVisible = true;
    bool RefuseNewTabs = false;
    QStringList Mru; // most recent first
    std::vector<bool> BusyIndicator;
    int WelcomeShown = 0;
    int BroughtToFront = 0;
    int TitleUpdates = 0;
    // Panels asked for (the notes panel only when asked to show).
    int NotesShown = 0;
    int LinksShown = 0;
    int AttachmentsShown = 0;

    TFakeMainForm() = default;
    TFakeMainForm(const TFakeMainForm&) = delete;
    TFakeMainForm& operator=(const TFakeMainForm&) = delete;

    // Lends aCntr to the window as a new tab, made the active one.
    void AddTab(IMMViewCntr* aCntr) { PushTab(TTab(aCntr, TTabRelease { false })); }

    // The container of a new tab for aDoc, which it then owns; nullptr (the
    // default) refuses the map.
    virtual std::unique_ptr<IMMViewCntr> NewTab(TMindMap*) { return nullptr; }

    bool AddDocToPageControl(TMindMap* aDoc) override
    {
        if (RefuseNewTabs)
            return false;
        std::unique_ptr<IMMViewCntr> cntr = NewTab(aDoc);
        if (!cntr)
            return false;
        PushTab(TTab(cntr.release(), TTabRelease { true }));
        return true;
    }
    int GetTabCount() const override { return int(Tabs.size()); }
    IMMViewCntr* GetTabViewCntr(int aIndex) const override
    {
        return aIndex >= 0 && aIndex < int(Tabs.size()) ? Tabs[size_t(aIndex)].get() : nullptr;
    }
    int GetActiveTabIndex() const override { return Active; }
    void SetActiveTabIndex(int aIndex) override { Active = aIndex; }
    int FindTab(const IMMViewCntr* aViewCntr) const override
    {
        for (size_t i = 0; i < Tabs.size(); ++i)
            if (Tabs[i].get() == aViewCntr)
                return int(i);
        return -1;
    }
    void RemoveMapTab(IMMViewCntr* aViewCntr) override
    {
        const int i = FindTab(aViewCntr);
        if (i < 0)
            return;
        Tabs.erase(Tabs.begin() + i);
        TabCaptions.removeAt(i);
        if (Active >= int(Tabs.size()))
            Active = int(Tabs.size()) - 1;
    }
    bool SetTabCaption(IMMViewCntr* aViewCntr, const QString& aCaption) override
    {
        const int i = FindTab(aViewCntr);
        if (i < 0)
            return false;
        TabCaptions[i] = aCaption;
        return true;
    }
    void UpdateWindowTitle() override { ++TitleUpdates; }
    void LoadMruList(bool) override { }
    void AddToMruList(const QString& aFileName) override
    {
        Mru.removeAll(aFileName);
        Mru.prepend(aFileName);
    }
    void ShowHideWelcomePage(bool aShow, bool) override
    {
        if (aShow || Tabs.empty())
            ++WelcomeShown;
    }
    void ShowNotesPanel(bool aShow, bool) override { NotesShown += aShow ? 1 : 0; }
    void HideNotesPanel_WhenFloating() override { }
    void ShowHyperlinksPanel() override { ++LinksShown; }
    void ShowAttachPanel() override { ++AttachmentsShown; }
    void ShowTaskInfoSidebar(bool, bool) override { }
    void ShowResInfoSidebar(bool, bool) override { }
    bool IsMainFormVisible() const override { return MainFormVisible; }
    void ShowBusyIndicator(bool aBusy) override { BusyIndicator.push_back(aBusy); }
    void BringToFront() override { ++BroughtToFront; }

private:
    void PushTab(TTab aTab)
    {
        Tabs.push_back(std::move(aTab));
        TabCaptions << QString();
        Active = int(Tabs.size()) - 1;
    }
};

} // namespace BrcTest
