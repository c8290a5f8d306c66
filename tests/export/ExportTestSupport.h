#pragma once

// Shared fixtures of the export tests: a small styled, arranged map, a
// scripted export UI, and file helpers.

#include "export/mtNewExportMgrU.h"
#include "model/TMindMap.h"
#include "model/TmmParentLink.h"
#include "model/TmmTopic.h"
#include "model/mmLayoutManagerU.h"
#include "model/mmStyleManagerU.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

// A new sub-topic of aParent, styled and measured as the insert command makes it.
inline TmmTopic* ExportTestAddChild(TMindMap& aMap, TmmTopic* aParent, const QString& aText)
{
    TmtUpdateScope scope(&aMap);
    auto* t = new TmmTopic(&aMap);
    t->SetLevel(aParent->GetLevel() + 1);
    auto* link = new TmmParentLink(&aMap);
    t->SetParentLink(link);
    link->SetSourceGlyph(t);
    link->SetTargetGlyph(aParent);
    link->SetmmParentLinkType(aParent->GetChildLinkType());
    t->SetShapeText(aText);
    aMap.GetStyleMgr()->InitPropertiesForNewTopic(&aMap, t, aParent->GetTopicTypeOfNextLevel(), false, false);
    t->CalcSize(true, true);
    t->SetSide(msRight);
    aParent->InsertSubTopicBefore(t, nullptr);
    return t;
}

inline void ExportTestArrange(TMindMap& aMap)
{
    if (TmmTopic* root = aMap.GetRootTopic())
        if (TmmLayoutMgr* mgr = root->GetChildLayoutMgr())
            mgr->ArrangeSubtopicLayout(msAllSide, root, true, true);
    aMap.CenterMapContent();
}

// A map with a central topic aRootText (no sub-topics).
inline std::unique_ptr<TMindMap> ExportTestMap(const QString& aRootText)
{
    auto map = std::make_unique<TMindMap>(true, true);
    TmtUpdateScope scope(map.get());
    TmmTopic* root = map->AddRootTopic();
    root->SetShapeText(aRootText);
    root->CalcSize(true, true);
    return map;
}

// Answers the export flow's questions from its fields and records what it was asked.
class TScriptedExportUi : public ImtExportUi {
public:
    QString FileName;
    bool Overwrite = true;
    bool OptionsOk = true;
    QString ProposedName;
    QStringList Questions;
    QStringList Finished;
    int OptionsAsked = 0;

    QString AskSaveFileName(const QString& aDefaultName, const QString&) override
    {
        ProposedName = aDefaultName;
        return FileName;
    }
    bool ConfirmOverwrite(const QString& aText) override
    {
        Questions << aText;
        return Overwrite;
    }
    bool QueryUserOptionsInput(TNewExportType, TBaseExportOptions&) override
    {
        ++OptionsAsked;
        return OptionsOk;
    }
    void ShowFinishExportDlg(const QString& aFileName, const QStringList&) override { Finished << aFileName; }
};

// Registers a scripted UI for the lifetime of the guard.
class TExportUiGuard {
public:
    explicit TExportUiGuard(ImtExportUi* aUi)
        : FOld(SetExportUi(aUi))
    {
    }
    ~TExportUiGuard() { SetExportUi(FOld); }
    TExportUiGuard(const TExportUiGuard&) = delete;
    TExportUiGuard& operator=(const TExportUiGuard&) = delete;

private:
    ImtExportUi* FOld;
};

inline QByteArray ReadAll(const QString& aFileName)
{
    QFile f(aFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
