#pragma once

// The notes panel inside the real shell: a map with topics A and B, topic A
// selected and the notes panel shown and bound to it, as a person opens it;
// and the notes' tuning and worker hold of the notes panel's tests.

#include "DocEditorShellSupport.h"

#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "panels/notes/mtNotesLoaderU.h"

#include <QAction>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace NotesShell {

using DocShell::TEditorHost;

// The pace and limits of the notes' loads and write-backs of one test; the
// program's own after it.
struct TNotesTuning {
    TNotesTuning() = default;
    ~TNotesTuning() { TmtNotesLoader::Tuning() = TmtNotesLoadTuning(); }
    TNotesTuning(const TNotesTuning&) = delete;
    TNotesTuning& operator=(const TNotesTuning&) = delete;
    TmtNotesLoadTuning* operator->() { return &TmtNotesLoader::Tuning(); }
};

// Holds a worker (whatever thread calls Wait) until Release.
struct TWorkerHold {
    std::mutex Lock;
    std::condition_variable Released;
    bool Free = false;
    // Wait has been called.
    std::atomic<bool> Waiting { false };
    void Wait()
    {
        Waiting = true;
        std::unique_lock lock(Lock);
        Released.wait(lock, [this] { return Free; });
    }
    void Release()
    {
        const std::lock_guard lock(Lock);
        Free = true;
        Released.notify_all();
    }
};

// The shell with topic A selected and the notes panel bound to it.
struct TNotesHost {
    TEditorHost H;
    TfrmNotesSidebar* Side = nullptr;

    TNotesHost()
    {
        H.Select(H.A);
        ShellTest::TShellHost::Idle();
        H.H.Act("actTopicNotes")->trigger();
        ShellTest::TShellHost::Idle();
        Side = H.H.Main->findChild<TfrmNotesSidebar*>();
    }
    TmtNotesEditor* Notes() const { return Side->Editor(); }
    QString Shown() const { return H.H.Ui.Messages.isEmpty() ? QString() : H.H.Ui.Messages.first().Text; }
    void LoadFromFile(const QString& aFile)
    {
        H.H.Ui.FileAnswers << aFile;
        Side->ActionByName(QStringLiteral("actOpen"))->trigger();
    }
    // The notes as the topic keeps them once another topic is selected.
    QString StoredNotes()
    {
        H.Select(H.B);
        ShellTest::TShellHost::Idle();
        return H.A->GetExtraNotesText();
    }
};

} // namespace NotesShell
