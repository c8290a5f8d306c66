#pragma once

// TmmAttachOpenHandler: opens the attachments of one map in other programs and
// takes the edited files back into the map (the map's ImmAttachOpenHandler,
// owned by the map; the controller installs it on first use with EnsureFor).
//
// An attachment is written to a new private folder of the program under the
// temporary folder (owner-only access), under a safe base name of its file
// name and without the execute bit; a name from the map never decides a path.
// Then:
// - a map file (".vbrk") opens as another document of the program; when that
//   document closes, its saved content comes back into the attachment;
// - any other file opens in the program associated with its type, started
//   with the copy as its one argument (no shell, no command line), inside a
//   terminal emulator when its desktop entry asks for one. While that
//   program runs, every save of the copy comes back into the attachment; when
//   it ends, the last state comes back and the copy goes. A program, a script
//   or a desktop entry is only opened after the user confirmed;
// - without an associated program (and when not required to have one), the
//   copy is handed to the desktop (ShellOpen, which asks before anything
//   runs); such a copy is not watched and goes when the map goes. When
//   nothing opens it, an error notice says so.
//
// Ownership and lifetime: the handler lives as long as its map. The watcher
// of a running program belongs to its attachment; destroying it (the map or
// the topic went) stops watching but never ends the program. GUI thread only.

#include "model/map/mmMapCompanionsU.h"
#include "model/map/mtDrawingDocU.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class ImmAttachmentProcess;
class TMindMap;
class TmmTopic;

class TmmAttachOpenHandler : public ImmAttachOpenHandler, public IMindMapViewObserver {
public:
    explicit TmmAttachOpenHandler(TMindMap* aOwnerMindMap);
    // Stops watching; removes the copies handed to the desktop.
    ~TmmAttachOpenHandler() override;
    TmmAttachOpenHandler(const TmmAttachOpenHandler&) = delete;
    TmmAttachOpenHandler& operator=(const TmmAttachOpenHandler&) = delete;

    // The map's handler, installed when it has none; nullptr for nullptr.
    static TmmAttachOpenHandler* EnsureFor(TMindMap* aMap);

    TMindMap* OwnerMindMap() const { return FOwnerMindMap; }

    bool OpenAttachment(TmmAttachment* aAttach, bool MustFindAssociatedExe) override;
    // A watched attachment document (a ".vbrk" attachment opened as a map)
    // that closes (ustAfterClose) gives its saved file back to the attachment.
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;

    // The program a watched attachment's process ended (called by its watcher).
    void OpenProcessTerminate(const ImmAttachmentProcess* aProcess);

private:
    // The attachment open in aTempFileName; nullptr (aIdx -1) when none.
    TmmTopic* FindByTempFile(const QString& aTempFileName, int& aIdx) const;
    // Back into the attachment and the copy removed; the attachment is closed.
    void TakeBack(TmmTopic* aTopic, int aIdx);
    // A save of a copy while its program runs.
    void TempFileChanged(const QString& aPath);
    // Gives up opening: the copy goes, the attachment counts as closed.
    static void Abandon(TmmAttachment* aAttach);
    // aInTerminal: the program's desktop entry asks for a terminal, which is
    // found on the system (without one the person is told and nothing opens).
    bool OpenInAssociatedProgram(TmmAttachment* aAttach, const QString& aProgram, bool aInTerminal);
    bool OpenAsDocument(TmmAttachment* aAttach);

    TMindMap* FOwnerMindMap;
    // Context of the signal connections: they end with the handler.
    QObject FContext;
    QFileSystemWatcher FWatcher;
    // Documents opened from ".vbrk" attachments that this handler observes.
    QList<TmtDrawingDoc*> FWatchedDocs;
    // Copies handed to the desktop, removed with the handler.
    QStringList FShellCopies;
};
