/*
 * Reads a playlist of videos into two parallel lists, titles in FNames and absolute paths in
 * FFiles, and opens the file of a chosen row. Both lists grow together, and only for entries that
 * pass the checks, so one row number fits both. The constructor loads them, and each later
 * LoadPlaylist starts again from empty lists.
 */
#include "shell/start/DemoPlayerU.h"

#include "common/mtAppPathsU.h"
#include "kz/KzShellLauncherU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>

TDemoPlayer::TDemoPlayer(const QString& aFolder)
    : FFolder(aFolder.isEmpty() ? TmtAppPaths::GetFlashDemoFolder() : aFolder)
{
    LoadPlaylist();
}

void TDemoPlayer::LoadPlaylist()
{
    FNames.clear();
    FFiles.clear();
    const QDir dir(FFolder);
    QFile f(dir.filePath(PlaylistFileName()));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString root = QFileInfo(FFolder).canonicalFilePath();
    QXmlStreamReader xml(&f);
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::EndElement)
            --depth;
        if (t != QXmlStreamReader::StartElement)
            continue;
        // depth counts the open elements: the root raises it to 1 and its child to 2, and each end
        // tag lowers it again, so a swf element nested deeper is passed over.
        ++depth;
        // The "swf" children of the root element.
        if (depth != 2 || xml.name() != QLatin1String("swf"))
            continue;
        const QString src = xml.attributes().value(QLatin1String("src")).toString();
        const QString name = xml.attributes().value(QLatin1String("name")).toString();
        if (src.isEmpty() || QDir::isAbsolutePath(src))
            continue;
        const QFileInfo video(dir.filePath(src));
        const QString path = video.canonicalFilePath();
        // The canonical path has links and .. resolved before this test. The added slash matters:
        // with the root /a/demo, the file /a/demo2/x.mp4 would otherwise pass.
        if (path.isEmpty() || !video.isFile() || root.isEmpty() || !path.startsWith(root + QLatin1Char('/')))
            continue;
        FNames << (name.isEmpty() ? video.completeBaseName() : name);
        FFiles << path;
    }
    // A damaged playlist keeps the rows read before the damage.
}

QString TDemoPlayer::VideoFileOfRow(int aRow) const
{
    return aRow >= 0 && aRow < FFiles.size() ? FFiles[aRow] : QString();
}

bool TDemoPlayer::PlayDemoByIdx(int aRow)
{
    const QString file = VideoFileOfRow(aRow);
    if (file.isEmpty())
        return false;
    return KzShellLauncher().OpenUrl(QUrl::fromLocalFile(file));
}
