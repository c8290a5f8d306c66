/*
 * Fills the parent page with a white editor and holds the topic binding that LoadFromTopic sets
 * and GetTabCaption reads afresh on each call. Focus changes only flip a flag, and hiding is left
 * to whoever set OnHideRequest.
 */
#include "panels/docedit/BaseDocEditorFormU.h"

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TfrmBaseDocEditor::TfrmBaseDocEditor(TdmEditorMapScopeObjects* aMapScopeObjects, QWidget* aParent)
    : TfrmBase(aParent)
    , FMapScopeObjects(aMapScopeObjects)
{
    // A child widget paints its palette's Window colour only with this on.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    if (aParent) {
        auto* layout = qobject_cast<QVBoxLayout*>(aParent->layout());
        if (!layout) {
            layout = new QVBoxLayout(aParent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(this);
    }
}

TfrmBaseDocEditor::~TfrmBaseDocEditor() = default;

void TfrmBaseDocEditor::FocusEnteredForm() { FActionsActive = true; }

void TfrmBaseDocEditor::FocusLeftForm() { FActionsActive = false; }

bool TfrmBaseDocEditor::LoadFromTopic(TMindMap* aMindMap, TmmTopic* aTopic)
{
    FMindMap = aMindMap;
    FTopic = aTopic;
    return true;
}

QString TfrmBaseDocEditor::TabCaptionOf(const QStringList& aLines)
{
    QString s = aLines.join(QStringLiteral("\r\n"));
    s.remove(QStringLiteral("\r\n"));
    // 20 characters stay whole; 21 become 19 plus three dots, so a cut caption is 22 long.
    if (s.size() > 20)
        s = s.left(19) + QStringLiteral("...");
    return s;
}

QString TfrmBaseDocEditor::GetTabCaption() const
{
    if (!FTopic)
        return QString();
    return TabCaptionOf(FTopic->GetText());
}

bool TfrmBaseDocEditor::HandleFormKey(QKeyEvent* aEvent)
{
    // The mask drops the keypad and group-switch bits, which would otherwise defeat the exact
    // comparison below.
    const Qt::KeyboardModifiers mods = aEvent->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // With no handler set the key counts as unused and false is returned.
    if (aEvent->key() == Qt::Key_Y && mods == Qt::ControlModifier && OnHideRequest) {
        OnHideRequest();
        return true;
    }
    return false;
}
