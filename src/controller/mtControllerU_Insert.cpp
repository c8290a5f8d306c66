// TmtAppEdits: inserting topics — a sub-topic, a sibling, a new parent, a floating
// topic or floating text, and many sub-topics at once from typed lines, a text
// file, a list dropped from outside or inbox notes. Each user action is one
// command group, so one undo step, and one notification of the observers.

#include "controller/mtAppDocsU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtControllerPrivU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtTopicTextU.h"
#include "controller/mtViewIntfU.h"
#include "kz/KzFileUtils.h"
#include "kz/mtUiServices.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/commands/mtShapeCommands.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/glyphs/mtShapeU.h"
#include "model/layout/mmLayoutManagerU.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/topic/mmTopicListU.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The side a new child of aParent takes: its child layout manager's answer,
// else the parent's own rule.
TmmTopicSide NewTopicSide(const TmmTopic* aParent)
{
    // The layout manager wins when the parent has one. Both answers come from the parent's current
    // state, so callers ask for the side before they add the child.
    if (const TmmLayoutMgr* mgr = aParent->GetChildLayoutMgr())
        return mgr->GetNewTopicSide(aParent);
    return aParent->GetSideForNewChild();
}

// The sibling a new child on aSide goes before: after all children for a
// left-side child of the root or a floating topic, else before the first
// left-side child, so a right-side child ends the right-side run.
TmmTopic* NextSiblingForNewChild(const TmmTopic* aParent, TmmTopicSide aSide)
{
    // A null result stands for "no next sibling", which puts the new child at the end. With
    // children R1, R2, L1 under the root, a new left-side child gives R1, R2, L1, new, while a new
    // right-side child goes before L1 and gives R1, R2, new, L1.
    if (aSide == msLeft && (aParent->IsRoot() || aParent->IsFloating()))
        return nullptr;
    return aParent->GetFirstChildOfSide(msLeft, false);
}

// The lines of a text file: UTF-8 (with or without byte-order mark) or UTF-16
// with a byte-order mark. False when the file cannot be read.
bool ReadTextFileLines(const QString& aFileName, QStringList& aLines)
{
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QString text;
    // The encoding is detected from the byte-order mark. Without one nothing is detected and the
    // bytes are read as UTF-8, where malformed sequences become replacement characters instead of
    // an error, so the function still returns true.
    if (auto enc = QStringConverter::encodingForData(bytes))
        text = QStringDecoder(*enc).decode(bytes);
    else
        text = QString::fromUtf8(bytes);
    // A mark left in the text would become the first character of the first line and so end up in
    // a topic's caption.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // "\r\n" has to come first in the pattern: otherwise a Windows line end would match as two
    // breaks, and "a\r\nb" would give an empty line between a and b.
    aLines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A file that ends with a line break yields one empty entry too many: "a\nb\n" splits into a,
    // b and an empty string. One such entry is dropped, so further blank lines at the end stay. An
    // empty file ends as an empty list with a true result, which the caller has to check for.
    if (!aLines.isEmpty() && aLines.last().isEmpty())
        aLines.removeLast();
    return true;
}

} // namespace

// ------------------------------------------------------------------ sub-topics and siblings

bool TmtAppEdits::InsertNewTopic(TmmTopic* aParent, TmmTopic* aNextSibling, TmmTopicSide aSide)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map || !aParent)
        return false;
    bool ok = false;
    {
        // The inner block ends the update scope before the hint for the new topic is asked for
        // below.
        TmtUpdateScope scope(map);
        auto group = std::make_unique<TmtCommandGroup>();
        // The topic starts with an empty text. aNextSibling is the topic it goes before; aSide is
        // passed on as given, so callers settle the side first.
        group->Add(std::make_unique<TmmAddNewTopicCmd>(aParent, aNextSibling, aSide, QString()));
        ok = FApp.ExecuteCommand(std::move(group));
    }
    if (ok)
        ShowHintForNewlyAddedTopic(0);
    return ok;
}

// The parameters are unnamed and have no effect: the side comes from the parent through
// NewTopicSide, whatever the caller passes.
bool TmtAppEdits::InsertSubTopicBaseOnSelected(bool, TmmTopicSide, bool)
{
    if (!FApp.OneOrMoreTopicsSelected())
        return false;
    // The last selected glyph need not be a topic; the cast then gives null and nothing is
    // inserted.
    auto* parent = dynamic_cast<TmmTopic*>(FApp.ActiveMindMap()->GetLastSelectedGlyph());
    if (!parent)
        return false;
    const TmmTopicSide side = NewTopicSide(parent);
    return InsertNewTopic(parent, NextSiblingForNewChild(parent, side), side);
}

// The topic near the mouse takes precedence over the selection, which serves as a fallback just
// when the last argument allows it.
bool TmtAppEdits::InsertSubTopicBaseOnMouseNearTopic(
    bool, TmmTopicSide aSide, bool, bool aBaseOnSelectedIfNoMouseNearTopic)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    TmmTopic* parent = map->GetMouseNearTopic();
    if (!parent && aBaseOnSelectedIfNoMouseNearTopic)
        parent = map->LastSelectedTopic();
    if (!parent)
        return false;
    TmmTopicSide side = aSide;
    // The requested side counts for a root or floating parent alone. Under any other parent, or
    // when no side is given, it is replaced, and the place among the siblings is then worked out
    // from the replaced side, so the two agree.
    if (side == msUnspecified || !(parent->IsRoot() || parent->IsFloating()))
        side = NewTopicSide(parent);
    return InsertNewTopic(parent, NextSiblingForNewChild(parent, side), side);
}

// Inserts before the selected topic's next sibling: with A, B, C and B selected, the new topic
// goes before C, giving A, B, new, C. A topic without a parent has no siblings to join and is
// refused.
bool TmtAppEdits::InsertNextSiblingTopicBaseOnSelected(TmmTopicSide aSide, bool)
{
    TMindMap* map = FApp.ActiveMindMap();
    TmmTopic* topic = map ? map->LastSelectedTopic() : nullptr;
    if (!topic || !topic->HasParent())
        return false;
    return InsertNewTopic(topic->GetParentTopic(), topic->GetNextSibling(), aSide);
}

// The selected topic itself serves as the next sibling: with A, B, C and B selected, the result is
// A, new, B, C.
bool TmtAppEdits::InsertPrevSiblingTopicBaseOnSelected(TmmTopicSide aSide)
{
    TMindMap* map = FApp.ActiveMindMap();
    TmmTopic* topic = map ? map->LastSelectedTopic() : nullptr;
    if (!topic || !topic->HasParent())
        return false;
    return InsertNewTopic(topic->GetParentTopic(), topic, aSide);
}

// Acts on the last selected topic even when several are selected. A topic without a parent is
// refused, since there is no link into which a new parent could be put.
bool TmtAppEdits::InsertParentTopic()
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map || !FApp.OneOrMoreTopicsSelected())
        return false;
    auto* topic = dynamic_cast<TmmTopic*>(map->GetLastSelectedGlyph());
    if (!topic || !topic->HasParent())
        return false;
    TmtUpdateScope scope(map);
    return FApp.ExecuteCommand(std::make_unique<TmmAddParent>(topic));
}

// ------------------------------------------------------------------ floating topics

std::unique_ptr<TmtCommand> TmtAppEdits::GetInsertNewFloatingTopicCmd(float X, float& Y, bool XYisCenter,
    const QString& aCaption, std::unique_ptr<TmmAttachment> aAttach, std::unique_ptr<TmmHyperLink> aLink,
    std::unique_ptr<TmmTopicImage> aImage)
{
    // Y works both ways: it comes in as the position and goes out as the height of the finished
    // topic, so a caller can stack the next one below. Without an active map the result is null
    // and Y keeps its value.
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return nullptr;
    // Built silently; the command parks it with the map until it runs, so an
    // unrun command leaves nothing behind.
    auto* topic = new TmmTopic(map, false, true);
    auto cmd = std::make_unique<TmmAddNewFloatingTopicCmd>(map, topic);
    if (map->GetStyleMgr())
        map->GetStyleMgr()->InitPropertiesForNewTopic(map, topic, ttFloating, false, false);
    topic->SetLevel(1);
    topic->SetIdx(0);
    topic->SetShapeText(aCaption.isEmpty() ? GetLangStr(QStringLiteral("s_FloatingTopicCaption")) : aCaption);
    // The topic takes over the attachment, and likewise the link and the picture below; null means
    // the topic gets none.
    if (aAttach)
        topic->Attachments().AddAttachment(aAttach.release());
    if (aLink)
        topic->AddHyperlink(aLink.release(), true);
    if (aImage)
        topic->SetImage(std::move(aImage));
    // The size is worked out after the text, attachment, link and picture are set, because the
    // centring below and the height handed back in Y both depend on it.
    topic->CalcMarginAndSize();
    // With X and Y as the centre, a topic 80 wide and 30 high placed at 200, 100 gets its left
    // edge at 160 and its top at 85.
    if (XYisCenter) {
        topic->SetLeft(X - topic->GetWidth() / 2);
        topic->SetTop(Y - topic->GetHeight() / 2);
    } else {
        topic->SetLeft(X);
        topic->SetTop(Y);
    }
    // Overwritten only after both branches above have read Y as a position.
    Y = topic->GetHeight();
    // Switched on last, after the setters above have filled the topic.
    topic->SetEnableChangeNotify(true);
    return cmd;
}

bool TmtAppEdits::InsertNewFloatingTopic(float X, float Y, const QString& aCaption)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    TmtUpdateScope scope(map);
    // The builder overwrites this method's own copy of Y with the height; the caller's value is
    // not touched.
    return FApp.ExecuteCommand(
        GetInsertNewFloatingTopicCmd(X, Y, false, aCaption, nullptr, nullptr, nullptr));
}

bool TmtAppEdits::InsertNewFloatingText(float X, float Y)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    TmtUpdateScope scope(map);
    auto* topic = new TmmTopic(map, false, true);
    auto cmd = std::make_unique<TmmAddNewFloatingTopicCmd>(map, topic);
    if (map->GetStyleMgr())
        map->GetStyleMgr()->InitPropertiesForNewTopic(map, topic, ttFloating, false, false);
    topic->SetLevel(1);
    topic->SetIdx(0);
    // These settings follow InitPropertiesForNewTopic so that they have the last word over the
    // style's defaults. They make the difference from a floating topic: no background, no frame
    // and a plain font.
    topic->SetBgColor(clNone32);
    topic->SetFrameType(sftNoFrame);
    topic->SetShapeText(GetLangStr(QStringLiteral("s_FloatingText")));
    topic->GetFont()->SetStyle(0);
    // Has to come after the frame, text and font changes, which the size must reflect.
    topic->CalcMarginAndSize();
    topic->SetLeft(X);
    topic->SetTop(Y);
    topic->SetEnableChangeNotify(true);
    return FApp.ExecuteCommand(std::move(cmd));
}

bool TmtAppEdits::InsertFloatingTopicList(float X, float Y, const QStringList& aTopicCaptionList,
    const QStringList& aTopicPropList, TmmTopicProp AttachAs, bool, bool ForceImageFileAsTopicImage)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    mtctl::TBusyScope busy(FApp);
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    // Top edge of the next topic; it moves down as topics are added, while X stays the same, so
    // the list forms one column.
    float y = Y;
    for (qsizetype i = 0; i < aTopicCaptionList.size(); ++i) {
        // The property list may be shorter than the caption list; a missing entry counts as empty.
        const QString prop = i < aTopicPropList.size() ? aTopicPropList[i] : QString();
        // When links or attachments are asked for, an entry without a property is left out and
        // takes no room in the column. With tpNone a caption alone is enough.
        if (AttachAs != tpNone && prop.isEmpty())
            continue;
        std::unique_ptr<TmmAttachment> attach;
        std::unique_ptr<TmmHyperLink> link;
        std::unique_ptr<TmmTopicImage> image;
        // A picture file is tried as a picture before AttachAs is looked at. If loading fails, the
        // topic is still made from its caption, without a picture and without falling back to a
        // link or attachment.
        if (ForceImageFileAsTopicImage && !prop.isEmpty() && IsImageFile(prop)) {
            image = std::make_unique<TmmTopicImage>();
            if (!image->LoadFromFile(prop))
                image.reset();
        } else if (AttachAs == tpLink) {
            link = std::make_unique<TmmHyperLink>(prop, aTopicCaptionList[i], false);
        } else if (AttachAs == tpAttachment && TmmAttachment::CheckCanLoadFile(prop, true, true)) {
            attach = std::make_unique<TmmAttachment>();
            if (attach->LoadFromFile(prop))
                attach->SetFileName(aTopicCaptionList[i]);
            else
                attach.reset(); // a file that cannot be loaded is skipped silently
        }
        // h goes in as the top edge and comes back as the height. A topic at 100 that is 30 high,
        // with a spacing of 10, puts the next one at 140.
        float h = y;
        auto cmd = GetInsertNewFloatingTopicCmd(
            X, h, false, aTopicCaptionList[i], std::move(attach), std::move(link), std::move(image));
        group->Add(std::move(cmd));
        y += h + map->GetSubTopicStdSiblingSpacing();
    }
    return FApp.ExecuteCommand(std::move(group));
}

// ------------------------------------------------------------------ many sub-topics from text

bool TmtAppEdits::InsertMultiSubtopicsFromWindow()
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map || !map->IsSingleTopicSelected() || !FServices.Dialogs)
        return false;
    const QString text = FServices.Dialogs->InputMultiTopicsText();
    if (text.isEmpty())
        return false;
    // Split by the same line-end pattern as a text file, but an empty last line is kept here.
    return InsertMultiSubtopicsFromString(text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
}

bool TmtAppEdits::InsertMultiSubtopicsFromString(const QStringList& aStrList)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map || !map->IsSingleTopicSelected())
        return false;
    TmmTopic* selected = map->LastSelectedTopic();
    if (!selected || aStrList.isEmpty())
        return false;
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    // A working copy, since the question below may take the first line away and aStrList is the
    // caller's.
    QStringList lines = aStrList;
    // A new caption is only queued in the group here, ahead of the paste, so both run together and
    // are undone in one step.
    if (!AskFirstLineAsCaption(selected, lines, *group))
        return false; // Cancel: nothing is imported
    auto list = std::make_unique<TmmTopicList>(map, false);
    MtConvertWideStringToTopicList(lines.join(QStringLiteral("\r\n")), list.get());
    if (list->Count() == 0)
        return false; // nothing is executed, the caption change neither
    // Styled while this method still owns the list; the next line moves it into the paste command.
    StyleTopicsForNewParent(selected, list.get());
    group->Add(std::make_unique<TmmPasteTopicListCmd>(selected, std::move(list), true));
    return FApp.ExecuteCommand(std::move(group));
}

bool TmtAppEdits::InsertMultiSubtopicsFromFile()
{
    const QString fileName
        = TmtHelperFiles::GetOpenDialogFileName(GetLangStr(QStringLiteral("sTxtFileDlgFilter")), false);
    if (fileName.isEmpty())
        return false;
    // InsertMultiSubtopicsFromString needs an active map with a single selected topic. So a blank
    // document is made when no map is open, and the root is selected when the selection is not a
    // single topic.
    TMindMap* map = FApp.ActiveMindMap();
    if (!map) {
        if (!FApp.Docs().AddNewBlankDoc(true, QString(), true))
            return false;
        map = FApp.ActiveMindMap();
        if (!map)
            return false;
    } else if (!map->IsSingleTopicSelected() && map->GetRootTopic()) {
        TmtUpdateScope scope(map);
        map->SelectSingleGlyph(map->GetRootTopic());
    }
    QStringList lines;
    if (!ReadTextFileLines(fileName, lines) || lines.isEmpty())
        return false;
    // Blank lines within the file count too. 100 lines go in without a question; 101 lines ask
    // first, and any answer but yes stops the import.
    if (lines.size() > 100
        && !mtHelper->MsgBoxYesNo(
            GetLangStrFmt(QStringLiteral("TooManyLinesInTxtFile"), { int(lines.size()) })))
        return false;
    return InsertMultiSubtopicsFromString(lines);
}

bool TmtAppEdits::InsertSubTopicList(const QStringList& aTopicCaptionList, const QStringList& aTopicPropList,
    TmmTopicProp AttachAs, bool BaseOnSelected, bool ForceImageFileAsTopicImage)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    // Either the last selected topic or the topic under a drag from outside becomes the parent.
    TmmTopic* target = BaseOnSelected ? map->LastSelectedTopic() : map->GetExternalDragOverTopic();
    if (!target)
        return false;
    mtctl::TBusyScope busy(FApp);
    TmtUpdateScope scope(map);
    auto list = std::make_unique<TmmTopicList>(map, false);
    MtConvertWideStringToTopicList(aTopicCaptionList.join(QStringLiteral("\r\n")), list.get());
    if (list->Count() == 0)
        return false;
    StyleTopicsForNewParent(target, list.get());
    // Topics and properties are paired by index: topic i of the converted list gets property i.
    // The loop stops at the shorter of the two, so topics beyond the last property keep just their
    // text.
    for (qsizetype i = 0; i < list->Count() && i < aTopicPropList.size(); ++i) {
        const QString& prop = aTopicPropList[i];
        if (prop.isEmpty())
            continue;
        TmmTopic* topic = list->Items(i);
        const QString caption = i < aTopicCaptionList.size() ? aTopicCaptionList[i] : QString();
        // The picture, link or attachment is put on the topic while it is still in the list, so
        // the paste command brings it in along with the topic. With tpNone a property that is not
        // used as a picture is ignored.
        if (ForceImageFileAsTopicImage && IsImageFile(prop))
            topic->AddImage(prop);
        else if (AttachAs == tpLink)
            topic->AddHyperlink(prop, caption, true);
        else if (AttachAs == tpAttachment)
            topic->Attachments().AddAttachment(caption, prop);
    }
    return FApp.ExecuteCommand(std::make_unique<TmmPasteTopicListCmd>(target, std::move(list), false));
}

bool TmtAppEdits::InsertMultiSubtopicsByInboxNoteList(
    const QStringList& aNoteTexts, TmmTopic* aDestParent, TmmTopic* aNextSibling)
{
    TMindMap* map = FApp.ActiveMindMap();
    // A single selected topic is required although the new topics go under aDestParent, which need
    // not be the selected one.
    if (!map || !map->IsSingleTopicSelected() || aNoteTexts.isEmpty() || !aDestParent)
        return false;
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    // Asked once, before any command runs, so all the notes land on the same side.
    const TmmTopicSide side = aDestParent->GetSideForNewChild();
    // The notes share one next sibling, which keeps their order: notes 1, 2, 3 inserted in turn
    // before S end up as 1, 2, 3, S.
    for (const QString& note : aNoteTexts)
        group->Add(std::make_unique<TmmAddNewTopicCmd>(aDestParent, aNextSibling, side, note));
    return FApp.ExecuteCommand(std::move(group));
}

// ------------------------------------------------------------------ styling pasted topics

bool TmtAppEdits::AskFirstLineAsCaption(TmmTopic* aTarget, QStringList& aLines, TmtCommandGroup& aGroup)
{
    // True means "go on", with or without a change. A target that is neither root nor floating is
    // never asked about, and its lines stay as they are.
    if (aLines.isEmpty() || !(aTarget->IsRoot() || aTarget->IsFloating()))
        return true;
    switch (mtHelper->MsgBoxYesNoCancel(
        GetLangStrFmt(QStringLiteral("s_1stLineIsRoot"), { TmtHelperMsg::QuoteForBox(aLines.first()) }))) {
    case mrYes:
        // The caption is read before the line is removed. The command is only added to the group;
        // the caller decides whether it runs.
        aGroup.Add(std::make_unique<TmtShapeTextCmd>(aTarget, aLines.first().trimmed()));
        aLines.removeFirst();
        return true;
    case mrNo:
        return true;
    // Cancel and any other answer end here, and the caller then drops the whole group.
    default:
        return false;
    }
}

void TmtAppEdits::StyleTopicsForNewParent(TmmTopic* aTarget, TmmTopicList* aTopicList)
{
    if (!aTarget || !aTopicList || aTopicList->Count() == 0)
        return;
    auto* map = dynamic_cast<TMindMap*>(aTarget->GetDoc());
    TmtUpdateScope scope(aTopicList->GetDoc());
    // Without a style manager the fonts are left alone, but colours, link types and sizes are
    // still updated below.
    const TmmBaseStyleMgr* style = map ? map->GetStyleMgr() : nullptr;
    const int rootSize = style && style->GetRootTopicFont() ? style->GetRootTopicFont()->GetSize() : 0;
    // Font sizes are taken down from the root's font: with a root size of 20 and reductions of 10
    // and 6, level3 is 10 and main is 14.
    const int level3 = style ? rootSize - style->GetLevel3TopicFontSizeLess() : 0;
    const int main = style ? rootSize - style->GetMainTopicTopicFontSizeLess() : 0;
    const bool targetIsTop = !aTarget->HasParent();
    // The levels in the list need not start at a fixed number, so its topmost topics are found by
    // the smallest level present.
    const int minLevel = aTopicList->GetMinLevel();
    for (qsizetype i = 0; i < aTopicList->Count(); ++i) {
        TmmTopic* topic = aTopicList->Items(i);
        if (style) {
            int size = level3;
            // The larger size goes to the list's topmost topics when the target has no parent, as
            // they become its direct children. Deeper topics, and the whole list under a target
            // that has a parent, get the level3 size.
            if (targetIsTop && (topic->GetLevel() == minLevel || !topic->HasParent()))
                size = main;
            topic->GetFont()->SetSize(size);
        }
        topic->SetFrameColor(aTarget->GetFrameColor());
        // A topic may have no parent link; it then takes the target's frame colour alone.
        if (TmmParentLink* link = topic->GetParentLink()) {
            link->SetColor(aTarget->GetFrameColor());
            link->SetmmParentLinkType(aTarget->GetChildLinkType());
        }
        // Comes after the font change, as the measured size depends on it.
        topic->CalcSize(true, true);
    }
}
