/*
 * Keeps each message as UTF-8 too, so what() can return a lasting pointer, and raises failed
 * assertions.
 */
#include "platform/mtExceptions.h"

Exception::Exception(QString aMessage)
    : FMessage(std::move(aMessage))
    , FUtf8(FMessage.toUtf8())
{
}

void mtAssert(bool aCondition, const char* aUnit, int aLine)
{
    if (!aCondition)
        throw EAssertionFailed(
            QStringLiteral("Assertion failure (%1, line %2)").arg(QString::fromUtf8(aUnit)).arg(aLine));
}
