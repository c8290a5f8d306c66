#pragma once

// Small services over the archive layer used by the map reader, backups and
// the pack dialog.

#include "kz/KzTypes.h"
#include "storage/mmZipArchiveU.h"

#include <QString>
#include <QStringView>

// True when the archive has an entry of that name ("\" and "/" alike).
bool ZipHasEntry(const TmmZipReader& aZip, QStringView aName);
bool ZipHasEntry(const TmmZipWriter& aZip, QStringView aName);

// Queues aText (UTF-8) as entry aEntryName with the DOS file attributes
// aFileAttr and the local modification time aFileDate (0: the time of writing).
// aErrorCode receives libzip's error number (0 on success); true when it is 0.
bool AddStringToZip(TmmZipWriter& aZip, int& aErrorCode, const QString& aEntryName, uint32_t aFileAttr,
    TDateTime aFileDate, const QString& aText);
// The same with the whole content of the file aSourceFile, which must be a
// regular file. A file that cannot be opened raises EFCreateError ("Cannot
// open file ...") and nothing is queued.
bool AddFileToZip(TmmZipWriter& aZip, int& aErrorCode, const QString& aEntryName, uint32_t aFileAttr,
    TDateTime aFileDate, const QString& aSourceFile);
