#include "controller/mtTopicTextU.h"

#include "common/MyUtilsText.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/map/mtDrawingDocU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "platform/mtExceptions.h"

#include <QRegularExpression>
#include <vector>

namespace {

const char* const kTopicTextUnit = "src/controller/mtTopicTextU";

} // namespace

void MtConvertWideStringToTopicList(const QString& aText, TmmTopicList* aOutList)
{
    mtAssert(aOutList && !aOutList->OwnsObjects(), kTopicTextUnit, __LINE__);
    auto* map = dynamic_cast<TMindMap*>(aOutList->GetDoc());
    mtAssert(map != nullptr, kTopicTextUnit, __LINE__);
    QStringList lines = aText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    while (!lines.isEmpty() && lines.last().isEmpty() && aText.endsWith(QLatin1Char('\n')))
        lines.removeLast(); // the line break that ends the last line starts no line
    if (lines.isEmpty())
        return;
    TmtHelperText::TrimStrList(lines, true);
    lines[0] = lines[0].trimmed();

    TmtUpdateScope scope(map);
    const qsizetype firstNew = aOutList->Count();
    {
        // The nesting levels are kept on a stack rather than in recursion, so a
        // text indented a thousand levels deep cannot exhaust the call stack.
        struct TLevel {
            TmmTopic* Parent; // none at the top
            int Indent; // the level's own indentation d (0 at the top)
            int Running = -1; // the running indentation r; -1 = unset
            TmmTopic* Last = nullptr; // the last topic made on this level
        };
        std::vector<TLevel> levels { TLevel { nullptr, 0 } };
        qsizetype i = 0;
        while (i < lines.size()) {
            TLevel& level = levels.back();
            const QString& line = lines[i];
            const int s = TmtHelperText::GetSpaceCount(line);
            if (level.Running < 0)
                level.Running = s;
            if (level.Indent != 0 && s < level.Indent) {
                levels.pop_back(); // the line belongs to an outer level
                continue;
            }
            if (s <= level.Running) {
                const QString text = line.trimmed();
                if (!text.isEmpty()) {
                    auto* topic = new TmmTopic(map);
                    // Made on the right, in reading order: a paste keeps that
                    // order on the right and mirrors it on the left.
                    topic->SetSide(msRight);
                    topic->SetFrameType(sftUnderLine);
                    topic->SetShapeText(text);
                    if (level.Parent)
                        level.Parent->InsertSubTopicBefore(topic, nullptr);
                    aOutList->Add(topic);
                    level.Last = topic;
                }
                level.Running = s;
                ++i;
            } else {
                TmmTopic* parent = level.Last;
                levels.push_back(TLevel { parent, s });
            }
        }
    }

    TmmAutoArrangeOff arrangeOff(map);
    for (qsizetype i = firstNew; i < aOutList->Count(); ++i) {
        TmmTopic* topic = aOutList->Items(i);
        const TmmTopic* parent = topic->GetParentTopic();
        const TmmTopicType type = parent ? parent->GetTopicTypeOfNextLevel() : ttFloating;
        if (map->GetStyleMgr())
            map->GetStyleMgr()->InitPropertiesForNewTopic(map, topic, type, false, false);
        topic->SetFrameType(sftUnderLine);
        topic->GetFont()->SetStyle(topic->GetFont()->GetStyle() & TFontStyles(~fsBold));
        topic->SetIdx(int(i));
        topic->CalcSize(true, true);
    }
}
