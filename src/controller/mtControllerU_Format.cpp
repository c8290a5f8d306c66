// TmtAppFormat: the formatting commands of the Format menu and tool bars (font,
// fill, frame, caption, alignment, child links, relationship lines, the map)
// and the read-back queries the tool bars show. Every setter builds one
// command per object whose value really changes, all in one group, so one
// user action is one undo step; objects that already have the value get none,
// and a setter that changes nothing answers False.
//
// Colours: font colours are TColor (0x00BBGGRR), fill, frame, line and map
// colours TColor32 (0xAARRGGBB).

#include "controller/mtAppFormatU.h"
#include "controller/mtAppTasksU.h"
#include "controller/mtControllerU.h"

#include "common/MyUtils.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/commands/mtDrawingDocCommands.h"
#include "model/commands/mtShapeCommands.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/mtShapeU.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicImageU.h"
#include "platform/mtExceptions.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Unit name handed to mtAssert together with the line number, so that a failed check can be
// located.
constexpr const char* kControllerFormatUnit = "src/controller/mtControllerU_Format";

// One of the four font styles; any other value names none.
bool IsFontStyle(TFontStyle aStyle)
{
    return aStyle == fsBold || aStyle == fsItalic || aStyle == fsUnderline || aStyle == fsStrikeOut;
}

// Sets or clears the bits of one style and leaves the others alone: bold and italic without italic
// gives bold. Adding a style that is already set returns the same set, which lets the callers'
// font comparison see that nothing changed.
TFontStyles WithStyle(TFontStyles aStyles, TFontStyle aStyle, bool aInclude)
{
    return aInclude ? TFontStyles(aStyles | aStyle) : TFontStyles(aStyles & ~aStyle);
}

// Which selected glyphs a font setter changes.
enum class TFontObjects { Shapes, Topics };

// One TmtShapeFontCmd per selected shape (or topic) whose font aChange
// alters, all in one group. The caller checked the selection.
bool SetSelectedFonts(TmtApp& aApp, TFontObjects aObjects, const std::function<void(TmtFont&)>& aChange)
{
    // The document is used without a null check, which is why the setters test the selection
    // before they come here.
    TmtDrawingDoc* doc = aApp.ActiveDoc();
    TmtUpdateScope scope(doc);
    auto group = std::make_unique<TmtCommandGroup>();
    TmtFont scratch; // the command keeps its own copy
    for (TmtGlyph* g : *doc->GetSelectedGlyphs()) {
        // The cast is the filter: with Topics a plain shape yields null and is skipped below, with
        // Shapes a topic passes as well, since a topic is a shape too.
        TmtShape* shape
            = aObjects == TFontObjects::Topics ? dynamic_cast<TmmTopic*>(g) : dynamic_cast<TmtShape*>(g);
        if (!shape || !shape->GetFont())
            continue;
        // The scratch font is loaded afresh from the shape in each round, so aChange alters one
        // attribute and the shape keeps its own values for the rest. Without this the first
        // shape's font would spread to all the others.
        scratch.Assign(shape->GetFont());
        aChange(scratch);
        if (scratch.SameAs(shape->GetFont(), true))
            continue;
        group->Add(std::make_unique<TmtShapeFontCmd>(shape, &scratch));
    }
    // The group is handed over even when no command was added; the answer of ExecuteCommand
    // becomes the answer of the setter.
    return aApp.ExecuteCommand(std::move(group));
}

// The caption font of the selected relationship line, through one command
// (no group) when aChange alters it.
bool SetExtraLinkFont(TmtApp& aApp, const std::function<void(TmtFont&)>& aChange)
{
    // The callers need no selection test of their own: a missing map, no selected line or a line
    // without a font ends here with False, before an update scope is opened.
    TMindMap* map = aApp.ActiveMindMap();
    TmmExtraLink* link = map ? map->GetSelectedExtraLink() : nullptr;
    if (!link || !link->GetFont())
        return false;
    TmtFont scratch;
    scratch.Assign(link->GetFont());
    aChange(scratch);
    if (scratch.SameAs(link->GetFont(), true))
        return false;
    TmtUpdateScope scope(map);
    return aApp.ExecuteCommand(std::make_unique<TmmExtraLinkFontCmd>(link, &scratch));
}

// The selected topics, in selection order.
std::vector<TmmTopic*> SelectedTopics(const TmtDrawingDoc* aDoc)
{
    // The pointers are copied out of the selection, so a caller can walk the result more than
    // once, as SetTopicFrameColor does. Glyphs that are no topics are dropped. The document must
    // not be null.
    std::vector<TmmTopic*> result;
    for (TmtGlyph* g : *aDoc->GetSelectedGlyphs())
        if (auto* t = dynamic_cast<TmmTopic*>(g))
            result.push_back(t);
    return result;
}

// The shared tool-bar controls act on the topics when aOnTopics, else on the
// selected relationship line; without either they answer False.
template <class TTopicsAction, class TLineAction>
bool TopicsElseLine(const TmtApp& aApp, bool aOnTopics, TTopicsAction aTopics, TLineAction aLine)
{
    // Topics win over a line. Once aOnTopics is True the answer of the topics action is final: if
    // it is False, the line action is not tried as a second choice.
    if (aOnTopics)
        return aTopics();
    if (aApp.IsSingleExtraLinkSelected())
        return aLine();
    return false;
}

// One command per selected topic for which aMake builds one (nullptr: the
// topic needs none), all in one group, run as one step.
bool RunForSelectedTopics(TmtApp& aApp, const std::function<std::unique_ptr<TmtCommand>(TmmTopic*)>& aMake)
{
    TMindMap* map = aApp.ActiveMindMap();
    TmtUpdateScope scope(map);
    // All commands are built before the first one runs, so aMake sees every topic in its state
    // from before the user action. The map is dereferenced while the topics are collected, so an
    // active mind map is a precondition.
    auto group = std::make_unique<TmtCommandGroup>();
    for (TmmTopic* t : SelectedTopics(map))
        if (std::unique_ptr<TmtCommand> cmd = aMake(t))
            group->Add(std::move(cmd));
    return aApp.ExecuteCommand(std::move(group));
}

// The value aGet reads from the font of every selected shape. Without a
// shape nullopt; when two differ nullopt and aDiffer True.
template <class T, class TGet>
std::optional<T> SharedFontValue(const TmtDrawingDoc* aDoc, TGet aGet, bool& aDiffer)
{
    // Both failures return nullopt, so this flag is what tells them apart: False means that no
    // font was found, True that two fonts disagree. It is cleared first because the caller's
    // variable may hold an older answer.
    aDiffer = false;
    std::optional<T> value;
    for (TmtGlyph* g : *aDoc->GetSelectedGlyphs()) {
        const auto* shape = dynamic_cast<const TmtShape*>(g);
        // A shape without a font is passed over and does not count as a difference.
        if (!shape || !shape->GetFont())
            continue;
        const T v = aGet(*shape->GetFont());
        // The first font found sets the value and later ones are compared with it. Sizes 12, 12,
        // 14 store 12, accept the second and stop at the third with aDiffer True; sizes 12, 12
        // return 12.
        if (!value) {
            value = v;
        } else if (*value != v) {
            aDiffer = true;
            return std::nullopt;
        }
    }
    return value;
}

// The same text, line for line.
bool SameText(const TmtShape* aShape, const QString& aText)
{
    // The new text is split into lines before the comparison, because the shape hands out its text
    // as lines. Two strings that split into the same lines therefore count as equal.
    return aShape->GetText() == StringsFromText(aText);
}

} // namespace

// ------------------------------------------------------------------ fonts of shapes

bool TmtAppFormat::SetShapeFontName(const QString& aFontName)
{
    if (!FApp.HasOneOrMoreShapesSelected())
        return false;
    return SetSelectedFonts(FApp, TFontObjects::Shapes, [&](TmtFont& f) { f.SetName(aFontName); });
}

bool TmtAppFormat::SetShapeFontSize(int aSize)
{
    if (!FApp.HasOneOrMoreShapesSelected())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    // This outer scope spans the font commands and the layout after them. SetSelectedFonts opens a
    // scope of its own inside it, so update scopes must be able to nest.
    TmtUpdateScope scope(map);
    const bool ok = SetSelectedFonts(FApp, TFontObjects::Topics, [&](TmtFont& f) { f.SetSize(aSize); });
    // Another font size changes the room a caption takes, so the topics are arranged again, but
    // not when the command changed nothing.
    if (ok)
        map->ReArrangeSelectedTopics();
    return ok;
}

bool TmtAppFormat::SetShapeFontColor(TColor aColor)
{
    if (!FApp.HasOneOrMoreShapesSelected())
        return false;
    // The colour goes to the selected topics; other selected shapes keep theirs, unlike with the
    // font name and the font styles, which reach every selected shape that has a font.
    return SetSelectedFonts(FApp, TFontObjects::Topics, [&](TmtFont& f) { f.SetColor(aColor); });
}

bool TmtAppFormat::SetShapeIncludeFontStyle(TFontStyle aStyle, bool aInclude)
{
    // A combination of styles is refused as well, since IsFontStyle accepts one single style at a
    // time.
    if (!FApp.HasOneOrMoreShapesSelected() || !IsFontStyle(aStyle))
        return false;
    return SetSelectedFonts(FApp, TFontObjects::Shapes,
        [&](TmtFont& f) { f.SetStyle(WithStyle(f.GetStyle(), aStyle, aInclude)); });
}

// ------------------------------------------------------------------ other shape and topic setters

bool TmtAppFormat::SetShapeFillColor(TColor32 aColor)
{
    if (!FApp.HasOneOrMoreShapesSelected())
        return false;
    TmtDrawingDoc* doc = FApp.ActiveDoc();
    TmtUpdateScope scope(doc);
    auto group = std::make_unique<TmtCommandGroup>();
    // The cast leaves out glyphs that are no shapes, and the comparison leaves out shapes that
    // already have this fill.
    for (TmtGlyph* g : *doc->GetSelectedGlyphs())
        if (auto* shape = dynamic_cast<TmtShape*>(g); shape && shape->GetBgColor() != aColor)
            group->Add(std::make_unique<TmtShapeBgColorCmd>(shape, aColor));
    FApp.ExecuteCommand(std::move(group));
    return true;
}

bool TmtAppFormat::SetTopicFrameColor(TColor32 aColor)
{
    if (!FApp.OneOrMoreTopicsSelectedOnMindMapView())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    const std::vector<TmmTopic*> selected = SelectedTopics(map);
    // The selected topics come first and the central topic is included here; the loop further down
    // excepts it merely as the start of a branch.
    for (TmmTopic* t : selected)
        if (t->GetFrameColor() != aColor)
            group->Add(std::make_unique<TmmTopicFrameColorCmd>(t, aColor));
    // A branch takes the colour of its topic: every unselected descendant of
    // a selected topic (the central topic's excepted) follows, once.
    QSet<const TmmTopic*> done;
    for (TmmTopic* t : selected) {
        if (t->IsRoot())
            continue;
        TmmTopicList below(nullptr, false);
        t->GetAllChild(&below, -1, true);
        for (qsizetype i = 0; i < below.Count(); ++i) {
            TmmTopic* d = below.Items(i);
            // Two tests keep a topic from getting two commands. Say A and its child B are
            // selected, and D hangs below B: A and B were handled above, D is met below A and
            // again below B, and the set lets it through the first time only.
            if (d->GetIsSelected() || done.contains(d))
                continue;
            done.insert(d);
            group->Add(std::make_unique<TmmTopicFrameColorCmd>(d, aColor));
        }
    }
    FApp.ExecuteCommand(std::move(group));
    return true;
}

bool TmtAppFormat::SetTopicFrame(TmmShapeFrameType aFrame)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    // With a map but no selected topic the answer is still True and nothing happens; False is kept
    // for the case without a map.
    if (!FApp.OneOrMoreTopicsSelectedOnMindMapView())
        return true;
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    const std::vector<TmmTopic*> selected = SelectedTopics(map);
    for (TmmTopic* t : selected) {
        if (t->GetFrameType() != aFrame)
            group->Add(std::make_unique<TmmFrameTypeCmd>(t, aFrame));
        // This stands outside the frame test, so the links below a topic are adjusted even when
        // its frame already fits. The commands join the same group, so one undo takes back frame
        // and links together. The central topic and floating topics are left out.
        if (!t->IsRoot() && !t->IsFloating())
            mmEnsureAllChildParentLinkPropertiesCompatibleWithParent(t, group.get(), t, true);
    }
    // The layout is redone when the group really ran; the answer to the caller is True either way.
    if (FApp.ExecuteCommand(std::move(group)))
        map->ReArrangeSelectedTopics();
    return true;
}

bool TmtAppFormat::SetShapeText(const QString& aText, TmmCommandTarget aCmdTarget)
{
    // The command target may resolve to no topic; SetTopicText answers False to a null topic, so
    // no test is needed here.
    return SetTopicText(FApp.GetCommandTargetTopic(aCmdTarget), aText);
}

bool TmtAppFormat::SetTopicText(TmmTopic* aTopic, const QString& aText)
{
    if (!aTopic || SameText(aTopic, aText))
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    TmtUpdateScope scope(map);
    auto group = std::make_unique<TmtCommandGroup>();
    group->Add(std::make_unique<TmtShapeTextCmd>(aTopic, aText));
    // A long caption wraps at AutoWordWrapCharCount characters: the width of
    // the wrapped text becomes the topic's text width (in the same step).
    const int wrapAt = GetAppSetting().AutoWordWrapCharCount;
    // A topic that already has a custom text width keeps it, however long the new text is; the
    // width is derived just for topics without one.
    if (!aTopic->IsCustomTextWidth() && TmtHelperText::ShouldTextBeWrapped(aText, wrapAt)) {
        // The width is measured in pixels with the topic's own font but stored in inches: 240
        // pixels at 96 pixels per inch become 2.5. The casts to float keep the fraction.
        const int px = mtHelper->GetWrappedTextWidth(aText, aTopic->GetFont()->ToQFont(), wrapAt);
        const float inches = float(px) / float(TmtHelperGeo::PixPerInchX());
        // A measured width of zero adds no width command, and the topic gets its new text alone.
        if (inches > 0)
            group->Add(std::make_unique<TmmTopicCustomTextWidthCmd>(aTopic, inches));
    }
    FApp.ExecuteCommand(std::move(group));
    // This comes after the commands, because the arrangement has to see the new text and width. A
    // topic without a parent can have branches on every side, so all sides are arranged for it,
    // otherwise just the side it lies on.
    mmArrangeBranchOf(aTopic, aTopic->HasParent() ? aTopic->GetSide() : msAllSide);
    return true;
}

bool TmtAppFormat::SetTopicTextImgAlign(TTextImgAlign aAlign)
{
    // The value tiaTextTop is refused in the same way as a missing selection, before an open
    // caption editor is touched.
    if (!FApp.OneOrMoreTopicsSelectedOnMindMapView() || aAlign == tiaTextTop)
        return false;
    // Caption editing is ended before the commands are built, so no editor stays open on a topic
    // whose picture and text are about to move.
    if (IMMView* view = FApp.ActiveMindMapView())
        view->EndEditTopicCaption(true);
    TMindMap* map = FApp.ActiveMindMap();
    TmtUpdateScope scope(map);
    // The result decides on the new layout and not on the answer: with topics selected the method
    // returns True even if all of them had this alignment.
    if (RunForSelectedTopics(FApp, [&](TmmTopic* t) -> std::unique_ptr<TmtCommand> {
            if (t->GetTextImgAlign() == aAlign)
                return nullptr;
            return std::make_unique<TmmTextImgAlignCmd>(t, aAlign);
        }))
        map->ReArrangeSelectedTopics();
    return true;
}

bool TmtAppFormat::SetTopicChildLinkType(TmmParentLinkType aLinkType)
{
    if (!FApp.HasOneOrMoreShapesSelected())
        return false;
    return RunForSelectedTopics(
        FApp, [&](TmmTopic* t) { return std::make_unique<TmmChildLinkTypeCmd>(t, aLinkType); });
}

bool TmtAppFormat::SetCustomTextWidth(float aNewWidth)
{
    if (!FApp.IsSingleTopicSelectedOnMindMapView())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    // The check above guarantees one selected topic, which is why the pointer is used without a
    // null test.
    TmmTopic* topic = map->LastSelectedTopic();
    // The floats are compared exactly, so a width that differs by the smallest step still makes an
    // undo step.
    if (topic->GetCustomTextWidth() == aNewWidth)
        return false;
    TmtUpdateScope scope(map);
    const bool ok = FApp.ExecuteCommand(std::make_unique<TmmTopicCustomTextWidthCmd>(topic, aNewWidth));
    if (ok)
        map->ReArrangeSelectedTopics();
    return ok;
}

bool TmtAppFormat::SetTopicImageSize(int aNewWidth, int aNewHeight)
{
    if (!FApp.OneOrMoreTopicsSelectedOnMindMapView())
        return false;
    const int minSize = GetAppSetting().MinTopicImgSize;
    // Width and height are raised to the minimum independently: with a minimum of 16, a request
    // for 10 by 40 becomes 16 by 40, so the proportions can change.
    const TSize size { std::max(aNewWidth, minSize), std::max(aNewHeight, minSize) };
    return RunForSelectedTopics(FApp, [&](TmmTopic* t) -> std::unique_ptr<TmtCommand> {
        const TmmTopicImage* img = t->GetImage();
        // The comparison uses the raised size, so asking again for a size below the minimum adds
        // no second command. Topics without a picture are skipped.
        if (!img || (img->Width() == size.cx && img->Height() == size.cy))
            return nullptr;
        return std::make_unique<TmmTopicImgSizeCmd>(t, size);
    });
}

bool TmtAppFormat::ResetTopicImageSize(bool aLimiteToDefaultDisplaySize)
{
    if (!FApp.OneOrMoreTopicsSelectedOnMindMapView())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    TmtUpdateScope scope(map);
    const bool ok = RunForSelectedTopics(FApp, [&](TmmTopic* t) -> std::unique_ptr<TmtCommand> {
        const TmmTopicImage* img = t->GetImage();
        if (!img)
            return nullptr;
        // Both choices start from the picture's actual size and not from the size it is shown at
        // now, so earlier resizing has no influence on the result.
        const TSize size = aLimiteToDefaultDisplaySize
            ? TmmTopicImage::GetLimitedDisplaySize(img->ActualWidth(), img->ActualHeight())
            : TSize { img->ActualWidth(), img->ActualHeight() };
        return std::make_unique<TmmTopicImgSizeCmd>(t, size);
    });
    // The pictures may now take more or less room, so the map is asked to fit its page, at a later
    // moment and not within this call.
    if (ok)
        map->AutoResizePageLaterWhenYouCan();
    return ok;
}

// ------------------------------------------------------------------ relationship lines

bool TmtAppFormat::SetExtraLinkLineColor(TColor32 aColor)
{
    TMindMap* map = FApp.ActiveMindMap();
    TmmExtraLink* link = map ? map->GetSelectedExtraLink() : nullptr;
    // The null test has to come first, as the colour is read from the line in the same condition.
    if (!link || link->GetColor() == aColor)
        return false;
    TmtUpdateScope scope(map);
    return FApp.ExecuteCommand(std::make_unique<TmmExtraLinkLineColorCmd>(link, aColor));
}

bool TmtAppFormat::SetExtraLinkFontName(const QString& aName)
{
    return SetExtraLinkFont(FApp, [&](TmtFont& f) { f.SetName(aName); });
}

bool TmtAppFormat::SetExtraLinkFontSize(int aSize)
{
    return SetExtraLinkFont(FApp, [&](TmtFont& f) { f.SetSize(aSize); });
}

bool TmtAppFormat::SetExtraLinkFontColor(TColor aColor)
{
    return SetExtraLinkFont(FApp, [&](TmtFont& f) { f.SetColor(aColor); });
}

bool TmtAppFormat::SetExtraLinkFontIncludeStyle(TFontStyle aStyle, bool aInclude)
{
    // The style is checked here because SetExtraLinkFont knows nothing of what its change function
    // does.
    if (!IsFontStyle(aStyle))
        return false;
    return SetExtraLinkFont(FApp, [&](TmtFont& f) { f.SetStyle(WithStyle(f.GetStyle(), aStyle, aInclude)); });
}

bool TmtAppFormat::SetExtraLinkArrowStyle(int aStyleId)
{
    // The id is an index into FArrowStyles, and a valid one is the caller's duty. With 5 styles
    // the range is 0 to 4. The check comes before the selection is looked at, so a bad id is
    // noticed even when no line is selected.
    mtAssert(aStyleId >= 0 && aStyleId < int(FArrowStyles.size()), kControllerFormatUnit, __LINE__);
    TMindMap* map = FApp.ActiveMindMap();
    TmmExtraLink* link = map ? map->GetSelectedExtraLink() : nullptr;
    if (!link)
        return false;
    const TmtArrowStyle& style = FArrowStyles[size_t(aStyleId)];
    // Nothing is done just when both ends agree. If one end differs, the command still carries
    // both caps, so the pair changes and is undone as a whole.
    if (link->GetStartCap() == TLineCap(style.StartCap) && link->GetEndCap() == TLineCap(style.EndCap))
        return false;
    TmtUpdateScope scope(map);
    return FApp.ExecuteCommand(
        std::make_unique<TmmExtraLinkLineCapsCmd>(link, TLineCap(style.StartCap), TLineCap(style.EndCap)));
}

bool TmtAppFormat::EditExtraLinkCaption()
{
    TMindMap* map = FApp.ActiveMindMap();
    TmmExtraLink* link = map ? map->GetSelectedExtraLink() : nullptr;
    if (!FApp.IsMindMapViewActive() || !link || !FServices.Dialogs)
        return false;
    // The dialog works on these local copies and returns the user's input in them, so a cancelled
    // dialog leaves the line as it was.
    TmmTaskDependType dependType = link->GetTaskDependType();
    QString caption = link->GetCaption();
    if (!FServices.Dialogs->InputExtraLinkCaption(
            link->GetSourceTopic(), link->GetTargetTopic(), dependType, caption))
        return false;
    TmtUpdateScope scope(map);
    const bool ok
        = FApp.ExecuteCommand(std::make_unique<TmmChangeExtraLinkCaptionCmd>(link, caption, dependType));
    // The type is read again from the line after the command, so a dependency chosen in this very
    // dialog counts. The target topic is the successor whose dates then have to follow.
    if (ok && link->GetTaskDependType() != tdtNone)
        FApp.Tasks().UpdateSuccessorTaskDate(link->GetTargetTopic());
    return ok;
}

// ------------------------------------------------------------------ dispatchers of the shared tool-bar
// controls

bool TmtAppFormat::SetFontName(const QString& aFontName)
{
    // The dispatcher merely chooses between the two setters; each of them tests its own selection
    // again, so they can also be called directly.
    return TopicsElseLine(
        FApp, FApp.OneOrMoreTopicsSelected(), [&] { return SetShapeFontName(aFontName); },
        [&] { return SetExtraLinkFontName(aFontName); });
}

bool TmtAppFormat::SetFontSize(int aSize)
{
    return TopicsElseLine(
        FApp, FApp.HasOneOrMoreShapesSelected(), [&] { return SetShapeFontSize(aSize); },
        [&] { return SetExtraLinkFontSize(aSize); });
}

bool TmtAppFormat::SetFontColor(TColor aColor)
{
    return TopicsElseLine(
        FApp, FApp.OneOrMoreTopicsSelected(), [&] { return SetShapeFontColor(aColor); },
        [&] { return SetExtraLinkFontColor(aColor); });
}

bool TmtAppFormat::IncludeFontStyle(TFontStyle aStyle, bool aInclude)
{
    return TopicsElseLine(
        FApp, FApp.OneOrMoreTopicsSelected(), [&] { return SetShapeIncludeFontStyle(aStyle, aInclude); },
        [&] { return SetExtraLinkFontIncludeStyle(aStyle, aInclude); });
}

bool TmtAppFormat::SetLineColor(TColor32 aColor)
{
    // For topics the line colour means the frame colour, and through SetTopicFrameColor it also
    // reaches the branches below them.
    return TopicsElseLine(
        FApp, FApp.OneOrMoreTopicsSelectedOnMindMapView(), [&] { return SetTopicFrameColor(aColor); },
        [&] { return SetExtraLinkLineColor(aColor); });
}

bool TmtAppFormat::EditTopicCaption()
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    // A selected relationship line goes before any topic, but just while the mind map view is
    // active. Its caption is edited in a dialog, whereas a topic's caption is edited in the view
    // itself.
    if (FApp.IsMindMapViewActive() && map->GetSelectedExtraLink())
        return EditExtraLinkCaption();
    if (!map->LastSelectedTopic())
        return false;
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    // The view is taken from the container of the active view, not from ActiveMindMapView, so the
    // request goes to whichever view is in front.
    IBaseMMView* view = cntr ? cntr->ActiveViewPtr() : nullptr;
    if (!view)
        return false;
    // This starts the editing and returns; True does not mean that the text has changed.
    view->EditSelectedTopicCaption();
    return true;
}

// ------------------------------------------------------------------ the map

bool TmtAppFormat::SetMapBgColor(TColor32 aNewColor)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map)
        return false;
    return FApp.ExecuteCommand(std::make_unique<TmtDocBgColorCmd>(map, aNewColor));
}

bool TmtAppFormat::ShowMapPropDlg(bool ShowIconSizeHint)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map || !FServices.Dialogs)
        return false;
    TmtMapBgResult chosen;
    if (!FServices.Dialogs->ShowMapBgDlg(map, ShowIconSizeHint, map->GetIconSize(), chosen))
        return false;
    TmtUpdateScope scope(map);
    // The answer is not used, so the icon size, gradient and shadow below are applied whatever
    // becomes of the background command. Those three are set on the map directly, and undo does
    // not bring their old values back.
    SetMapBgColor(chosen.BgColor); // the only undoable part
    map->SetIconSize(chosen.IconSize);
    map->SetGraidentType(chosen.Gradient);
    map->SetShowShadow(chosen.ShowShadow);
    return true;
}

// ------------------------------------------------------------------ read-back queries

bool TmtAppFormat::AllSelectedShapesHaveFontStyle(TFontStyle aStyle) const
{
    const TmtDrawingDoc* doc = FApp.ActiveDoc();
    // An empty selection counts as having the style. This comes before the style check, so it
    // holds even for a value that names no single style.
    if (!doc || !FApp.HasOneOrMoreShapesSelected())
        return true;
    if (!IsFontStyle(aStyle))
        return false;
    // One shape that lacks the style settles the answer, so a mixed selection reports False.
    for (TmtGlyph* g : *doc->GetSelectedGlyphs())
        if (auto* shape = dynamic_cast<TmtShape*>(g); shape && !(shape->GetFont()->GetStyle() & aStyle))
            return false;
    return true;
}

bool TmtAppFormat::GetFontSizeOfSelectedShapes(int& fontSize) const
{
    // This value stays whenever there is no common size, and the return value says why: no shape
    // with a font gives -9999 and True, different sizes give -9999 and False, and sizes 12 and 12
    // give 12 and True.
    fontSize = -9999;
    const TmtDrawingDoc* doc = FApp.ActiveDoc();
    if (!doc)
        return false;
    bool differ = false;
    if (const auto size = SharedFontValue<int>(
            doc, [](const TmtFont& f) { return f.GetSize(); }, differ))
        fontSize = *size;
    return !differ;
}

QString TmtAppFormat::GetFontNameOfSelectedShapes() const
{
    const TmtDrawingDoc* doc = FApp.ActiveDoc();
    if (!doc)
        return {};
    TSelectionFontName& memo = FSelectionFontName;
    // The remembered name holds as long as the document, its selection counter, its change counter
    // and the number of selected glyphs are all the same. A change in one of them makes the method
    // walk the selection again.
    if (memo.Doc == doc && memo.Selection == doc->GetSelectionChangeCount()
        && memo.Changes == doc->GetChangeCount() && memo.Count == doc->GetSelectedGlyphs()->Count())
        return memo.Name;
    bool differ = false;
    // Different names and a selection without fonts both end as an empty name, and that is
    // remembered too, so a mixed selection is not walked again on the next query.
    memo.Name = SharedFontValue<QString>(
        doc, [](const TmtFont& f) { return f.GetName(); }, differ)
                    .value_or(QString());
    // The whole key must be renewed together with the name; a part left out would let an outdated
    // name pass the test above, or force a new walk each time.
    memo.Doc = doc;
    memo.Selection = doc->GetSelectionChangeCount();
    memo.Changes = doc->GetChangeCount();
    memo.Count = doc->GetSelectedGlyphs()->Count();
    return memo.Name;
}
