#pragma once

// Routines for the program's tree and list controls: comparing cells as
// text or as file names, row-colour rules, filling a row's background,
// insert positions and a few list helpers.
// GUI thread only (painting); the comparisons are pure.

#include <QColor>
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;
class QRect;

// A row whose text in ConditionColumn equals ConditionValue exactly gets BgColor.
struct TKzTreeRowColorCondition {
    int ConditionColumn = 0;
    QString ConditionValue;
    QColor BgColor;
};
using TKzTreeRowColorConditionList = QList<TKzTreeRowColorCondition>;

// Where a node is attached relative to a sibling.
enum TVTNodeAttachMode : int { amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };

class TKzVirtualTreeUtils {
public:
    // Case-insensitive comparison of two cell texts (<0, 0, >0).
    static int CompareNodesAsText(const QString& a, const QString& b);
    // File-name order: runs of digits compared by value, letters without case
    // ("file2" before "file10").
    static int CompareNodesAsFileName(const QString& a, const QString& b);
    // The colour the rules give a row with these cell texts; invalid when no
    // rule matches (several matches: the last one wins).
    static QColor RowColorByRules(const TKzTreeRowColorConditionList& aRules, const QStringList& aCellTexts);
    // Fills aItemRect with aBackColor; the painter's pen and brush stay as they were.
    static void DrawTreeNodeFullBackground(
        QPainter& aTargetCanvas, const QRect& aItemRect, const QColor& aBackColor);
    // The sibling's index + 1 for amInsertAfter, else the sibling's index.
    static int GetInsertIndex(int aSiblingIndex, TVTNodeAttachMode aNodeAttachMode);
    static bool WordArrayContains(const std::vector<uint16_t>& aValues, uint16_t aKey);
};
