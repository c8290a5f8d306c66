#pragma once

// The one way the program replaces a file: maps, exports, packs, backups,
// settings, recent lists, the project order file and the other files it keeps.
//
// The new content goes into a temporary file of its own in the target's
// folder and is renamed over the target in one step once it is whole, so a
// failure, a full disk or a killed program leaves the previous file exactly as
// it was. Where the file system allows it the temporary file has no name while
// it is written (O_TMPFILE): a save killed half-way leaves nothing beside the
// target. Elsewhere it is "<stem>.<8 random characters><ext>", made
// exclusively and locked while it lives; MmRemoveStaleTemporaries clears what
// such saves left behind.
//
// Symbolic links: a file the person named (a map saved, a picture or report
// exported, an archive packed) may be reached through links, and the file at
// the end of the chain is replaced, as the person expects of a link they made.
// Files whose names the program makes itself (settings, recent lists, the
// order file of a project folder, backups, the inbox) are never written
// through a link the program did not make: a link at that name is refused with
// a message that says where it leads, and the file it leads to is untouched.

#include "platform/mtExceptions.h"

#include <QLatin1String>
#include <QString>
#include <functional>

// A file that could not be written. Besides the whole message it carries the
// system's reason on its own ("File too large", "the folder /x cannot be
// written to (Permission denied)"), for callers that name another file first:
// the one the person chose.
class EmtFileWriteError : public Exception {
public:
    EmtFileWriteError(const QString& aMessage, const QString& aReason)
        : Exception(aMessage)
        , FReason(aReason)
    {
    }
    const QString& Reason() const { return FReason; }

private:
    QString FReason;
};

// How a write treats a symbolic link at the target's name.
enum class TmtLinkPolicy {
    Follow, // the name is the person's choice: replace the file the chain ends at
    Refuse, // the name is the program's own: refuse, write nothing
};

// How a write goes about its temporary file and the target's name.
struct TmtWriteOptions {
    TmtLinkPolicy Links = TmtLinkPolicy::Follow;
    // The temporary file has its name in the folder while it is written, for
    // writers that open it by name and make other files beside it (libzip,
    // LibreOffice's copies).
    bool NamedWhileWritten = false;
};

// The file a save of aFileName replaces: the end of its chain of symbolic
// links (relative links resolved against the folder of the link), aFileName
// itself when it is no link. Raises when the chain is too long or loops.
QString MmResolveSaveTarget(const QString& aFileName);

// Raises the refusal of TmtLinkPolicy::Refuse when aFileName is a symbolic
// link; aKind names the file in the message ("settings file").
void MmRefuseLink(const QString& aFileName, const QString& aKind);

// Writes a file as described above: aWrite writes the whole file into aFd
// (taking the descriptor over; aTempName opens the same file again while it
// is written); aBeforeReplace, when given, runs just before that file is
// renamed over the target, with the file's name in the folder. A target reached
// through followed links keeps the permission bits of the file it replaces; a
// folder or anything but a regular file as target, or a file name over 255
// bytes, is refused before anything is written. Any failure raises and leaves
// the old file as it was; the temporary file goes (unless the final rename
// failed: it then stays, whole, and the message names it). aKind names the
// file in messages ("map": "Cannot save the map as ...").
void MmWriteFileAtomically(const QString& aFileName, const QString& aKind, QLatin1String aTempExt,
    const std::function<void(int aFd, const QString& aTempName)>& aWrite,
    const std::function<void(const QString& aTempName, const QString& aTarget)>& aBeforeReplace = {},
    TmtWriteOptions aOptions = {});

// MmWriteFileAtomically with the whole content at hand, flushed to disk.
void MmWriteBytesAtomically(
    const QString& aFileName, const QString& aKind, const QByteArray& aBytes, TmtLinkPolicy aLinks);

// Removes the temporary files that writes of aFileName through
// MmWriteFileAtomically with aTempExt left behind when they were cut short
// (the program killed, the machine off): files of exactly that name pattern
// beside the file, owned by this user, that no live process holds. Returns
// how many went.
int MmRemoveStaleTemporaries(const QString& aFileName, QLatin1String aTempExt);

// The extension of the temporary files of MmWriteBytesAtomically.
inline constexpr QLatin1String MmFileTempExt(".~tmp");
