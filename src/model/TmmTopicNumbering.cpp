// Topic numbering: a topic numbers its children by its ChildNumberingType,
// prefix and separator, and may carry a multi-level format from which the
// topics below take their styles level by level.
//
// Format lines are "level;type;prefix;separator": level is the level relative
// to the topic that holds the format (1 styles its children), type the
// numbering type's ordinal 0..7; the separator must not be empty.
//
// Walks over a subtree are iterative (a map may be 10,000 levels deep) and
// count each parent's children once, so renumbering is linear in the subtree.

#include "model/TmmTopic.h"

#include "common/MyUtils.h"
#include "platform/mtExceptions.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {
constexpr const char* kUnit = "src/model/TmmTopic";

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
    if (!aParent || aParent->GetChildNumberingType() == nsNone)
        return QString();
    // Left-side subtopics are chained from the bottom up: count from the top.
    const int v = aTopic->GetSide() == msLeft && aTopic->GetLevel() >= 3
        ? aParentChildCount - aTopic->GetIdx()
        : aTopic->GetIdx() + 1;
    switch (aParent->GetChildNumberingType()) {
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

// GenNumberingString with the parent's child count known (-1: count it).
void GenNumberingFor(TmmTopic* aTopic, int aParentChildCount)
{
    TmmTopic* p = aTopic->GetParentTopic();
    if (!p || p->GetChildNumberingType() == nsNone) {
        // A number that goes away gives its room back.
        if (!aTopic->GetNumberingString().isEmpty()) {
            aTopic->SetNumberingString(QString());
            aTopic->CalcSize(true, true);
        }
        return;
    }
    QString base = TrimRight(p->GetNumberingString());
    if (base.isEmpty())
        base = p->GetChildNumberingPrefix();
    if (aParentChildCount < 0)
        aParentChildCount = p->GetChildCount(false);
    const QString text
        = base + IdxText(aTopic, p, aParentChildCount) + p->GetChildNumberingSeparater() + u' ';
    if (text != aTopic->GetNumberingString()) {
        aTopic->SetNumberingString(text);
        aTopic->CalcSize(true, true);
    }
}

// GetChildNumberingPropertiesFromAncestors with aTopic's ancestors that hold
// a format given (farthest first): aTopic's own format, then theirs, nearest first.
bool ApplyFormatOfHolders(TmmTopic* aTopic, const std::vector<const TmmTopic*>& aHolders)
{
    if (!aTopic->GetChildNumberingFormat().isEmpty()
        && aTopic->ParseNumberingFormatString(aTopic->GetChildNumberingFormat(), 1))
        return true;
    for (auto it = aHolders.rbegin(); it != aHolders.rend(); ++it)
        if (aTopic->ParseNumberingFormatString(
                (*it)->GetChildNumberingFormat(), aTopic->GetLevel() - (*it)->GetLevel() + 1))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- properties

void TmmTopic::SetChildNumberingFormat(const QString& aValue)
{
    if (aValue != FChildNumberingFormat)
        FChildNumberingFormat = aValue;
}

void TmmTopic::SetChildNumberingPrefix(const QString& aValue)
{
    if (aValue == FChildNumberingPrefix)
        return;
    FChildNumberingPrefix = aValue;
    Changed(true);
}

void TmmTopic::SetChildNumberingType(TmmNumberingType aValue)
{
    if (aValue == FChildNumberingType)
        return;
    FChildNumberingType = aValue;
    Changed(true);
}

QString TmmTopic::GetChildNumberingSeparater() const
{
    return FChildNumberingSeparater.isEmpty() ? QStringLiteral(".") : FChildNumberingSeparater;
}

void TmmTopic::SetChildNumberingSeparater(const QString& aValue)
{
    // ";" separates the fields of the format lines.
    mtAssert(!aValue.contains(u';'), kUnit, __LINE__);
    if (aValue == FChildNumberingSeparater)
        return;
    FChildNumberingSeparater = aValue;
    Changed(true);
}

void TmmTopic::SetNumberingString(const QString& aValue)
{
    if (aValue != FNumberingString)
        FNumberingString = aValue;
}

// ---------------------------------------------------------------- formats

bool TmmTopic::ParseNumberingFormatString(const QString& aFmtStr, int aRelativeLevel)
{
    mtAssert(aRelativeLevel >= 1, kUnit, __LINE__);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\v\f\u2028\u2029]"));
    for (const QString& line : aFmtStr.split(lineBreak)) {
        QStringList fields = line.split(u';');
        // As lines of a text: a final empty field is no field at all.
        if (!fields.isEmpty() && fields.last().isEmpty())
            fields.removeLast();
        if (fields.size() != 4 || FieldToInt(fields[0]) != aRelativeLevel)
            continue;
        const int type = FieldToInt(fields[1]);
        if (type < nsNone || type > nsTraidChiNum)
            continue;
        FChildNumberingType = TmmNumberingType(type);
        FChildNumberingPrefix = fields[2];
        FChildNumberingSeparater = fields[3];
        return true;
    }
    return false;
}

bool TmmTopic::GetChildNumberingPropertiesFromAncestors()
{
    for (const TmmTopic* x = this; x; x = x->GetParentTopic())
        if (!x->FChildNumberingFormat.isEmpty()
            && ParseNumberingFormatString(x->FChildNumberingFormat, FLevel - x->FLevel + 1))
            return true;
    return false;
}

void TmmTopic::ForceAllChildGetNumberingPropertiesFromAncestors(bool aGenNumberingString)
{
    // The format holders on the path from the root of the walk, farthest first;
    // a topic's own format comes last while its children are walked.
    std::vector<const TmmTopic*> holders;
    for (const TmmTopic* x = this; x; x = x->GetParentTopic())
        if (!x->FChildNumberingFormat.isEmpty())
            holders.insert(holders.begin(), x);

    struct TFrame {
        TmmTopic* Child; // next child to handle; nullptr when done
        int Count; // visible and hidden children of the parent
        bool PushedHolder;
    };
    std::vector<TFrame> stack;
    auto enter = [&](TmmTopic* aParent, bool aPushedHolder) {
        stack.push_back({ aParent->GetFirstChildEx(true), aParent->GetChildCount(false), aPushedHolder });
    };
    enter(this, false);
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
        const int count = f.Count;
        ApplyFormatOfHolders(c, holders);
        if (aGenNumberingString)
            GenNumberingFor(c, count);
        if (c->FFirstChild) {
            const bool holder = !c->FChildNumberingFormat.isEmpty();
            if (holder)
                holders.push_back(c);
            enter(c, holder);
        }
    }
}

// ---------------------------------------------------------------- numbers

QString TmmTopic::GetIdxForNumbering() const
{
    const TmmTopic* p = GetParentTopic();
    return p ? IdxText(this, p, p->GetChildCount(false)) : QString();
}

void TmmTopic::GenNumberingString() { GenNumberingFor(this, -1); }

void TmmTopic::UpdateSelfAndChildNumberingString(bool aUpdateSelf)
{
    if (aUpdateSelf) {
        const TmmTopic* p = GetParentTopic();
        if (p && p->FChildNumberingType != nsNone)
            GenNumberingFor(this, -1);
    }
    // Pre-order: a parent's number is ready before its children use it. Each
    // entry carries its parent's child count, counted once per parent.
    struct TEntry {
        TmmTopic* Topic;
        int ParentChildCount;
    };
    std::vector<TEntry> stack;
    auto pushChildren = [&stack](TmmTopic* aParent) {
        const size_t mark = stack.size();
        for (TmmTopic* c = aParent->FFirstChild; c; c = c->FNextSibling)
            stack.push_back({ c, 0 });
        const int count = int(stack.size() - mark);
        std::reverse(stack.begin() + qsizetype(mark), stack.end());
        for (size_t i = mark; i < stack.size(); ++i)
            stack[i].ParentChildCount = count;
    };
    pushChildren(this);
    while (!stack.empty()) {
        const TEntry e = stack.back();
        stack.pop_back();
        const TmmTopic* p = e.Topic->GetParentTopic();
        if (p && p->FChildNumberingType != nsNone)
            GenNumberingFor(e.Topic, e.ParentChildCount);
        pushChildren(e.Topic);
    }
}

bool TmmTopic::CheckIsNumbering(bool aCheckChild) const
{
    std::vector<const TmmTopic*> stack { this };
    while (!stack.empty()) {
        const TmmTopic* t = stack.back();
        stack.pop_back();
        if (!t->FNumberingString.isEmpty() || (aCheckChild && t->FChildNumberingType != nsNone))
            return true;
        const size_t mark = stack.size();
        for (const TmmTopic* c = t->FFirstChild; c; c = c->FNextSibling)
            stack.push_back(c);
        std::reverse(stack.begin() + qsizetype(mark), stack.end());
    }
    return false;
}
