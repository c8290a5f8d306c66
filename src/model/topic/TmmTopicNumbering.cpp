// Topic numbering: a topic numbers its children by its ChildNumberingType,
// prefix and separator, and may carry a multi-level format from which the
// topics below take their styles level by level.
//
// Format lines are "level;type;prefix;separator": level is the level relative
// to the topic that holds the format (1 styles its children), type the
// numbering type's ordinal 0..7; the separator must not be empty.
//
// Walks over a subtree are iterative (a map may be 10,000 levels deep), parse
// each format once and count a parent's children once, only when its children
// are numbered, so renumbering is linear in the subtree.

#include "model/topic/TmmTopicNumbering.h"

#include "model/topic/TmmTopic.h"

#include "common/MyUtils.h"
#include "platform/mtExceptions.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {
constexpr const char* kTopicNumberingUnit = "src/model/TmmTopic";

// Live topics that hold a numbering format, a child numbering type other than
// nsNone or a number, over all maps. Atomic: a map may be built off the GUI
// thread.
std::atomic<int> gNumberedTopics { 0 };

// Open TmmHoldChildRenumbering scopes of this thread.
thread_local int gChildRenumberingHeld = 0;

// Trailing white space and control characters removed.
QString TrimRight(const QString& aText)
{
    qsizetype n = aText.size();
    while (n > 0 && (aText.at(n - 1).isSpace() || aText.at(n - 1).unicode() < 0x20))
        --n;
    return aText.left(n);
}

// A field read as an integer; -1 when it is not one.
int FieldToInt(const QString& aField)
{
    int v = -1;
    return TmtHelperText::TryIntToStr(aField, v) ? v : -1;
}

// The index part of aTopic's number, given its parent's child count.
QString IdxText(const TmmTopic* aTopic, const TmmTopic* aParent, int aParentChildCount)
{
    if (!aParent || aParent->Numbering().GetChildNumberingType() == nsNone)
        return QString();
    // Left-side subtopics are chained from the bottom up: count from the top.
    const int v = aTopic->GetSide() == msLeft && aTopic->GetLevel() >= 3
        ? aParentChildCount - aTopic->GetIdx()
        : aTopic->GetIdx() + 1;
    switch (aParent->Numbering().GetChildNumberingType()) {
    case ns123:
        return QString::number(v);
    case nsABC:
        return TmtHelperText::IntToABCNumberingStr(v, true);
    case nsabc_:
        return TmtHelperText::IntToABCNumberingStr(v, false);
    case nsIII:
        return TmtHelperText::IntToRoman(v, true);
    case nsiii_:
        return TmtHelperText::IntToRoman(v, false);
    default:
        return QString();
    }
}

// GenNumberingString with aTopic's parent aParent given and its child count
// known (-1: count it when the number needs it).
void GenNumberingFor(TmmTopic* aTopic, const TmmTopic* aParent, int aParentChildCount)
{
    if (!aParent || aParent->Numbering().GetChildNumberingType() == nsNone) {
        // A number that goes away gives its room back.
        if (!aTopic->Numbering().GetNumberingString().isEmpty()) {
            aTopic->Numbering().SetNumberingString(QString());
            aTopic->CalcSize(true, true);
        }
        return;
    }
    QString base = TrimRight(aParent->Numbering().GetNumberingString());
    if (base.isEmpty())
        base = aParent->Numbering().GetChildNumberingPrefix();
    if (aParentChildCount < 0)
        aParentChildCount = aParent->GetChildCount(false);
    const QString text = base + IdxText(aTopic, aParent, aParentChildCount)
        + aParent->Numbering().GetChildNumberingSeparater() + u' ';
    if (text != aTopic->Numbering().GetNumberingString()) {
        aTopic->Numbering().SetNumberingString(text);
        aTopic->CalcSize(true, true);
    }
}

void GenNumberingFor(TmmTopic* aTopic, int aParentChildCount)
{
    GenNumberingFor(aTopic, aTopic->GetParentTopic(), aParentChildCount);
}

struct TFormatLine {
    int Level; // relative to the topic that holds the format
    TmmNumberingType Type;
    QString Prefix;
    QString Separater;
};

// The lines of a format that can apply, in text order: four fields, a
// numeric level and a known numbering type.
std::vector<TFormatLine> ParseFormatLines(const QString& aFmtStr)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\v\f\u2028\u2029]"));
    std::vector<TFormatLine> result;
    for (const QString& line : aFmtStr.split(lineBreak)) {
        QStringList fields = line.split(u';');
        // As lines of a text a line may end in ";": that empty fifth field is
        // no field at all. Four fields whose last is empty are a level
        // without a separator.
        if (fields.size() == 5 && fields.last().isEmpty())
            fields.removeLast();
        if (fields.size() != 4)
            continue;
        const int level = FieldToInt(fields[0]);
        const int type = FieldToInt(fields[1]);
        if (level < 1 || type < nsNone || type > nsTraidChiNum)
            continue;
        result.push_back({ level, TmmNumberingType(type), fields[2], fields[3] });
    }
    return result;
}

// The first line of aLines for aRelativeLevel, or nullptr.
const TFormatLine* FindFormatLine(const std::vector<TFormatLine>& aLines, int aRelativeLevel)
{
    for (const TFormatLine& l : aLines)
        if (l.Level == aRelativeLevel)
            return &l;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- properties

void TmmTopicNumbering::NumberingStateChanged()
{
    const bool numbered
        = !FChildNumberingFormat.isEmpty() || FChildNumberingType != nsNone || !FNumberingString.isEmpty();
    if (numbered == FNumberingCounted)
        return;
    FNumberingCounted = numbered;
    gNumberedTopics.fetch_add(numbered ? 1 : -1, std::memory_order_relaxed);
}

bool TmmTopicNumbering::AnyTopicNumbered() { return gNumberedTopics.load(std::memory_order_relaxed) > 0; }

void TmmTopicNumbering::SetChildNumberingFormat(const QString& aValue)
{
    if (aValue == FChildNumberingFormat)
        return;
    FChildNumberingFormat = aValue;
    NumberingStateChanged();
}

void TmmTopicNumbering::SetChildNumberingPrefix(const QString& aValue)
{
    if (aValue == FChildNumberingPrefix)
        return;
    FChildNumberingPrefix = aValue;
    FTopic.Changed(true);
}

void TmmTopicNumbering::SetChildNumberingType(TmmNumberingType aValue)
{
    if (aValue == FChildNumberingType)
        return;
    FChildNumberingType = aValue;
    NumberingStateChanged();
    FTopic.Changed(true);
}

QString TmmTopicNumbering::GetChildNumberingSeparater() const
{
    return FChildNumberingSeparater.isEmpty() ? QStringLiteral(".") : FChildNumberingSeparater;
}

void TmmTopicNumbering::SetChildNumberingSeparater(const QString& aValue)
{
    // ";" separates the fields of the format lines.
    mtAssert(!aValue.contains(u';'), kTopicNumberingUnit, __LINE__);
    if (aValue == FChildNumberingSeparater)
        return;
    FChildNumberingSeparater = aValue;
    FTopic.Changed(true);
}

void TmmTopicNumbering::SetNumberingString(const QString& aValue)
{
    if (aValue == FNumberingString)
        return;
    FNumberingString = aValue;
    NumberingStateChanged();
}

// ---------------------------------------------------------------- formats

bool TmmTopicNumbering::ParseNumberingFormatString(const QString& aFmtStr, int aRelativeLevel)
{
    mtAssert(aRelativeLevel >= 1, kTopicNumberingUnit, __LINE__);
    const std::vector<TFormatLine> lines = ParseFormatLines(aFmtStr);
    const TFormatLine* line = FindFormatLine(lines, aRelativeLevel);
    if (!line)
        return false;
    FChildNumberingType = line->Type;
    FChildNumberingPrefix = line->Prefix;
    FChildNumberingSeparater = line->Separater;
    NumberingStateChanged();
    return true;
}

bool TmmTopicNumbering::GetChildNumberingPropertiesFromAncestors()
{
    for (const TmmTopic* x = &FTopic; x; x = x->GetParentTopic())
        if (!x->FNumbering.FChildNumberingFormat.isEmpty()
            && ParseNumberingFormatString(x->FNumbering.FChildNumberingFormat, FTopic.FLevel - x->FLevel + 1))
            return true;
    return false;
}

void TmmTopicNumbering::ForceAllChildGetNumberingPropertiesFromAncestors(bool aGenNumberingString)
{
    // Without a format, a numbering type or a number anywhere, no topic takes
    // properties and every number stays empty.
    if (!AnyTopicNumbered())
        return;
    // The formats of the holders on the path from the root of the walk, each
    // parsed once, farthest first; a topic's own format comes last while its
    // children are walked.
    struct THolder {
        int Level;
        std::vector<TFormatLine> Lines;
    };
    std::vector<THolder> holders;
    for (const TmmTopic* x = &FTopic; x; x = x->GetParentTopic())
        if (!x->FNumbering.FChildNumberingFormat.isEmpty())
            holders.insert(
                holders.begin(), { x->FLevel, ParseFormatLines(x->FNumbering.FChildNumberingFormat) });

    auto apply = [](TmmTopic* aTopic, const TFormatLine* aLine) {
        if (!aLine)
            return false;
        aTopic->FNumbering.FChildNumberingType = aLine->Type;
        aTopic->FNumbering.FChildNumberingPrefix = aLine->Prefix;
        aTopic->FNumbering.FChildNumberingSeparater = aLine->Separater;
        aTopic->FNumbering.NumberingStateChanged();
        return true;
    };

    struct TFrame {
        TmmTopic* Parent;
        TmmTopic* Child; // next child to handle; nullptr when done
        int Count; // visible and hidden children of the parent; -1 until a number needs it
        bool PushedHolder;
    };
    std::vector<TFrame> stack;
    stack.push_back({ &FTopic, FTopic.GetFirstChildEx(true), -1, false });
    while (!stack.empty()) {
        TFrame& f = stack.back();
        TmmTopic* c = f.Child;
        if (!c) {
            if (f.PushedHolder)
                holders.pop_back();
            stack.pop_back();
            continue;
        }
        f.Child = c->GetNextSiblingEx(true);
        // The topic's own format, else the nearest holder's line for its level.
        std::vector<TFormatLine> own;
        if (!c->FNumbering.FChildNumberingFormat.isEmpty())
            own = ParseFormatLines(c->FNumbering.FChildNumberingFormat);
        if (!apply(c, FindFormatLine(own, 1)))
            for (auto it = holders.rbegin(); it != holders.rend(); ++it)
                if (apply(c, FindFormatLine(it->Lines, c->FLevel - it->Level + 1)))
                    break;
        if (aGenNumberingString) {
            if (f.Count < 0 && f.Parent->FNumbering.FChildNumberingType != nsNone)
                f.Count = f.Parent->GetChildCount(false);
            GenNumberingFor(c, f.Parent, f.Count);
        }
        if (c->FFirstChild) {
            const bool holder = !c->FNumbering.FChildNumberingFormat.isEmpty();
            if (holder)
                holders.push_back({ c->FLevel, std::move(own) });
            // f is not used past this point: the push may move the stack.
            stack.push_back({ c, c->GetFirstChildEx(true), -1, holder });
        }
    }
}

// ---------------------------------------------------------------- numbers

QString TmmTopicNumbering::GetIdxForNumbering() const
{
    const TmmTopic* p = FTopic.GetParentTopic();
    return p ? IdxText(&FTopic, p, p->GetChildCount(false)) : QString();
}

void TmmTopicNumbering::GenNumberingString() { GenNumberingFor(&FTopic, -1); }

void TmmTopicNumbering::UpdateSelfAndChildNumberingString(bool aUpdateSelf)
{
    // Only children of a parent with a numbering type get a number.
    if (!AnyTopicNumbered())
        return;
    if (aUpdateSelf) {
        const TmmTopic* p = FTopic.GetParentTopic();
        if (p && p->FNumbering.FChildNumberingType != nsNone)
            GenNumberingFor(&FTopic, -1);
    }
    // Pre-order: a parent's number is ready before its children use it. Each
    // entry carries its parent's child count, counted once per parent.
    struct TEntry {
        TmmTopic* Topic;
        TmmTopic* Parent;
        int ParentChildCount;
    };
    std::vector<TEntry> stack;
    auto pushChildren = [&stack](TmmTopic* aParent) {
        const size_t mark = stack.size();
        for (TmmTopic* c = aParent->FFirstChild; c; c = c->FNextSibling)
            stack.push_back({ c, aParent, 0 });
        const int count = int(stack.size() - mark);
        std::reverse(stack.begin() + qsizetype(mark), stack.end());
        for (size_t i = mark; i < stack.size(); ++i)
            stack[i].ParentChildCount = count;
    };
    pushChildren(&FTopic);
    while (!stack.empty()) {
        const TEntry e = stack.back();
        stack.pop_back();
        if (e.Parent->FNumbering.FChildNumberingType != nsNone)
            GenNumberingFor(e.Topic, e.Parent, e.ParentChildCount);
        pushChildren(e.Topic);
    }
}

void TmmTopicNumbering::RenumberChildrenFrom(TmmTopic* aFrom)
{
    if (gChildRenumberingHeld > 0 || !AnyTopicNumbered() || FChildNumberingType == nsNone
        || !FTopic.FFirstChild)
        return;
    int count = 0;
    bool countsFromBottom = false;
    for (const TmmTopic* c = FTopic.FFirstChild; c; c = c->FNextSibling) {
        ++count;
        countsFromBottom = countsFromBottom || (c->FSide == msLeft && c->FLevel >= 3);
    }
    for (TmmTopic* c = countsFromBottom ? FTopic.FFirstChild : aFrom; c; c = c->FNextSibling) {
        const QString before = c->FNumbering.FNumberingString;
        GenNumberingFor(c, &FTopic, count);
        // The children's numbers start with this one.
        if (c->FNumbering.FNumberingString != before && c->FFirstChild)
            c->FNumbering.UpdateSelfAndChildNumberingString(false);
    }
}

TmmHoldChildRenumbering::TmmHoldChildRenumbering() { ++gChildRenumberingHeld; }

TmmHoldChildRenumbering::~TmmHoldChildRenumbering() { --gChildRenumberingHeld; }

bool TmmTopicNumbering::CheckIsNumbering(bool aCheckChild) const
{
    std::vector<const TmmTopic*> stack { &FTopic };
    while (!stack.empty()) {
        const TmmTopic* t = stack.back();
        stack.pop_back();
        if (!t->FNumbering.FNumberingString.isEmpty()
            || (aCheckChild && t->FNumbering.FChildNumberingType != nsNone))
            return true;
        const size_t mark = stack.size();
        for (const TmmTopic* c = t->FFirstChild; c; c = c->FNextSibling)
            stack.push_back(c);
        std::reverse(stack.begin() + qsizetype(mark), stack.end());
    }
    return false;
}

void TmmTopicNumbering::SetNumberingStringWidth(float aValue)
{
    if (aValue == FNumberingStringWidth)
        return;
    FNumberingStringWidth = aValue;
    FTopic.Changed(true);
}

void TmmTopicNumbering::SetNumberingStringHeight(float aValue)
{
    if (aValue == FNumberingStringHeight)
        return;
    FNumberingStringHeight = aValue;
    FTopic.Changed(true);
}
