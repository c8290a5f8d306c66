// The one routine that replaces files: a symbolic link at the name is followed
// when the person named the file and refused when the program did, and what
// the link leads to is then left exactly as it was.

#include "BrcTest.h"
#include "UnnamedFiles.h"
#include "platform/mtAtomicFileU.h"
#include "platform/mtExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray FileText(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void PutFile(const QString& aPath, const QByteArray& aBytes)
{
    QFile f(aPath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(aBytes), aBytes.size());
}

} // namespace

class TestMtAtomicFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A person's file in another folder, reached by a link at the name the
    // write is given.
    void linkAtTheName_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("dangling");
        QTest::newRow("the person's name: followed") << false << false;
        QTest::newRow("the program's name: refused") << true << false;
        QTest::newRow("the program's name, a dangling link: refused") << true << true;
    }
    void linkAtTheName()
    {
        QFETCH(bool, refuse);
        QFETCH(bool, dangling);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("mine")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("app")));
        const QString target = dir.filePath(QStringLiteral("mine/diary.txt"));
        const QByteArray diary = "Dear diary, nothing here may change.\n";
        if (!dangling)
            PutFile(target, diary);
        const QString link = dir.filePath(QStringLiteral("app/settings.ini"));
        QVERIFY(QFile::link(target, link));

        QString message;
        try {
            MmWriteBytesAtomically(link, QStringLiteral("settings file"), "[S]\nk=1\n",
                refuse ? TmtLinkPolicy::Refuse : TmtLinkPolicy::Follow);
        } catch (const Exception& e) {
            message = e.Message();
        }
        if (refuse) {
            QCOMPARE(message,
                QStringLiteral("Cannot save the settings file %1: it is a symbolic link to %2, which this "
                               "program did not make. Nothing was written, and the file it leads to is as it "
                               "was. Remove the link, or put the file itself in its place.")
                    .arg(link, target));
            QCOMPARE(QFileInfo::exists(target), !dangling);
            if (!dangling)
                QCOMPARE(FileText(target), diary);
        } else {
            QCOMPARE(message, QString());
            QCOMPARE(FileText(target), QByteArray("[S]\nk=1\n"));
        }
        QVERIFY(QFileInfo(link).isSymLink());
        // Nothing else is left in either folder.
        QCOMPARE(
            QDir(dir.filePath(QStringLiteral("app"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList { QStringLiteral("settings.ini") });
        QCOMPARE(QDir(dir.filePath(QStringLiteral("mine"))).entryList(QDir::Files | QDir::Hidden),
            dangling ? QStringList() : QStringList { QStringLiteral("diary.txt") });
    }

    // The new content is not seen under any name before it is whole: a reader
    // of the folder during the write finds only the old file.
    void nothingBesideTheTargetWhileWriting()
    {
        QTemporaryDir dir;
        if (!MakesUnnamedFiles(dir.path()))
            QSKIP("the file system of the temporary folder makes no files without a name");
        const QString file = dir.filePath(QStringLiteral("plan.vbrk"));
        PutFile(file, "old");
        QStringList seen;
        MmWriteFileAtomically(
            file, QStringLiteral("map"), QLatin1String(".~tempvbrk"), [&](int aFd, const QString&) {
                seen = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
                QCOMPARE(::write(aFd, "new", 3), ssize_t(3));
                ::close(aFd);
            });
        QCOMPARE(seen, QStringList { QStringLiteral("plan.vbrk") });
        QCOMPARE(FileText(file), QByteArray("new"));
    }
};

BRC_TEST_MAIN(TestMtAtomicFile)
#include "tst_mtAtomicFile.moc"
