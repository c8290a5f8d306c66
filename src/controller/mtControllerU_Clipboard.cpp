// TmtAppClipboard: copy, cut and paste. The clipboard, its private topic format and its
// text and picture formats are the clipboard manager's (TmtCbMgr); this unit
// decides what the controller hands to it, what it takes from it and into
// which edits a paste turns. A paste of topics is one command (one undo step)
// whatever the number of topics; text from other programs only ever becomes
// captions (nothing it names is opened or run).

#include "controller/mtAppClipboardU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtAppTasksU.h"
#include "controller/mtControllerPrivU.h"
#include "controller/mtControllerU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/MyUtilsText.h"
#include "common/mtAppServicesU.h"
#include "controller/mtCbMgrU.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/commands/mtShapeCommands.h"
#include "model/glyphs/mtShapeU.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/topic/mmTopicListU.h"

#include <algorithm>
#include <vector>

namespace {

// The clipboard manager, following the clipboard from its first use on.
TmtCbMgr& CbMgr()
{
    TmtCbMgr& mgr = TmtCbMgr::Instance();
    if (!mgr.IsOpened())
        mgr.OpenClipboard();
    return mgr;
}

// What the paste command about to be built is made of: the paste command asks
// at construction (its layout rules differ for copied topics and for text).
// The scope stands in for the registered TopicCommands service and answers for
// the scope only, so other users of the paste command keep theirs; the view
// reset still goes to the registered service.
class TPastedContentScope : public ImmTopicCommandServices {
public:
    explicit TPastedContentScope(TmmPastedContent aContent)
        : FContent(aContent)
        , FScope(&TmtAppServices::TopicCommands, this)
    {
    }

    TmmPastedContent PastedContent() override { return FContent; }
    void ResetToolLeftBtnUpTimes() override
    {
        if (ImmTopicCommandServices* registered = FScope.Previous())
            registered->ResetToolLeftBtnUpTimes();
    }

private:
    TmmPastedContent FContent;
    TmtServiceScope<ImmTopicCommandServices> FScope;
};

// Text as lines (a line break at the end starts no line).
QStringList ClipboardLines(const QString& aText) { return StringsFromText(aText); }

// The clipboard's text is so long that it rather belongs into the notes: at
// least MinLinesToPromptPasteAsNotes lines, or a line of at least
// MinColsToPromptPasteAsNotes characters.
bool LooksLikeNotes(const QStringList& aLines)
{
    const TmmAppSetting& s = GetAppSetting();
    return aLines.size() >= s.MinLinesToPromptPasteAsNotes
        || TmtHelperText::MaxLineLen(aLines) >= s.MinColsToPromptPasteAsNotes;
}

// Yes: the text goes into the notes; No: the paste goes on as it began;
// Cancel (or a closed box): nothing is pasted.
int AskPasteAsNotes()
{
    return mtHelper->MsgBoxYesNoCancel(GetLangStr(QStringLiteral("s_mtControllerU_TooManyContentInClipBrd")));
}

// The shape of what a paste adds under its target: the topics that become
// the target's subtopics, and how many levels below them the deepest lies.
struct TPastedShape {
    qsizetype TopLevel = 0;
    int Depth = 0;
};

TPastedShape ShapeOf(const TmmTopicList* aList)
{
    TmmTopicList tops(aList->GetDoc(), false);
    aList->GetTopLevelTopicList(&tops);
    return { tops.Count(), std::max(0, aList->GetMaxLevel() - aList->GetMinLevel()) };
}

// The same for the topics indented text makes (MtConvertWideStringToTopicList
// reads the indentation so): counted from the lines, before any topic is made.
TPastedShape ShapeOf(QStringList aLines)
{
    TPastedShape shape;
    if (aLines.isEmpty())
        return shape;
    TmtHelperText::TrimStrList(aLines, true);
    aLines[0] = aLines[0].trimmed();
    struct TLevel {
        int Depth; // -1: no parent among the pasted topics
        int Indent;
        int Running = -1;
        bool Made = false;
    };
    std::vector<TLevel> levels { TLevel { -1, 0 } };
    qsizetype i = 0;
    while (i < aLines.size()) {
        TLevel& level = levels.back();
        const int s = TmtHelperText::GetSpaceCount(aLines[i]);
        if (level.Running < 0)
            level.Running = s;
        if (level.Indent != 0 && s < level.Indent) {
            levels.pop_back();
            continue;
        }
        if (s <= level.Running) {
            if (!aLines[i].trimmed().isEmpty()) {
                if (level.Depth < 0)
                    ++shape.TopLevel;
                shape.Depth = std::max(shape.Depth, level.Depth + 1);
                level.Made = true;
            }
            level.Running = s;
            ++i;
        } else {
            const int depth = level.Made ? std::max(0, level.Depth + 1) : -1;
            levels.push_back(TLevel { depth, s });
        }
    }
    return shape;
}

// Whether what a paste adds fits under aTarget: a topic holds at most
// MaxTopicIdx + 1 subtopics and a map at most MaxTopicLevel levels. When it
// does not, the person is told why; nothing has changed yet.
bool PastedTopicsFit(const TmmTopic* aTarget, const TPastedShape& aShape)
{
    const qint64 children = qint64(aTarget->GetChildCount(false)) + aShape.TopLevel;
    if (children > MaxTopicIdx + 1) {
        mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("sPasteTooManySubtopics"),
            { QString::number(children), QString::number(MaxTopicIdx + 1) }));
        return false;
    }
    const qint64 deepest = qint64(aTarget->GetLevel()) + 1 + aShape.Depth;
    if (deepest > MaxTopicLevel) {
        mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("sPasteTooManyLevels"),
            { QString::number(deepest), QString::number(MaxTopicLevel) }));
        return false;
    }
    return true;
}

TmmTopic* SelectedTopicWithPictureSelected(const TmtApp& aApp)
{
    TmmTopic* topic = aApp.GetLastSelectedTopic();
    return topic && topic->HasImage() && topic->GetIsImageSelected() ? topic : nullptr;
}

// The clipboard's text as new topics under the single selected topic, as one
// undo step. Too much text is offered to go into the notes instead; under the
// central topic or a floating topic the first line may become its caption
// (in the same step). Each question has Yes, No and Cancel: Cancel at either
// leaves the map as it was.
bool PasteTextAsTopics(TmtApp& aApp)
{
    TMindMap* map = aApp.ActiveMindMap();
    if (!map || !map->IsSingleTopicSelected())
        return false;
    TmmTopic* selected = map->LastSelectedTopic();
    TmtCbMgr& cb = CbMgr();
    const QString text = cb.HasWideString() ? cb.GetAsWideString() : cb.GetAsAnsiString();
    if (text.isEmpty())
        return false;
    QStringList lines = ClipboardLines(text);
    if (LooksLikeNotes(lines)) {
        switch (AskPasteAsNotes()) {
        case mrYes:
            return aApp.Clipboard().PasteAsNotes();
        case mrNo:
            break;
        default:
            return false;
        }
    }

    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    if (!TmtAppEdits::AskFirstLineAsCaption(selected, lines, *group))
        return false;
    // The topics a paste makes are numbered as one list, which holds at most
    // MaxTopicIdx + 1.
    const qsizetype made = std::count_if(
        lines.cbegin(), lines.cend(), [](const QString& aLine) { return !aLine.trimmed().isEmpty(); });
    if (made > MaxTopicIdx + 1) {
        mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("sPasteTooManyLines"),
            { QString::number(made), QString::number(MaxTopicIdx + 1) }));
        return false;
    }
    if (!PastedTopicsFit(selected, ShapeOf(lines)))
        return false;
    auto list = std::make_unique<TmmTopicList>(map, false);
    TmtCbMgr::ConvertWideStringToTopicList(lines.join(QStringLiteral("\r\n")), list.get());
    if (list->Count() == 0) // one line only: the caption change the user agreed to, if any
        return aApp.ExecuteCommand(std::move(group));
    TmtAppEdits::StyleTopicsForNewParent(selected, list.get());
    {
        TPastedContentScope content(pcText);
        group->Add(std::make_unique<TmmPasteTopicListCmd>(selected, std::move(list), true));
    }
    return aApp.ExecuteCommand(std::move(group));
}

// The paste the clipboard's content calls for: topics or text become topics,
// a picture the selected topic's picture; a file is not pasted.
bool PasteWhatTheClipboardHolds(TmtApp& aApp)
{
    TmtCbMgr& cb = CbMgr();
    if (cb.HasTopics() || cb.HasWideString() || cb.HasAnsiString())
        return aApp.Clipboard().PasteAsTopic();
    if (cb.HasBitmap())
        return aApp.Clipboard().PasteAsImage();
    if (cb.HasFile())
        return aApp.Clipboard().PasteAsAttachment();
    return false;
}

} // namespace

// ------------------------------------------------------------------ copy and cut

void TmtAppClipboard::Copy()
{
    if (IMMView* view = FApp.ActiveMindMapView();
        view && view->GetIsEditingText() && view->TopicCaptionEditorCanCopy()) {
        view->TopicCaptionEditorCopy();
        return;
    }
    if (SelectedTopicWithPictureSelected(FApp)) {
        CopyTopicImage();
        return;
    }
    CopySelectedTopics(true, true, true, 0);
}

bool TmtAppClipboard::CopySelectedTopics(
    bool CopyAsText, bool CopyAsBmp, bool CopyAsTmmTopics, int MaxBmpWidth)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    // Parents before children, so that a copied parent carries its copied child.
    const std::unique_ptr<TmmTopicList> list = map->GetSelectedTopics();
    list->Sort(stLevelFirstThenIdx_Asc);
    IMMView* view = FApp.ActiveMindMapView();
    const TmmPaintBuffer* drawn = nullptr;
    float zoom = 1;
    if (view) {
        view->ClearTempStatus(false); // no hover or drag marks in the picture
        drawn = &view->PaintBuffer();
        zoom = view->GetZoomRate();
    }
    const TUpdateStatusTypes redraw { ustGlyphVisualPropModified };
    try {
        CbMgr().CopyToClipboard(
            list.get(), drawn, zoom, true, CopyAsText, CopyAsBmp, CopyAsTmmTopics, MaxBmpWidth);
    } catch (...) {
        if (view)
            view->FullDrawMindMap(redraw, true, false, false);
        throw;
    }
    if (view)
        view->FullDrawMindMap(redraw, true, false, false);
    return true;
}

void TmtAppClipboard::CopyTopicImage()
{
    if (TmmTopic* topic = SelectedTopicWithPictureSelected(FApp))
        CbMgr().CopyBitmap32(*topic->GetImage()->Bitmap());
}

void TmtAppClipboard::CutTopicImage()
{
    if (!SelectedTopicWithPictureSelected(FApp))
        return;
    CopyTopicImage();
    FApp.Icons().ClearImage();
}

bool TmtAppClipboard::Cut()
{
    if (IMMView* view = FApp.ActiveMindMapView();
        view && view->GetIsEditingText() && view->TopicCaptionEditorCanCopy())
        return view->TopicCaptionEditorCut();
    if (SelectedTopicWithPictureSelected(FApp)) {
        CutTopicImage();
        return false;
    }
    return CutSelectedTopicsToClipboard();
}

bool TmtAppClipboard::CutSelectedTopicsToClipboard()
{
    // The central topic cannot be cut: the copy is made, the deletion refuses
    // with its message.
    return CopySelectedTopics(true, true, true, 0) && FApp.Edits().DeleteSelectedTopic(false, true);
}

// ------------------------------------------------------------------ paste

bool TmtAppClipboard::Paste()
{
    if (!FApp.IsSingleTopicSelected())
        return false;
    // What another program holds is read (within a bound) before anything
    // is decided; when it does not answer, nothing is pasted.
    if (!CbMgr().ReadOtherProgramsContent(false))
        return false;
    if (IMMView* view = FApp.ActiveMindMapView();
        view && view->GetIsEditingText() && view->TopicCaptionEditorCanPaste())
        return view->TopicCaptionEditorPaste();
    return PasteWhatTheClipboardHolds(FApp);
}

bool TmtAppClipboard::PasteFromClipboard()
{
    if (!FApp.IsSingleTopicSelectedOnMindMapView())
        return false;
    return PasteWhatTheClipboardHolds(FApp);
}

bool TmtAppClipboard::PasteAsTopic()
{
    TMindMap* map = FApp.ActiveMindMap();
    TmmTopic* target = map ? map->LastSelectedTopic() : nullptr;
    if (!target)
        return false;
    TmtCbMgr& cb = CbMgr();
    TmtUpdateScope scope(map);
    if (const TmmTopicList* kept = cb.GetAsTopics(); kept && !kept->IsEmpty()) {
        if (!PastedTopicsFit(target, ShapeOf(kept)))
            return false;
        // The kept copies stay the manager's: the paste copies them again, so
        // pasting twice gives two independent branches.
        auto list = std::make_unique<TmmTopicList>(map, false);
        {
            TmmAutoArrangeOff arrangeOff(map);
            list->DeepCopy(kept, true);
        }
        if (list->IsEmpty())
            return false;
        std::unique_ptr<TmtCommand> cmd;
        {
            TPastedContentScope content(pcTopics);
            cmd = std::make_unique<TmmPasteTopicListCmd>(target, std::move(list), false);
        }
        const bool ok = FApp.ExecuteCommand(std::move(cmd));
        if (ok) {
            if (FServices.TaskInfo)
                FServices.TaskInfo->RollUpAllTaskInfoFromSubtasks(map);
            FApp.Tasks().UpdateAllParentDependentTaskDate(target);
        }
        return ok;
    }
    if (cb.HasWideString() || cb.HasAnsiString())
        return PasteTextAsTopics(FApp);
    return false;
}

bool TmtAppClipboard::PasteAsText()
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map || !map->LastSelectedTopic())
        return false;
    const QString text = CbMgr().GetAsWideString();
    if (text.isEmpty())
        return false; // nothing usable: the caption stays
    if (LooksLikeNotes(ClipboardLines(text))) {
        switch (AskPasteAsNotes()) {
        case mrYes:
            PasteAsNotes();
            return true;
        case mrNo:
            break;
        default:
            return false; // the captions stay
        }
    }
    FApp.Format().SetShapeText(text, ctSelected);
    return true;
}

bool TmtAppClipboard::PasteAsImage()
{
    if (!FApp.IsSingleTopicSelected())
        return false;
    TmtCbMgr& cb = CbMgr();
    if (!cb.HasBitmap())
        return false;
    std::unique_ptr<TmtBitmap32> bmp = cb.GetAsBitmap32();
    if (!bmp)
        return false;
    auto image = std::make_unique<TmmTopicImage>();
    image->SetBitmap(std::move(bmp));
    image->ShrinkToMaxAllowedStoreSize();
    image->ShrinkDisplaySizeToDefault();
    image->Bitmap()->SetTransparentColor(0xFFFFFFFF); // white becomes transparent
    // The topic gets its own copy; the temporary picture goes with this scope.
    return FApp.Icons().AddImageToTopic(image.get());
}

bool TmtAppClipboard::PasteAsNotes()
{
    if (!FApp.GetLastSelectedTopic() || !FServices.Sidebars)
        return false;
    INotesSidebar* notes = FServices.Sidebars->NotesSidebar();
    if (!notes)
        return false;
    // The notes change through the sidebar's editor, not through a command.
    const bool ok = notes->PasteFromClipboard();
    if (FServices.MainForm)
        FServices.MainForm->ShowNotesPanel(true, false);
    return ok;
}

bool TmtAppClipboard::PasteAsHyperlink()
{
    TMindMap* map = FApp.ActiveMindMap();
    TmmTopic* topic = map ? map->LastSelectedTopic() : nullptr;
    if (!topic)
        return false;
    const QString url = CbMgr().GetAsWideString().trimmed();
    if (url.isEmpty())
        return false;
    // Stored only (not undoable); nothing is opened.
    TmtUpdateScope scope(map);
    return topic->AddHyperlink(new TmmHyperLink(url, QString(), false), true);
}

bool TmtAppClipboard::PasteAsAttachment()
{
    // A file on the clipboard is not pasted.
    return false;
}
