#include "kz/widgets/KzVirtualTreeUtils.h"

#include <QPainter>
#include <QRect>
#include <algorithm>

int TKzVirtualTreeUtils::CompareNodesAsText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

int TKzVirtualTreeUtils::CompareNodesAsFileName(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Compare the digit runs by value: skip leading zeros, then length, then digits.
            qsizetype ei = i;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            qsizetype ej = j;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            qsizetype si = i;
            while (si + 1 < ei && a[si] == QLatin1Char('0'))
                ++si;
            qsizetype sj = j;
            while (sj + 1 < ej && b[sj] == QLatin1Char('0'))
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            const int c = QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj));
            if (c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        const int c = QString::compare(QString(a[i]), QString(b[j]), Qt::CaseInsensitive);
        if (c != 0)
            return c;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

QColor TKzVirtualTreeUtils::RowColorByRules(
    const TKzTreeRowColorConditionList& aRules, const QStringList& aCellTexts)
{
    QColor color;
    for (const TKzTreeRowColorCondition& r : aRules)
        if (r.ConditionColumn >= 0 && r.ConditionColumn < aCellTexts.size()
            && aCellTexts.at(r.ConditionColumn) == r.ConditionValue)
            color = r.BgColor;
    return color;
}

void TKzVirtualTreeUtils::DrawTreeNodeFullBackground(
    QPainter& aTargetCanvas, const QRect& aItemRect, const QColor& aBackColor)
{
    aTargetCanvas.save();
    aTargetCanvas.fillRect(aItemRect, aBackColor);
    aTargetCanvas.restore();
}

int TKzVirtualTreeUtils::GetInsertIndex(int aSiblingIndex, TVTNodeAttachMode aNodeAttachMode)
{
    return aNodeAttachMode == amInsertAfter ? aSiblingIndex + 1 : aSiblingIndex;
}

bool TKzVirtualTreeUtils::WordArrayContains(const std::vector<uint16_t>& aValues, uint16_t aKey)
{
    return std::find(aValues.begin(), aValues.end(), aKey) != aValues.end();
}
