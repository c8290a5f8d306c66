#pragma once

// The notes sidebar: shows and edits the rich-text notes of the one topic
// selected in the active map.
//
// Binding follows the map's notifications (OnMindMapViewStateChanged): the
// sidebar binds the single selected topic and reads its notes; it writes the
// editor back into the topic before the selection changes, when another map
// speaks, and when the map is about to be saved or closed; Esc in the editor
// writes too. Notes are written only when the editor was modified; an emptied
// editor clears the topic's notes. The write changes the topic directly (one
// change report of the map, no undo step); the editor keeps its own undo.
//
// With no topic or several topics selected the editor is disabled and shows a
// hint, which never reaches a topic (the editor stays unmodified).
//
// Docking: the main window puts Instance() into its notes panel and calls
// NotifyDockablePanelMsg through the panel; the sidebar is freed by
// ReleaseInstance or with the panel that holds it.

#include "controller/mtPanelIntfU.h"
#include "kz/widgets/mtDockablePanel.h"
#include "panels/base/BaseSidebarForm.h"

#include <QPointer>
#include <QTextCharFormat>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TmmTopic;
class TmtNotesEditor;
class TmtNotesWriteBack;
class TfrmNotesFindDialog;

class TfrmNotesSidebar : public TfrmBaseSidebar,
                         public TmtSidebarInstance<TfrmNotesSidebar>,
                         public IDockablePanelObserver,
                         public INotesSidebar {
    Q_OBJECT
    friend class TmtSidebarInstance<TfrmNotesSidebar>;

public:
    ~TfrmNotesSidebar() override;

    // ---- Binding ----
    TmmTopic* Topic() const { return FTopic; }
    // When aTopic differs: binds it, enables the editor only with a topic and
    // marks the notes as not yet read.
    void SetTopic(TmmTopic* aTopic) override;
    // Loads the bound topic's notes unless they were read already (aForcedRead:
    // also then). A topic without notes gives an empty editor in the default
    // notes font. Long notes come in in slices (TmtNotesLoader); notes shown
    // otherwise than stored (a paragraph longer than the editor takes,
    // pictures past its budget) are read-only, with a message, and never
    // written back. While the panel is hidden nothing is read: the notes are
    // read when it shows, or when a command needs them.
    void ReadNotesFromSelectedTopic(bool aForcedRead) override;
    // Writes a modified editor into the bound topic (an empty text clears its
    // notes); True when it wrote or cleared. Notes still coming in, or shown
    // otherwise than stored, are never written. Long notes are written
    // beside the window (TmtNotesWriteBack): it answers meanwhile, the
    // person's input waits, and the notes are in the topic on return. A
    // failure is reported to the person and leaves the editor modified, and
    // bound to the topic until its notes are written (a closing map lets
    // them go).
    bool WriteNotesToTopic();
    bool PasteFromClipboard() override;
    void AppendStringToNotes(const QString& aText) override;
    ImtEditControl* NotesEditor() override;
    // The editor holds notes of a topic of aMindMap that the last writing
    // failed to store (they stay modified and bound to their topic).
    bool HasUnstoredEdits(const TMindMap* aMindMap) const override;
    // Selects the first match of aText (ignoring case); False when none.
    bool FindAndSelectText(const QString& aText);
    void ResetZoomFactor();
    // "150", "150%": 150; not a number: 100; clamped to 50..300.
    void SetEditorZoom(const QString& aText);
    // Runs the toolbar action bound to aShortcut when it is visible, enabled
    // and not one of the editor's own commands; False when none ran.
    bool ProcessShortcut(const QKeySequence& aShortcut);
    // Disables the editor with a hint unless aMap has exactly one topic selected.
    void UpdateEditorAvailability(TMindMap* aMap);
    // The editor's content as RTF.
    QByteArray SaveToStream() const;

    // ---- Base overrides ----
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;
    void SetFocus() override;
    void FocusEnteredForm() override;
    void FocusLeftForm() override;
    void ScaleControlsForCurrentDpi() override;
    void NotifyDockablePanelMsg(TDockablePanelNotifyMsg aMsg) override { Q_UNUSED(aMsg); }

    // ---- Parts (for the main window and tests) ----
    TmtNotesEditor* Editor() const { return FEditor; }
    QToolBar* ToolBar() const { return FToolBar; }
    QComboBox* ZoomBox() const { return FZoomBox; }
    TfrmNotesFindDialog* FindDialog();
    // Named actions: "actBold", "acfFind", ... (nullptr for an unknown name).
    QAction* ActionByName(const QString& aName) const;
    bool NotesRead() const { return FNotesRead; }
    // The message above the editor ("" when none shows).
    QString ContentMessage() const;

    bool ActionsSuspended() const { return FActionsSuspended; }

    // Live spelling of the notes through the shared checker; with no
    // dictionary installed it stays off (and the user is told once).
    void SetLiveSpelling(bool aOn);

protected:
    TfrmNotesSidebar();
    void showEvent(QShowEvent* aEvent) override;

private:
    // Reads the bound topic's notes now, the panel shown or not.
    void ReadNotesNow();
    // The bound topic's notes all in the editor (read first when they were
    // not), the window answering meanwhile.
    void EnsureNotesIn();
    void NotesLoaded();
    // The notes are in and shown as stored.
    bool NotesEditable() const;
    void CreateActions();
    void CreateToolBar();
    QAction* AddAction(const QString& aName, const QString& aCaption, int aIcon, bool aCheckable = false);
    QToolButton* ColorButton(const QString& aName, bool aBackground);
    void ApplyColor(const QColor& aColor, bool aBackground);
    void ApplyCharFormat(const QTextCharFormat& aFormat);
    void UpdateToolbarState();
    void UpdateUndoState();
    void FocusEditorIfPossible();
    void OnEscape();
    void DoFind(bool aReplace);
    void DoFindNext();
    void DoLoadFromFile();
    void DoInsertPicture();
    void DoCheckSpell();
    void DoFontDialog();
    void DoDefaultFont();
    void ShowInfo(const QString& aMsg);

    TmtNotesEditor* FEditor;
    TmtNotesWriteBack* FWriteBack = nullptr;
    // The last writing of the bound topic's notes failed.
    bool FWriteFailed = false;
    QToolBar* FToolBar;
    QLabel* FLblMessage = nullptr;
    // The stream the editor shows (shares the topic's bytes until they change).
    QByteArray FShownNotes;
    QComboBox* FZoomBox = nullptr;
    QToolButton* FAlignButton = nullptr;
    QActionGroup* FAlignGroup = nullptr;
    QPointer<TfrmNotesFindDialog> FFindDialog;
    TmmTopic* FTopic = nullptr;
    bool FNotesRead = false;
    bool FUpdating = false;
    // The toolbar's commands answer shortcuts only while the focus is inside.
    bool FActionsSuspended = true;
    QColor FFontColor = Qt::black;
    QColor FBackColor = Qt::yellow;
};
