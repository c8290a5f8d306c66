#pragma once

// TfrmBaseDocEditor: the abstract page of the document-editor tabs. It knows
// the topic whose document it shows and that topic's map (neither owned),
// builds the tab caption from the topic's text and answers focus changes of
// its form. TfrmDocEditor is the one concrete editor.
//
// The editor's own shortcuts are scoped to the form (Qt::WidgetWithChildren
// Shortcut), so they are inert while the focus is elsewhere, which is what
// switching the command lists off on FocusLeftForm achieves.
//
// GUI thread only.

#include "controller/mtViewIntfU.h"
#include "kz/widgets/KzFocusedFormChangeIntercepterU.h"
#include "view/base/BaseForm.h"

#include <QIcon>
#include <functional>

class TdmEditorMapScopeObjects;
class QKeyEvent;
class TMindMap;
class TmmTopic;

class TfrmBaseDocEditor : public TfrmBase, public IFocusedFormChangeEventReceiver, public IDocEditor {
    Q_OBJECT
public:
    // aMapScopeObjects: the map-wide objects (style sheet) the documents refer
    // to (not owned, may be null); aParent: the page the editor fills.
    TfrmBaseDocEditor(TdmEditorMapScopeObjects* aMapScopeObjects, QWidget* aParent);
    ~TfrmBaseDocEditor() override;

    // IFocusedFormChangeEventReceiver
    void FocusEnteredForm() override;
    void FocusLeftForm() override;

    // Binds the editor to aTopic of aMindMap; true when the topic's document
    // was loaded. Base: stores both and answers true.
    virtual bool LoadFromTopic(TMindMap* aMindMap, TmmTopic* aTopic);
    virtual void FocusEditor() { }
    virtual QIcon GetTabIcon() const { return QIcon(); }
    // The topic's text lines run together (line breaks removed); a text
    // longer than 20 characters is cut to its first 19 and "..." appended.
    // Empty while no topic is bound.
    QString GetTabCaption() const;
    static QString TabCaptionOf(const QStringList& aLines);
    virtual bool IsModified() const { return false; }
    // Writes the document into the topic; true when it was written.
    virtual bool SaveToTopic(bool aForced)
    {
        (void)aForced;
        return false;
    }
    void AppendStringToEditor(const QString& aText) override { (void)aText; }

    bool IsEditorForTopic(const TmmTopic* aTopic) const { return FTopic && FTopic == aTopic; }
    TmmTopic* Topic() const { return FTopic; }
    TMindMap* MindMap() const { return FMindMap; }
    // True while the keyboard focus is inside the form (shortcuts live).
    bool ActionsActive() const { return FActionsActive; }

    // Asked to hide the editor and focus the map (Ctrl+Y, the Hide command);
    // set by the tabs.
    std::function<void()> OnHideRequest;

protected:
    // Ctrl+Y without other modifiers hides the editor (through OnHideRequest)
    // unless the editor takes it first; true when the key was used.
    bool HandleFormKey(QKeyEvent* aEvent);

    TmmTopic* FTopic = nullptr;
    TMindMap* FMindMap = nullptr;
    TdmEditorMapScopeObjects* FMapScopeObjects;
    bool FActionsActive = false;
};
