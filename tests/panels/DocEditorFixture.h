#pragma once

// A map with a central topic "Central" and one main topic "Plan" whose
// document is open in a real document editor window. The editor writes back
// only when a test says so: its write-back timer never fires.

#include "BrcTest.h"

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"

#include <QApplication>
#include <QSize>
#include <QTextEdit>

#include <memory>

class TIdleDocTimer : public TmtDocSaveTimer {
public:
    void Start() override { FActive = true; }
    void Stop() override { FActive = false; }
    bool IsActive() const override { return FActive; }

private:
    bool FActive = false;
};

struct TDocEditorFixture {
    std::unique_ptr<TMindMap> Map = std::make_unique<TMindMap>(true, true);
    TdmEditorMapScopeObjects Scope;
    TmmTopic* Topic = nullptr;
    std::unique_ptr<TfrmDocEditor> Editor;

    // aXml, when given, is the topic's stored document before it opens.
    explicit TDocEditorFixture(QSize aSize, const QByteArray& aXml = {})
    {
        {
            TmtUpdateScope scope(Map.get());
            TmmTopic* root = Map->AddRootTopic();
            root->SetShapeText(QStringLiteral("Central"));
            Topic = new TmmTopic(Map.get());
            Topic->SetShapeText(QStringLiteral("Plan"));
            root->InsertSubTopicBefore(Topic, nullptr);
            if (!aXml.isEmpty()) {
                Topic->Document().EnsureDocContentObjectIsCreated();
                *Topic->Document().GetDocContent() = aXml;
            }
        }
        Editor = std::make_unique<TfrmDocEditor>(&Scope, nullptr);
        Editor->SetSaveTimer(std::make_unique<TIdleDocTimer>());
        Editor->resize(aSize);
        Editor->show();
        QApplication::setActiveWindow(Editor.get());
        Editor->LoadFromTopic(Map.get(), Topic);
    }
    QTextEdit* Edit() const { return Editor->Editor(); }
};
