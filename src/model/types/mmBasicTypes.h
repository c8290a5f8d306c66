#pragma once

// Basic enumerations of the mind-map model shared by several units.

#include "common/MyUtilsTypes.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

// The parts of a topic, as named in views, filters and drop choices. The
// ordinals are fixed (tpLink 6, tpAttachment 7, ...).
enum TmmTopicProp : int {
    tpNone,
    tpText,
    tpColor,
    tpIcons,
    tpImage,
    tpNotesIcon,
    tpLink,
    tpAttachment,
    tpTextMarker,
    tpNumbering,
    tpTaskInfo,
    tpTaskStatus,
    tpTaskPriority,
    tpTaskStartDate,
    tpTaskDueDate,
    tpTaskDueDateActual,
    tpTaskContext,
    tpTaskCost,
    tpTaskDuration,
    tpTaskDurationActual,
    tpTaskResouce,
    tpTaskRelation,
    tpDocContent,
    tpNotes,
};

// A set of TmmTopicProp (bit n for the ordinal n; 4 bytes as stored).
class TmmTopicProps {
public:
    constexpr TmmTopicProps() = default;
    constexpr TmmTopicProps(std::initializer_list<TmmTopicProp> aProps)
    {
        for (TmmTopicProp p : aProps)
            Include(p);
    }
    static constexpr TmmTopicProps FromBits(uint32_t aBits)
    {
        TmmTopicProps s;
        s.FBits = aBits;
        return s;
    }
    constexpr void Include(TmmTopicProp p) { FBits |= Bit(p); }
    constexpr void Exclude(TmmTopicProp p) { FBits &= ~Bit(p); }
    constexpr bool Contains(TmmTopicProp p) const { return (FBits & Bit(p)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr uint32_t Bits() const { return FBits; }
    friend constexpr bool operator==(TmmTopicProps a, TmmTopicProps b) = default;

private:
    static constexpr uint32_t Bit(TmmTopicProp p) { return uint32_t(1) << unsigned(p); }
    uint32_t FBits = 0;
};

// How a view regroups the topics: by which topic property, in which direction.
struct TmmRestructProp {
    TmmTopicProp GroupBy = tpNone;
    bool SortAsc = false;
    friend bool operator==(const TmmRestructProp&, const TmmRestructProp&) = default;
};

// ---- Topics, parent links and relationship lines ---------------------------
// Ordinals are those of the map files: nothing may be inserted or reordered.

// Where a topic's text stands relative to its picture.
enum TTextImgAlign : int { tiaTextLeft, tiaTextRight, tiaTextTop, tiaTextBottom };

// Frame shape of a topic.
enum TmmShapeFrameType : int {
    sftNoneStandard,
    sftNoFrame,
    sftUnderLine,
    sftRect,
    sftRoundedRect,
    sftEllipse,
    sftRound,
    sftDiamond,
    sftOctangle,
    sftHexagon,
    sftZigzag,
    sftWaved
};

// Icons before or after a topic's text.
enum TmmIconAlign : int { miaIconLeft, miaIconRight };

// The side of its parent on which a topic hangs. Topics use msLeft and msRight;
// msAllSide is an argument meaning every side; msUnspecified lets the callee choose.
enum TmmTopicSide : int { msLeft, msRight, msTop, msBottom, msAllSide, msUnspecified };

// Line style of a parent link, and a topic's ChildLinkType.
enum TmmParentLinkType : int {
    mslNoneStandard,
    mslStraight,
    mslCurve,
    mslAngled,
    mslStraightTapered,
    mslCurveTapered,
    mslAngledTapered,
    mslZigzag,
    mslWaved,
    msl90Angled
};

// How a topic arranges its children. Only the three map layouts have a layout
// manager; the tree and org-chart members exist in files only.
enum TmmChildLayout : int {
    mclLeftMap,
    mclRightMap,
    mclFullMap,
    mclLeftTree,
    mclRightTree,
    mclFullTree,
    mclDownOrgChart,
    mclUpOrgChart,
    mclFullOrgChart
};

// Numbering style of a topic's children.
enum TmmNumberingType : int { nsNone, ns123, nsABC, nsabc_, nsIII, nsiii_, nsSimpChiNum, nsTraidChiNum };

// Unit of a task duration.
enum TTaskDuration : int { tdHour, tdDay, tdWeek, tdMonth, tdYear };

// The role of a topic in its map.
enum TmmTopicType : int { ttRoot, ttMain, ttSub, ttFloating };

// A direction on the map (nearest-topic queries).
enum TmmDirection : int { dirLeft, dirRight, dirUp, dirDown };

// Which visibility flags of a topic a query requires (a set: combine with |).
enum TmmVisibleOption : int { voInFilter = 1, voInFolding = 2 };
using TmmVisibleOptions = int;

// Line kind of a relationship line.
enum TmmExtraLinkType : int { eltNoneStandard, eltStraight, eltCurved, eltBezier };

// Task dependency that a relationship line stands for.
enum TmmTaskDependType : int { tdtNone, tdtFS, tdtSS, tdtFF, tdtSF };

// Frame and pointer of a callout note.
enum TmmNotesFrameType : int { nftRect, nftRoundRect };
enum TmmNotesLinkType : int { nltLine, nltLineArrow, nltTriangle };

// A size in inches (single precision).
struct TSizeF {
    float cx = 0;
    float cy = 0;
    friend bool operator==(const TSizeF&, const TSizeF&) = default;
};

// A point in 16.16 fixed point (pixels): the painter's caption path.
struct TFixedPoint {
    TFixed X = 0;
    TFixed Y = 0;
    friend bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};
using TArrayOfFixedPoint = std::vector<TFixedPoint>;

// Display name of a dependency kind: the language text of "tdtNone", "tdtFS",
// "tdtSS", "tdtFF" or "tdtSF"; empty for any other value.
QString TaskDependTypeToStr(TmmTaskDependType aType);
// One-letter unit of a task duration ("H", "D", "W", "M", "Y"); any other
// value leaves aResult as it was.
void TaskDurationToStr(TTaskDuration aUnit, QString& aResult);
