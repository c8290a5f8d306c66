/*
 * Gives a mind map's topics their answers where the map overrides nothing. Icon sizes and spacings
 * come from GetAppSetting().Defaults() on each call, so they follow the settings object current at
 * that moment, and the first such call creates an in-memory one if start-up has not made it. The
 * other answers are constants, two shared fonts or values measured from them. Task rules go
 * through one registered pointer with a do-nothing object behind it, and the language question
 * goes to the controller service, if there is one.
 */
#include "model/services/mmTopicMapServicesU.h"

#include "common/MyUtils.h"
#include "common/mtAppServicesU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/settings/AppSettingU.h"
#include "model/types/mtFont.h"
#include "platform/mtScreenDpi.h"

namespace {

// The fonts a new map gives tags and text markers.
const TmtFont& DefaultTagsFont()
{
    // Built on the first call and never deleted, so the pointer that GetTagsFont hands out stays
    // valid until the process ends, even while other static objects are being destroyed.
    static const TmtFont* font = [] {
        auto* f = new TmtFont;
        f->SetName(QStringLiteral("MS Sans Serif"));
        f->SetSize(9);
        f->SetColor(0x151515);
        return f;
    }();
    return *font;
}

const TmtFont& DefaultTextMarkersFont()
{
    static const TmtFont* font = [] {
        auto* f = new TmtFont;
        f->SetName(QStringLiteral("MS Sans Serif"));
        f->SetSize(7);
        return f;
    }();
    return *font;
}

ImmTaskRules DefaultTaskRules;
// Not owned: whoever registers an object must take it out again with SetMmTaskRules before
// destroying it.
ImmTaskRules* RegisteredTaskRules = nullptr;

} // namespace

int ImmTopicMapServices::GetIconSize() const { return GetAppSetting().Defaults().IconSize; }

float ImmTopicMapServices::GetIconSpacing() const { return GetAppSetting().Defaults().TopicIconSpacing; }

float ImmTopicMapServices::GetTxtImgSpacing() const { return 0; }

float ImmTopicMapServices::GetTagHeight()
{
    // The font comes from the virtual GetTagsFont, so a map with its own tags font gets a matching
    // height. A text height of 14 pixels at 96 dots per inch gives (14 + 2) / 96, about 0.167
    // inches.
    const int px = mtHelper->GetTextHeight(QStringLiteral("Wg"), GetTagsFont()->ToQFont()) + 2;
    // The map is the document this interface is a base of.
    const auto* doc = dynamic_cast<const TmtDrawingDoc*>(this);
    return float(px) / float(doc ? doc->GetDpiY() : TmtScreenDpi::PixPerInchY());
}

const TmtFont* ImmTopicMapServices::GetTagsFont() const { return &DefaultTagsFont(); }

const TmtFont* ImmTopicMapServices::GetTextMarkersFont() const { return &DefaultTextMarkersFont(); }

// The inline visibility tests of the interface read this set, so overriding this one method
// switches them all.
TmmTopicProps ImmTopicMapServices::GetHiddenTopicProps() const { return { tpTaskInfo }; }

float ImmTopicMapServices::GetTempCustomTextWidth() const { return -1; }

int ImmTopicMapServices::GetSelectedIconIdxOfSelectedTopic() const { return -1; }

TmmTopicArea ImmTopicMapServices::GetMouseOverTopicArea() const { return tapNone; }

void ImmTopicMapServices::SetEnableAutoArrangeLayout(bool /*aValue*/) { }

void ImmTopicMapServices::ReArrangeSelectedTopics() { }

float ImmTopicMapServices::GetMainTopicStdSiblingSpacing() const
{
    return GetAppSetting().Defaults().MainTopicStdSiblingSpacing;
}

float ImmTopicMapServices::GetSubTopicStdSiblingSpacing() const
{
    return GetAppSetting().Defaults().SubTopicStdSiblingSpacing;
}

float ImmTopicMapServices::GetMainTopicMinSiblingSpacing() const
{
    return GetAppSetting().Defaults().MainTopicMinSiblingSpacing;
}

float ImmTopicMapServices::GetSubTopicMinSiblingSpacing() const
{
    return GetAppSetting().Defaults().SubTopicMinSiblingSpacing;
}

float ImmTopicMapServices::GetMainTopicStdParentSpacing() const
{
    return GetAppSetting().Defaults().MainTopicStdParentSpacing;
}

float ImmTopicMapServices::GetSubTopicStdParentSpacing() const
{
    return GetAppSetting().Defaults().SubTopicStdParentSpacing;
}

float ImmTopicMapServices::GetWorkingHoursPerDay() const { return 8; }

float ImmTopicMapServices::GetWorkingDaysPerWeek() const { return 5; }

bool ImmTopicMapServices::GetAutoAccumulateSubtopicsCosts() const { return true; }

bool ImmTopicMapServices::GetAutoAccumulateSubtopicsDurationAndDates() const { return true; }

// ---------------------------------------------------------------- task rules

void ImmTaskRules::CalcTaskActualStartDateFromSubTasks(TmmTopic* /*aTopic*/, bool /*aRecursively*/) { }
void ImmTaskRules::CalcTaskActualDueDateFromSubTasks(TmmTopic* /*aTopic*/, bool /*aRecursively*/) { }
void ImmTaskRules::AccumulateSubTaskDuraton(TmmTopic* /*aTopic*/, bool /*aRecursively*/) { }
void ImmTaskRules::AccumulateSubTaskActualDuraton(TmmTopic* /*aTopic*/, bool /*aRecursively*/) { }
void ImmTaskRules::AccumulateSubTaskCosts(TmmTopic* /*aTopic*/, bool /*aRecursively*/) { }
void ImmTaskRules::AccumulateSubTaskCostsActual(TmmTopic* /*aTopic*/, bool /*aRecursively*/) { }

bool ImmTaskRules::CanSetTaskStatus(const TmmTopic* /*aTopic*/, int /*aStatus*/, QString& aErrMsg)
{
    // Clears what an earlier check may have left in the caller's string.
    aErrMsg.clear();
    return true;
}

ImmTaskRules& MmTaskRules() { return RegisteredTaskRules ? *RegisteredTaskRules : DefaultTaskRules; }

ImmTaskRules* SetMmTaskRules(ImmTaskRules* aRules)
{
    // This is nullptr, not the address of DefaultTaskRules, when the defaults were in force;
    // handing it back to SetMmTaskRules later restores the earlier state either way.
    ImmTaskRules* prev = RegisteredTaskRules;
    RegisteredTaskRules = aRules;
    return prev;
}

// ---------------------------------------------------------------- services

bool MmIsChineseUI()
{
    ImmTopicServices* topics = AppServices().Topics;
    return topics && topics->IsChineseUI();
}
