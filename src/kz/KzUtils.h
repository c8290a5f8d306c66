#pragma once

// Base of the utility library: process-unique 64-bit record identifiers, GUID
// texts, the retry loop, cloning, small value classes and conversions, and the
// per-thread format settings.

#include "kz/KzTypes.h"

#include <QByteArray>
#include <QChar>
#include <QImage>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QUuid>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

// 64-bit record identifiers, unique within the process. Every identifier ever
// issued is remembered (never pruned) so that a repeated draw is detected.
class TUIDUtils {
public:
    TUIDUtils() = delete;
    // Bits 22 and up: milliseconds from 1 January of aOffsetFromYear, 00:00:00.000
    // UTC, to now (UTC; the absolute value when the base lies in the future); bits
    // 0-21: a random number 0 <= r < 0x3FFFFF, redrawn until the identifier was
    // never issued before in this process. Identifiers sort by creation time to the
    // millisecond. Thread-safe: one lock serialises every call.
    static qint64 Generate64BitUUIDAndCheckDuplicate(int aOffsetFromYear);
    // Number of identifiers issued so far in this process.
    static qsizetype IssuedCount();
};

// A new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hexadecimal),
// or the 36 characters without the braces.
QString NewGuidString(bool aRemoveBraces);

// A new GUID as 32 upper-case hexadecimal digits, no braces or hyphens.
QString GenGUID();

// The first 22 characters of the standard Base64 form (A-Z a-z 0-9 + /) of a new
// GUID's 16 bytes in Windows memory order (Data1, Data2, Data3 little-endian,
// then Data4). With aUseAsFileName every "/", "+" and "=" becomes "-", so the
// text is safe in file names; that form cannot be decoded back.
QString GenShortGUID(bool aUseAsFileName);
// The same short form of a given GUID.
QString ShortGUIDOf(const QUuid& aGuid, bool aUseAsFileName);

// ---------------------------------------------------------------------------
// Retry

// Called after each failure of a retried step with the exception, the attempt
// number (1 for the first failure) and two flags, both true on entry. Clearing
// aRetry stops retrying: the exception propagates unchanged while aReRaise is
// still set, otherwise the retry loop returns as if the step had succeeded.
using TErrorHandlingProc
    = std::function<void(std::exception& aError, int aAttempt, bool& aReRaise, bool& aRetry)>;

class TKzRetryExec {
public:
    TKzRetryExec() = delete;
    // Runs aProc until it returns, at most aTotalRetry times, sleeping aSleepMs
    // milliseconds after each failure. The exception of the last attempt
    // propagates with its own type; its message is prefixed with one entry
    // "<attempt>: <class name>: <message><aErrMsgSeparator>" per earlier failure
    // whose message differed from the previously recorded one. A thrown object
    // that is not a std::exception propagates at once. aOnErrorFunc may be empty.
    static void RetryExec(const std::function<void()>& aProc, const TErrorHandlingProc& aOnErrorFunc,
        int aTotalRetry, int aSleepMs, const QString& aErrMsgSeparator);
};

// ---------------------------------------------------------------------------
// Cloning

// An object that can make a copy of itself. The copy belongs to the caller.
class IKzCloneable {
public:
    virtual ~IKzCloneable() = default;
    virtual IKzCloneable* Clone() const = 0;
};

class TKzUtils {
public:
    TKzUtils() = delete;
    // True on the thread that runs the application object's event loop.
    static bool IsMainThread();

    // aDestObj becomes a new copy of aSrcObj: through IKzCloneable when the object
    // implements it (its dynamic type decides), else through T's copy constructor
    // when T is copyable and aSrcObj is exactly a T (no slicing). False, with
    // aDestObj empty, when neither applies.
    template <class T> static bool TryCloneObject(const T* aSrcObj, std::unique_ptr<T>& aDestObj)
    {
        aDestObj.reset();
        if (!aSrcObj)
            return false;
        if constexpr (std::is_polymorphic_v<T>) {
            if (auto* c = dynamic_cast<const IKzCloneable*>(aSrcObj)) {
                std::unique_ptr<IKzCloneable> copy(c->Clone());
                if (auto* typed = dynamic_cast<T*>(copy.get())) {
                    copy.release();
                    aDestObj.reset(typed);
                    return true;
                }
                return false;
            }
        }
        if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
            if constexpr (std::is_polymorphic_v<T>) {
                if (typeid(*aSrcObj) != typeid(T))
                    return false;
            }
            aDestObj = std::make_unique<T>(*aSrcObj);
            return true;
        }
        return false;
    }
};

// True on the process's main thread, asked of the operating system (on Linux the
// main thread's id equals the process id).
bool InMainThread();

// ---------------------------------------------------------------------------
// Small value classes and conversions

enum TBinaryBitness : int { bbUnknown, bb32bit, bb64bit };

// "Unknown", "32-Bit", "64-Bit"; any other value gives its number.
QString BinaryBitnessToStr(TBinaryBitness aValue);

inline TTriState BoolToTriState(bool aValue) { return aValue ? tsTrue : tsFalse; }

// Equal in all four fields.
inline bool SameRect(const QRect& a, const QRect& b)
{
    return a.left() == b.left() && a.top() == b.top() && a.right() == b.right() && a.bottom() == b.bottom();
}

// The class name of an exception object ("EConvertError", "std::runtime_error").
QString ExceptionClassName(const std::exception& e);
// The message of an exception object (Exception::Message, else what() as UTF-8).
QString ExceptionMessage(const std::exception& e);
// "<class name>: <message>".
QString ExceptionToStr(const std::exception& e);

// A positive time sleeps that many milliseconds; 0 offers the processor to
// another ready thread.
void SleepOrYield(int aMilliseconds);

// Typographic points to twips (1/20 point).
constexpr int PointsToTwips(int aPoints) { return aPoints * 20; }

// aImage encoded as PNG into aBytes; false (aBytes empty) when encoding fails.
bool PngImageToBytes(const QImage& aImage, QByteArray& aBytes);

// Not reference counted: owners free these objects themselves; the class only
// gives derived classes (tree nodes) a common polymorphic base.
class TNonRefCountingObj {
public:
    virtual ~TNonRefCountingObj() = default;
};

// A 16-bit unsigned number that can be stored in an object list (counts in
// string lists).
class TWordObject {
public:
    explicit TWordObject(quint16 aValue)
        : FValue(aValue)
    {
    }
    quint16 Value() const { return FValue; }
    void SetValue(quint16 aValue) { FValue = aValue; }

private:
    quint16 FValue;
};

// An exception that the program expects and treats specially.
class TKnownExceptionInfo {
public:
    TKnownExceptionInfo(QString aExceptionClass, QString aExceptionMsg, QString aContext)
        : FExceptionClassName(std::move(aExceptionClass))
        , FExceptionMsg(std::move(aExceptionMsg))
        , FContext(std::move(aContext))
    {
    }
    const QString& ExceptionClassName() const { return FExceptionClassName; }
    const QString& ExceptionMsg() const { return FExceptionMsg; }
    const QString& Context() const { return FContext; }

private:
    QString FExceptionClassName;
    QString FExceptionMsg;
    QString FContext;
};

// ---------------------------------------------------------------------------
// Format settings

// Number, currency and date-time conventions of one locale. Date and time
// formats use the codes of the Delphi-compatible date-time formatter: d dd ddd dddd,
// m mm mmm mmmm (months), yy yyyy, h hh, n nn (minutes), s ss, z zzz, ampm.
struct TKzFormatSettings {
    QLocale Locale;
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    QString CurrencyString;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;

    static TKzFormatSettings FromLocale(const QLocale& aLocale);
};

// The calling thread's format settings of the user's locale. Filled on first use
// on every thread (not only the one that loaded the program), so worker threads
// format dates like the GUI thread.
const TKzFormatSettings& KzThreadFormatSettings();
// The calling thread's format settings of English (United States).
const TKzFormatSettings& KzEnUsFormatSettings();
// A Qt date-time format ("dd.MM.yyyy", "h:mm AP") in the codes above
// ("dd.mm.yyyy", "h:nn ampm"). Quoted literals are kept; time-zone codes dropped.
QString QtToDelphiDateTimeFormat(const QString& aQtFormat);

// ---------------------------------------------------------------------------
// Form overlay

// Covers every visible top-level window with a semi-transparent black window
// (alpha 140) that stays above it, while a modal task runs. Does nothing while
// the overlay is shown already. GUI thread only.
void DimAllForms();
// Removes every overlay window that DimAllForms made.
void UndimAllForms();
// Number of overlay windows currently shown.
int DimmedFormCount();
