#include "model/types/mmBasicTypes.h"

#include "common/MyUtilsLang.h"

QString TaskDependTypeToStr(TmmTaskDependType aType)
{
    switch (aType) {
    case tdtNone:
        return GetLangStr(QStringLiteral("tdtNone"));
    case tdtFS:
        return GetLangStr(QStringLiteral("tdtFS"));
    case tdtSS:
        return GetLangStr(QStringLiteral("tdtSS"));
    case tdtFF:
        return GetLangStr(QStringLiteral("tdtFF"));
    case tdtSF:
        return GetLangStr(QStringLiteral("tdtSF"));
    }
    return QString();
}

void TaskDurationToStr(TTaskDuration aUnit, QString& aResult)
{
    switch (aUnit) {
    case tdHour:
        aResult = QStringLiteral("H");
        break;
    case tdDay:
        aResult = QStringLiteral("D");
        break;
    case tdWeek:
        aResult = QStringLiteral("W");
        break;
    case tdMonth:
        aResult = QStringLiteral("M");
        break;
    case tdYear:
        aResult = QStringLiteral("Y");
        break;
    }
}
