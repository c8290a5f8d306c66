#pragma once

// A topic's numbering: how it numbers its children (type, prefix, separator,
// a multi-level format the topics below take their styles from), its own
// number and the measured size of that number.
//
// The part lives inside its topic (TmmTopic::Numbering()) and is neither
// copied nor moved on its own. Format lines are "level;type;prefix;separator".

#include "model/types/mmBasicTypes.h"

#include <QString>

class TmmTopic;

class TmmTopicNumbering {
public:
    // Not numbered; "." as separator.
    explicit TmmTopicNumbering(TmmTopic& aTopic)
        : FTopic(aTopic)
    {
    }
    TmmTopicNumbering(const TmmTopicNumbering&) = delete;
    TmmTopicNumbering& operator=(const TmmTopicNumbering&) = delete;

    const QString& GetChildNumberingFormat() const { return FChildNumberingFormat; }
    // Lines "level;type;prefix;separator"; stores a differing text, no report.
    void SetChildNumberingFormat(const QString& aValue);
    const QString& GetChildNumberingPrefix() const { return FChildNumberingPrefix; }
    void SetChildNumberingPrefix(const QString& aValue);
    TmmNumberingType GetChildNumberingType() const { return FChildNumberingType; }
    void SetChildNumberingType(TmmNumberingType aValue);
    // True while a live topic of any map holds a numbering format, a child
    // numbering type other than nsNone or a number.
    static bool AnyTopicNumbered();
    // "." while the stored separator is empty.
    QString GetChildNumberingSeparater() const;
    // ";" is an assertion failure.
    void SetChildNumberingSeparater(const QString& aValue);
    // The number shown before the text, with a trailing blank; empty when the
    // topic is not numbered.
    const QString& GetNumberingString() const { return FNumberingString; }
    // Stores a differing text (no measuring, no report).
    void SetNumberingString(const QString& aValue);
    // The measured size of the number (inches); a change reports.
    float GetNumberingStringWidth() const { return FNumberingStringWidth; }
    void SetNumberingStringWidth(float aValue);
    float GetNumberingStringHeight() const { return FNumberingStringHeight; }
    void SetNumberingStringHeight(float aValue);
    // Applies the first line of aFmtStr for aRelativeLevel (>= 1); False when
    // no line matches (the properties stay).
    bool ParseNumberingFormatString(const QString& aFmtStr, int aRelativeLevel);
    // The nearest format (this topic's, then its ancestors') with a line for
    // this topic's children.
    bool GetChildNumberingPropertiesFromAncestors();
    void ForceAllChildGetNumberingPropertiesFromAncestors(bool aGenNumberingString);
    // The index part of the number by the parent's style.
    QString GetIdxForNumbering() const;
    void GenNumberingString();
    void UpdateSelfAndChildNumberingString(bool aUpdateSelf);
    bool CheckIsNumbering(bool aCheckChild) const;
    // After a child came or went: regenerates the numbers of the children from
    // aFrom on (nullptr: none) and, where a number changed, of their subtrees.
    // Left-side children below the main level count from the bottom of the
    // chain, so with such children every number is regenerated. Nothing when
    // this topic does not number its children, or while a
    // TmmHoldChildRenumbering is open on this thread.
    void RenumberChildrenFrom(TmmTopic* aFrom);

private:
    friend class TmmTopic;

    // Keeps the count of live topics that hold a numbering format, a child
    // numbering type or a number up to date after any of the three changed.
    // While that count is zero every renumbering walk would change nothing
    // and is skipped.
    void NumberingStateChanged();

    // The topic this part belongs to (it holds the part).
    TmmTopic& FTopic;
    QString FChildNumberingFormat;
    QString FChildNumberingPrefix;
    QString FChildNumberingSeparater = QStringLiteral(".");
    QString FNumberingString;
    TmmNumberingType FChildNumberingType = nsNone;
    float FNumberingStringWidth = 0;
    float FNumberingStringHeight = 0;
    // Counted among the numbered topics (see NumberingStateChanged).
    bool FNumberingCounted = false;
};

// While open on a thread, inserting and removing topics there leaves the
// numbers of the siblings alone (RenumberChildrenFrom does nothing): a command
// that inserts many topics under one parent renumbers once when it is done,
// instead of once per topic.
class TmmHoldChildRenumbering {
public:
    TmmHoldChildRenumbering();
    ~TmmHoldChildRenumbering();
    TmmHoldChildRenumbering(const TmmHoldChildRenumbering&) = delete;
    TmmHoldChildRenumbering& operator=(const TmmHoldChildRenumbering&) = delete;
};
