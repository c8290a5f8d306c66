/*
 * Sorts a stored exception into failed allocation or anything else by throwing it again, and
 * chooses the sentence for the user from that answer.
 */
#include "common/mtOutOfMemoryU.h"

#include "common/MyUtilsLang.h"
#include "kz/KzExceptionReportU.h"

#include <QDir>
#include <new>

bool MtIsOutOfMemory(const std::exception_ptr& aError)
{
    // Rethrowing a null exception_ptr is undefined, so no exception counts as no shortage.
    if (!aError)
        return false;
    try {
        std::rethrow_exception(aError);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString MtExceptionText(const std::exception_ptr& aError)
{
    if (MtIsOutOfMemory(aError))
        return GetLangStr(QStringLiteral("sMemoryRanOut"));
    return KzDescribeException(aError).Message;
}

QString MtMapOutOfMemoryText(const QString& aFileName)
{
    return GetLangStrFmt(QStringLiteral("sMemoryRanOutOpeningMap"), { QDir::toNativeSeparators(aFileName) });
}
