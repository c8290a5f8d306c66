#pragma once

// Packing a map with the files its topics link to into one zip archive, for
// handing the map to someone else. Works on a clone of the map (the map in
// memory and the files on disk are never changed): the clone's links to
// existing files are rewritten to the bare file names, the clone is written
// as a temporary map file, and the archive holds that map file followed by
// every linked file the user kept checked, all at the top of the archive.
//
// Safety: only the files the user checked are read; only regular files are
// offered (a link to a folder would otherwise pack a whole tree); no linked
// file is ever written. Entry names are the files' base names; two files with
// the same name (compared without case, as the systems that unpack them do)
// fail the pack with a message naming them, before anything is written. The
// archive is written as maps are saved (MmWriteFileAtomically): into a new
// temporary file of its own beside the target, renamed over it when complete,
// so a failed pack leaves an existing file of that name untouched and nothing
// of its own behind, and a target reached through symbolic links replaces the
// file at the end of the chain.

#include <QList>
#include <QString>
#include <QStringList>

class TMindMap;
class TmmHyperLink;

// One linked file of the map: its absolute path and the link (in the clone)
// that named it.
struct TmmPackFile {
    QString Path;
    TmmHyperLink* Link = nullptr;
    bool Checked = true;
};

// The extension of the temporary file an archive is written into.
inline constexpr QLatin1String MmPackTempExt(".~temppack");

struct TmmPackOptions {
    QString TargetFile; // the archive to write
    QString Comment; // archive comment (UTF-8); none when empty
    QString Password; // none when empty
    // With a password: the traditional PKWARE encryption that old unzip tools
    // read instead of AES-256.
    bool TraditionalEncryption = false;
};

// The linked files of aCloneMap (topics visible under the map filter, root and
// floating topics included, in topic order and then link order) whose address
// names an existing regular file; every such link's address is set to the bare
// file name. aMapFileName: the map file that relative links start from.
QList<TmmPackFile> MmCollectPackFiles(TMindMap* aCloneMap, const QString& aMapFileName);

// The archive name proposed for a root topic text: the text made a valid file
// name (\ / * ? < > : | " and line breaks become blanks), trimmed, plus ".zip".
QString MmProposedPackName(const QString& aRootText);

// The names among aPaths (and aMapFileName) that would land twice in the
// archive: "name: path1, path2" lines; empty when none.
QStringList MmPackNameClashes(const QString& aMapFileName, const QStringList& aPaths);

// Writes the archive: aCloneMap saved as a temporary map file named like
// aMapFileName, then the checked files of aFiles in order. Raises Exception
// with a message on any failure (name clash, unreadable file, zip or map
// writer error); the temporary map file is removed in every case.
void MmPackMindMap(TMindMap* aCloneMap, const QString& aMapFileName, const QList<TmmPackFile>& aFiles,
    const TmmPackOptions& aOptions);
