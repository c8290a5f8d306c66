/*
 * Checks how an installed picture library is merged into a user's folder, using real files in a
 * temporary directory. Small helpers write and read whole files; the test builds both trees, runs
 * the copy and compares contents. Existing user files win, and symbolic links are not carried
 * over.
 */
#include "BrcTest.h"

#include "panels/imagelib/mtLibraryFoldersU.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates the parent folders first, since QFile does not make them when opening a file for
// writing.
void Write(const QString& aPath, const QByteArray& aBytes)
{
    QDir().mkpath(QFileInfo(aPath).absolutePath());
    QFile f(aPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
}

// The marker text tells a missing file apart from an empty one in a failed comparison.
QByteArray Read(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// The installed library is copied into the user's library folder.
class TestLibraryFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesTheLibraryKeepingWhatTheUserHas()
    {
        QTemporaryDir dir;
        const QString shipped = dir.filePath(QStringLiteral("shipped"));
        const QString mine = dir.filePath(QStringLiteral("mine"));
        Write(shipped + QStringLiteral("/Nature/Sun.png"), "sun");
        Write(shipped + QStringLiteral("/Nature/Sun.txt"), "The sun");
        Write(shipped + QStringLiteral("/Symbols/Arrows/Left.png"), "left");
        Write(shipped + QStringLiteral("/clipartidx.db"), "index");
        Write(dir.filePath(QStringLiteral("secret")), "not for the library");
        // The link's target lies outside the library, so following it would bring foreign content
        // into the user's folder.
        QVERIFY(QFile::link(
            dir.filePath(QStringLiteral("secret")), shipped + QStringLiteral("/Nature/link.png")));
        // Same path as a shipped file but other content, so an overwrite would be seen.
        Write(mine + QStringLiteral("/Nature/Sun.png"), "my own sun");

        QVERIFY(TmtLibraryFolders::CopyLibrary(shipped, mine));
        QCOMPARE(Read(mine + QStringLiteral("/Nature/Sun.png")), QByteArray("my own sun"));
        QCOMPARE(Read(mine + QStringLiteral("/Nature/Sun.txt")), QByteArray("The sun"));
        QCOMPARE(Read(mine + QStringLiteral("/Symbols/Arrows/Left.png")), QByteArray("left"));
        QCOMPARE(Read(mine + QStringLiteral("/clipartidx.db")), QByteArray("index"));
        QVERIFY(!QFileInfo::exists(mine + QStringLiteral("/Nature/link.png"))); // links stay behind

        // Nothing installed: nothing to copy, and no failure.
        QVERIFY(TmtLibraryFolders::CopyLibrary(
            dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("x"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
    }
};

BRC_TEST_MAIN_WIDGETS(TestLibraryFolders)
#include "tst_LibraryFolders.moc"
