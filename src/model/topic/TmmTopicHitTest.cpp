// Topic hit tests, indicator icons, hover rectangles, the area of the small
// floating buttons, and the word and character counts of the topic document.
//
// Positions come from the geometry (TmmTopicGeometry.cpp); a hit test is
// arithmetic over stored measurements.

#include "model/topic/TmmTopic.h"

#include "common/MyUtils.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopicWalk.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "platform/mtExceptions.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// The indicator names, made once and shared by every indicator icon (a loaded
// map makes one per topic with notes).
struct TIndicatorNames {
    // Converted from Latin-1 constants once, because each conversion allocates a new string.
    QString Group = QString::fromLatin1(IndicatorIconGroupName);
    QString Notes = QString::fromLatin1(IndicatorIconNotes);
    QString Hyperlinks = QString::fromLatin1(IndicatorIconHyperlinks);
    QString Attachments = QString::fromLatin1(IndicatorIconAttachments);
};

// The static is built on the first call, so it depends on no initialisation order between source
// files, and C++ makes that first call thread-safe.
const TIndicatorNames& IndicatorNames()
{
    static const TIndicatorNames names;
    return names;
}

// An indicator icon: kind igtIndicatorIcon in the indicator group, named aIconName.
std::unique_ptr<TmmIcon> CreateNewIndicatorIcon(const QString& aIconName)
{
    auto icon = std::make_unique<TmmIcon>(igtIndicatorIcon);
    icon->SetGroupName(IndicatorNames().Group);
    icon->SetIconName(aIconName);
    return icon;
}

// Size in pixels of the file-type picture drawn into the link indicator.
constexpr int SystemIconPixels = 32;

// Sums aValue over aTopic (with aIncludeSelf) and all its descendants; each
// topic adds its own value only when aIncludeSelf, as the counts pass it down.
template <class Value> qint64 SumOverSubtree(const TmmTopic* aTopic, bool aIncludeSelf, Value aValue)
{
    // Without aIncludeSelf the answer is 0, not the sum of the descendants. A topic of 5 words
    // with children of 3 and 2 gives 10 with the flag and 0 without it.
    if (!aIncludeSelf)
        return 0;
    qint64 sum = aValue(aTopic);
    // The true takes in hidden topics too, so folding a branch does not change its counts.
    MmForEachDescendant(aTopic, true, [&](const TmmTopic* t) { sum += aValue(t); });
    return sum;
}

} // namespace

// ---------------------------------------------------------------- hit test

TmmTopicArea TmmTopic::GetAreaPartAtPt(const TFloatPoint& aPt)
{
    // The order of the tests is the priority where rectangles overlap: the fold button wins over
    // the frame strips, and these win over the text, so a point near the edge of the text can
    // still hit the frame.
    TmmTopicArea result = tapNone;
    auto in = [&aPt](const TFloatRect& r) { return mtHelper->PtInRect(r, aPt); };
    if (FFirstChild && in(GetFoldingRectF())) {
        result = tapFoldBtn;
    } else if (in(GetFrameLineRectF(0, 7, 3))) {
        result = tapFrameLeft;
    } else if (in(GetFrameLineRectF(1, 7, 3))) {
        result = tapFrameRight;
    } else if (in(GetFrameLineRectF(2, 7, 3))) {
        result = tapFrameTop;
    } else if (in(GetFrameLineRectF(3, 7, 3))) {
        result = tapFrameBottom;
    } else if (in(GetTextRectF())) {
        result = tapText;
    } else if (in(GetCountInfoRectF())) {
        result = tapCountInfo;
    } else if (in(GetImageRectF())) {
        result = tapImage;
    } else if (in(GetTaskInfoRectF())) {
        result = tapTaskInfo;
    } else if (HasIcon() && in(GetIconsRectF())) {
        // Keeps the index for GetMouseOverIconRect. A point inside the icon area but on no icon
        // stores -1 and still answers tapIcons. The early return is needed because the code after
        // the chain resets the index.
        FIconIdxAtCurrMousePos = GetIconIdxAtPt(aPt);
        return tapIcons;
    } else if (const TmmIcon* icon = GetIndicatorIconAtPt(aPt)) {
        const TmmTopicArea area = icon->GetTopicAreaType();
        // An indicator must not answer tapIcons: that value goes with an index into the ordinary
        // icons, which is reset to -1 just below.
        result = area == tapIcons ? tapNone : area;
    }
    FIconIdxAtCurrMousePos = -1;
    return result;
}

int TmmTopic::GetIconIdxAtPt(const TFloatPoint& aPt, bool /*aExact*/) const
{
    // The first icon containing the point wins; -1 means none.
    for (int i = 0; i < GetIconCount(); ++i)
        if (mtHelper->PtInRect(GetIconRectF(i), aPt))
            return i;
    return -1;
}

// The result indexes FIndicatorIcons, not the ordinary icons. A list that has not been made yet
// gives -1.
int TmmTopic::GetIndicatorIconIdxAtPt(const TFloatPoint& aPt, bool /*aExact*/) const
{
    if (!HasIndicatorIcons())
        return -1;
    for (int i = 0; i < FIndicatorIcons->Count(); ++i)
        if (mtHelper->PtInRect(GetIndicatorIconRectF(i), aPt))
            return i;
    return -1;
}

// Do not keep the pointer across UpdateIndicatorIcons, which clears the list and fills it with new
// icons.
TmmIcon* TmmTopic::GetIndicatorIconAtPt(const TFloatPoint& aPt) const
{
    const int i = GetIndicatorIconIdxAtPt(aPt);
    return i >= 0 ? FIndicatorIcons->Items(i) : nullptr;
}

// Gives the first indicator of that area type, or -1. GetMouseOverIndicatorIconRect uses it
// because the map remembers the area under the mouse, not an indicator index.
int TmmTopic::GetIndicatorIconIdxByTopicArea(TmmTopicArea aTopicAreaType) const
{
    if (!HasIndicatorIcons())
        return -1;
    for (int i = 0; i < FIndicatorIcons->Count(); ++i)
        if (FIndicatorIcons->Items(i)->GetTopicAreaType() == aTopicAreaType)
            return i;
    return -1;
}

TRect TmmTopic::GetMouseOverIconRect(int xDPI, int yDPI, float aZoom) const
{
    // The index dates from the last hit test of this topic, and icons may have been removed since,
    // so it is checked against the present count before use.
    if (!FMindMap || FMindMap->GetMouseOverTopicArea() != tapIcons || FIconIdxAtCurrMousePos < 0
        || FIconIdxAtCurrMousePos >= GetIconCount())
        return {};
    return GetIconRect(FIconIdxAtCurrMousePos, xDPI, yDPI, aZoom);
}

TRect TmmTopic::GetMouseOverIndicatorIconRect(int xDPI, int yDPI, float aZoom) const
{
    if (!FMindMap)
        return {};
    const TmmTopicArea area = FMindMap->GetMouseOverTopicArea();
    // Only these four areas belong to indicators; with the mouse over another part the rectangle
    // is empty.
    if (area != tapNotesIcon && area != tapLinksIcon && area != tapAttachIcon && area != tapNestedMapIcon)
        return {};
    // The indicator may have gone since the map noted the area; -1 then leads to an empty
    // rectangle.
    const int i = GetIndicatorIconIdxByTopicArea(area);
    return i >= 0 ? GetIndicatorIconRect(i, xDPI, yDPI, aZoom) : TRect {};
}

TmtRectPartType TmmTopic::GetTopicImgRectPartType(const TFloatPoint& aPt) const
{
    return mtHelper->GetRectPartType(GetImageRectF(), aPt, 0.042f);
}

// ---------------------------------------------------------------- indicators

// The list is made late in construction: measuring during construction finds none.
bool TmmTopic::HasIndicatorIcons() const { return FIndicatorIcons && FIndicatorIcons->Count() > 0; }

// Rebuilds the list from what the topic holds now, in the fixed order notes, hyperlinks,
// attachments. IndicatorIconsCurrent compares by position, so a change of order or a new kind must
// be made in both methods.
void TmmTopic::UpdateIndicatorIcons(bool aReCalcSize)
{
    if (!FIndicatorIcons)
        return;
    FIndicatorIcons->Clear();
    const TIndicatorNames& names = IndicatorNames();
    if (HasExtraNotes())
        FIndicatorIcons->Add(CreateNewIndicatorIcon(names.Notes).release());
    if (HasHyperlinkList())
        FIndicatorIcons->Add(CreateNewIndicatorIcon(names.Hyperlinks).release());
    if (FAttachments.HasAttachList())
        FIndicatorIcons->Add(CreateNewIndicatorIcon(names.Attachments).release());
    if (aReCalcSize) {
        CalcIndicatorIconsWidth();
        CalcTopicWidth();
    }
}

// Builds the names a rebuild would produce and compares them with the list one by one. With notes
// and attachments but no hyperlinks, n is 2 and the list must hold exactly those two in that
// order. A missing list counts as not current, even when n is 0.
bool TmmTopic::IndicatorIconsCurrent() const
{
    const TIndicatorNames& names = IndicatorNames();
    // One slot for each kind tested below; a further kind needs a larger array.
    const QString* wanted[3];
    int n = 0;
    if (HasExtraNotes())
        wanted[n++] = &names.Notes;
    if (HasHyperlinkList())
        wanted[n++] = &names.Hyperlinks;
    if (FAttachments.HasAttachList())
        wanted[n++] = &names.Attachments;
    if (!FIndicatorIcons || FIndicatorIcons->Count() != n)
        return false;
    for (int i = 0; i < n; ++i) {
        const TmmIcon* icon = FIndicatorIcons->Items(i);
        if (icon->UserIconGroupType() != igtIndicatorIcon || icon->IconName() != *wanted[i]
            || icon->GroupName() != names.Group)
            return false;
    }
    return true;
}

// Remakes the picture of the default link, then rebuilds the indicators. The shortcut at the top
// avoids remaking identical icons, but still measures when asked and reports the change, as the
// full path does.
void TmmTopic::UpdateHyperlinkIndicatorIcon(bool aReCalcSize)
{
    const TmmHyperLink* link = FindDefaultLink(false);
    // No link picture before or after, and the indicators as a rebuild would
    // make them: only the re-measuring and the report remain.
    if (!link && !FIndicatorIconHyperlink && IndicatorIconsCurrent()) {
        if (aReCalcSize) {
            CalcIndicatorIconsWidth();
            CalcTopicWidth();
        }
        Changed(true);
        return;
    }
    // Dropped before the new link is looked at, so a link without a system image, or no link at
    // all, leaves no old picture behind.
    FIndicatorIconHyperlink.reset();
    if (link) {
        const int idx = link->GetSystemImageIdxByExt(GetMindMapFilePath());
        // A negative index means there is no system image for this link; FIndicatorIconHyperlink
        // then stays null.
        if (idx >= 0) {
            auto icon = std::make_unique<TmmIcon>(igtLegacy);
            icon->SetIsIndicatorIconLinks(true);
            // Pictures need a GUI application; without one the icon keeps an empty bitmap.
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
                // The theme may lack this icon; the null test then leaves the bitmap empty.
                const QIcon sys = QIcon::fromTheme(TmmSystemImages::IconName(idx));
                if (!sys.isNull())
                    icon->Bitmap()->SetImage(sys.pixmap(SystemIconPixels, SystemIconPixels).toImage());
            }
            FIndicatorIconHyperlink = std::move(icon);
        }
    }
    UpdateIndicatorIcons(aReCalcSize);
    Changed(true);
}

// Can be null even with a default link, when no system image was found for it.
TmmIcon* TmmTopic::GetIndicatorIconHyperlinkIfShown() const
{
    return HasHyperlinkList() && FindDefaultLink(false) ? FIndicatorIconHyperlink.get() : nullptr;
}

// The picture applies to exactly one attachment; with none or with two and more the result is
// nullptr.
TmmIcon* TmmTopic::GetIndicatorIconAttachIfShown() const
{
    return FAttachments.FAttachList && FAttachments.FAttachList->Count() == 1 ? FIndicatorIconAttach.get()
                                                                              : nullptr;
}

// ---------------------------------------------------------------- near area

TFloatRect TmmTopic::GetMouseNearRectF(bool VisibleOnly) const
{
    // The button size is in pixels and the geometry in inches, so two button sizes are divided by
    // the DPI of each axis: a size of 24 at 96 DPI gives 2 * 24 / 96 = 0.5.
    const float b = float(GetAppSetting().SmallFloatingButtonsSize());
    const float a = 2 * b / float(GetDpiX());
    const float c = 2 * b / float(GetDpiY());
    TFloatRect r = GetRectF();
    // These grow by the full amount on all four sides, without regard to siblings.
    if (IsRoot() || IsFloating()) {
        r.Left -= a;
        r.Right += a;
        r.Top -= c;
        r.Bottom += c;
        return r;
    }
    // Grows towards a same-side neighbour by at most half the gap, so the near
    // areas of siblings meet halfway.
    auto growDown = [&](const TmmTopic* below) {
        // With c = 0.5 and a gap of 0.3 the bottom moves by 0.15. If the neighbours overlap, the
        // gap is negative and the edge moves inwards by half the overlap.
        if (below && below->FSide == FSide)
            r.Bottom += std::min(c, (below->GetTop() - (GetTop() + GetHeight())) / 2);
        else
            r.Bottom += c;
    };
    auto growUp = [&](const TmmTopic* above) {
        if (above && above->FSide == FSide)
            r.Top -= std::min(c, (GetTop() - (above->GetTop() + above->GetHeight())) / 2);
        else
            r.Top -= c;
    };
    // Horizontally the area grows only away from the parent. Sides other than left and right are
    // not accepted here and throw.
    switch (FSide) {
    case msRight:
        r.Right += a;
        growDown(GetNextSiblingEx(VisibleOnly));
        growUp(GetPrevSiblingEx(VisibleOnly));
        break;
    case msLeft:
        // Left-side chains run from the bottom up.
        r.Left -= a;
        growDown(GetPrevSiblingEx(VisibleOnly));
        growUp(GetNextSiblingEx(VisibleOnly));
        break;
    default:
        throw EAssertionFailed(QStringLiteral("Wrong parameter 4 GetMouseNearRectF"));
    }
    return r;
}

// ---------------------------------------------------------------- counts

QString TmmTopic::GetCountInfoStringForDrawing() const
{
    // Without count information nothing is drawn, rather than a zero.
    if (!FDocument.HasDocContentCountInfo())
        return QString();
    if (MmIsChineseUI())
        return u'(' + QString::number(FDocument.FDocCharCount) + QChar(0x5B57) + QStringLiteral(") ");
    // 120 words give "(120w) "; the trailing space is part of the string.
    return u'(' + QString::number(FDocument.FDocWordCount) + QStringLiteral("w) ");
}

// Nothing is cached: every call walks the whole subtree.
qint64 TmmTopic::CalcChildrenTotalWordCount(bool aIncludeSelf) const
{
    return SumOverSubtree(this, aIncludeSelf, [](const TmmTopic* t) { return t->FDocument.FDocWordCount; });
}

qint64 TmmTopic::CalcChildrenTotalCharCount(bool aIncludeSelf) const
{
    return SumOverSubtree(this, aIncludeSelf, [](const TmmTopic* t) { return t->FDocument.FDocCharCount; });
}

// Adds up the targets set in the single documents, not the words written.
qint64 TmmTopic::CalcChildrenTotalTargetWordCount(bool aIncludeSelf) const
{
    return SumOverSubtree(
        this, aIncludeSelf, [](const TmmTopic* t) { return t->FDocument.FTargetWordCount; });
}

qint64 TmmTopic::CalcChildrenTotalTargetCharCount(bool aIncludeSelf) const
{
    return SumOverSubtree(
        this, aIncludeSelf, [](const TmmTopic* t) { return t->FDocument.FTargetCharCount; });
}
