#pragma once

// Basic enumerations of the mind-map model shared by several units.

#include <cstdint>
#include <initializer_list>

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
