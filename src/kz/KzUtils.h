#pragma once

// Base of the utility library: process-unique 64-bit record identifiers, GUID
// texts, the retry loop, cloning, small value classes and conversions, and the
// per-thread format settings.

#include "kz/KzTypes.h"

#include <QString>
#include <QUuid>
#include <QtGlobal>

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
