#pragma once

// TDemoPlayer: the tutorial videos. The playlist "captivate_playlist_original.xml"
// in the tutorial folder (TmtAppPaths::GetFlashDemoFolder) holds "swf" elements
// whose "src" names a video file relative to that folder and whose "name" is
// the title shown. DemoList gives the titles of the videos whose file exists,
// in playlist order; PlayDemoByIdx hands the video of a row to the desktop's
// video program.
//
// Each row keeps the playlist entry it came from, so a missing video never
// shifts later rows onto the wrong file. The playlist is only read. A "src"
// that leads outside the tutorial folder (an absolute path, "..") is left
// out.

#include <QList>
#include <QString>
#include <QStringList>

class TDemoPlayer {
public:
    // aFolder empty: TmtAppPaths::GetFlashDemoFolder().
    explicit TDemoPlayer(const QString& aFolder = QString());

    static QString PlaylistFileName() { return QStringLiteral("captivate_playlist_original.xml"); }

    // Reads the playlist again.
    void LoadPlaylist();
    // The titles of the videos, one per row.
    const QStringList& DemoList() const { return FNames; }
    // The video file of a row (empty for a row that does not exist).
    QString VideoFileOfRow(int aRow) const;
    // Opens the video of aRow with the desktop's video program; False for a
    // row that does not exist or a video no program takes.
    bool PlayDemoByIdx(int aRow);
    const QString& Folder() const { return FFolder; }

private:
    QString FFolder;
    QStringList FNames;
    QStringList FFiles; // the video file of each row (absolute)
};
