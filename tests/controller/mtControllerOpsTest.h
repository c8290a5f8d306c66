#pragma once

// Small helpers shared by the tests of the controller's editing operations
// (clipboard, moving, formatting): building a map's topics directly through
// the model's commands, selecting them, reading the tree back, and fakes of
// the notes sidebar and of the dialogs that answer from what the test sets.

#include "BrcMapBuilder.h"
#include "controller/mtControllerU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "mtControllerFakes.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

namespace opstest {

// A new child of aParent on aSide with caption aText (right-side children go
// before the left-side run), through the insert command; not selected after.
using BrcTest::AddChild;

inline std::vector<TmmTopic*> Children(const TmmTopic* aParent)
{
    std::vector<TmmTopic*> r;
    for (TmmTopic* c = aParent->GetFirstChild(); c; c = c->GetNextSibling())
        r.push_back(c);
    return r;
}

// The captions of aParent's children in chain order.
inline QStringList ChildTexts(const TmmTopic* aParent)
{
    QStringList r;
    for (const TmmTopic* c : Children(aParent))
        r << c->GetText().join(QStringLiteral("\n"));
    return r;
}

inline QString Caption(const TmmTopic* aTopic) { return aTopic->GetText().join(QStringLiteral("\n")); }

// The selection becomes exactly aGlyphs, in order (the last one is the last
// selected glyph).
inline void Select(TMindMap* aMap, std::initializer_list<TmtGlyph*> aGlyphs)
{
    TmtUpdateScope scope(aMap);
    aMap->ClearSelection();
    for (TmtGlyph* g : aGlyphs)
        aMap->SelectOneMoreGlyph(g);
}

inline qsizetype UndoCount(const TMindMap* aMap) { return aMap->GetExecutedCommands()->Count(); }

// A notes sidebar that records the paste requests.
class TPasteNotesSidebar : public INotesSidebar {
public:
    int Pastes = 0;
    void SetTopic(TmmTopic*) override { }
    void ReadNotesFromSelectedTopic(bool) override { }
    void AppendStringToNotes(const QString&) override { }
    bool PasteFromClipboard() override
    {
        ++Pastes;
        return true;
    }
    ImtEditControl* NotesEditor() override { return nullptr; }
};

class TNotesSidebars : public TFakeSidebars {
public:
    TPasteNotesSidebar Notes;
    INotesSidebar* NotesSidebar() override { return &Notes; }
};

// Dialogs that answer the map-property and relationship-caption dialogs with
// what the test put in; an unset answer cancels.
class TAnsweringDialogs : public TFakeDialogs {
public:
    bool MapBgOk = false;
    TmtMapBgResult MapBg;
    bool LinkCaptionOk = false;
    QString LinkCaption;
    TmmTaskDependType LinkDependType = tdtNone;

    bool ShowMapBgDlg(TMindMap*, bool, int, TmtMapBgResult& aResult) override
    {
        if (MapBgOk)
            aResult = MapBg;
        return MapBgOk;
    }
    bool InputExtraLinkCaption(
        TmmTopic*, TmmTopic*, TmmTaskDependType& aDependType, QString& aCaption) override
    {
        if (!LinkCaptionOk)
            return false;
        aDependType = LinkDependType;
        aCaption = LinkCaption;
        return true;
    }
};

} // namespace opstest
