#pragma once

// What the controller needs of the panels: the sidebars that observe every
// open map, the notes sidebar's editing operations, and the task rules of the
// task views. The panel layer implements these plain interfaces and registers
// them with the controller (TmtApp::SetServices); tests register fakes. GUI
// thread only; nothing here is owned by the controller.

#include "controller/mtViewIntfU.h"
#include "model/map/mtDrawingDocU.h"

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;
class TMindMap;
class TmmTopic;

// The sidebars that follow the active map. Each exists once per program and
// is created on its first request.
enum TmtSidebarKind : int {
    skIconGroups,
    skNotes,
    skHyperlinks,
    skAttachments,
    skFilter,
    skDocProperties,
    skProjectFolder
};
inline constexpr int SidebarKindCount = 7;

// The notes sidebar.
class INotesSidebar {
public:
    virtual ~INotesSidebar() = default;
    // Binds the editor to aTopic (nullptr: none) and shows its notes.
    virtual void SetTopic(TmmTopic* aTopic) = 0;
    // Reloads the editor from the selected topic's notes (aForce: also when unchanged).
    virtual void ReadNotesFromSelectedTopic(bool aForce) = 0;
    // Appends aText to the editor and writes the notes into the topic (not
    // through a command).
    virtual void AppendStringToNotes(const QString& aText) = 0;
    // Pastes the clipboard into the editor and writes the notes into the
    // selected topic (not through a command); False without a topic.
    virtual bool PasteFromClipboard() = 0;
    // The notes editor control (for the spell checker); nullptr when none.
    virtual ImtEditControl* NotesEditor() = 0;
    // True while the editor holds notes of a topic of aMindMap that could not
    // be written into that topic (the person was told): the map lacks them.
    virtual bool HasUnstoredEdits(const TMindMap* aMindMap) const
    {
        Q_UNUSED(aMindMap);
        return false;
    }
};

// The inbox of captured notes as the map views see it. Notes dragged out of
// the inbox sidebar carry the private type InboxNotesMimeType: the note ids
// and a token of this program instance, so a drop from another program (or
// another instance) is refused.
inline constexpr const char* InboxNotesMimeType = "application/x-brindlecove-inbox-notes";
class IInboxForm {
public:
    virtual ~IInboxForm() = default;
    // The record ids and texts of the inbox notes that aData carries, in drag
    // order; False when aData holds no notes of this program instance's inbox.
    virtual bool ReadInboxNoteDragData(const QMimeData* aData, QList<qint64>& aDbIds, QStringList& aTexts)
        = 0;
    // A drop moved the notes into a map: they leave the inbox and its database.
    virtual void RemoveNotesFromInbox(const QList<qint64>& aDbIds) = 0;
};

class IAppSidebars {
public:
    virtual ~IAppSidebars() = default;
    // The sidebar of that kind as an observer of maps, created on the first
    // request; nullptr when the program has no such sidebar. The controller
    // registers it with every map it opens or creates; the sidebar unregisters
    // from a map when that map closes (ustAfterClose) and binds itself to the
    // map that becomes active (ustBecomeActive).
    virtual IMindMapViewObserver* GetSidebarObserver(TmtSidebarKind aKind) = 0;
    // The notes sidebar, created on the first request; nullptr when none.
    virtual INotesSidebar* NotesSidebar() = 0;
    // The inbox when its sidebar exists (a drag can only come from an existing
    // one); nullptr otherwise.
    virtual IInboxForm* InboxForm() { return nullptr; }
};

// The task rules of the task views. No topic is a task in this program, so
// the rules do nothing; the controller still calls them where task data may
// need rolling up, so rules can be supplied later without changing it.
class IAppTaskInfo {
public:
    virtual ~IAppTaskInfo() = default;
    // After topics were removed, moved or pasted.
    virtual void RollUpAllTaskInfoFromSubtasks(TMindMap* aMindMap) = 0;
};
