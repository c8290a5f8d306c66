// Topic contents: notes, hyperlinks, attachments and their temporary copies,
// picture, tags, and the background taken from the frame.

#include "BrcTest.h"
#include "mmTestTopicMap.h"

#include "kz/KzShellLauncherU.h"
#include "kz/mtUiServices.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/rtf/mtRtfUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Succeeds just when the file opens and the whole array is accepted, since a short write gives a
// smaller count than the size. Opening write-only empties an existing file first, so the tests can
// also use this to overwrite a temporary copy.
bool WriteContentsFile(const QString& aPath, const QByteArray& aBytes)
{
    QFile f(aPath);
    return f.open(QIODevice::WriteOnly) && f.write(aBytes) == aBytes.size();
}

// A file that can't be opened reads as an empty array, so a comparison with non-empty expected
// bytes fails for a missing file as well as for wrong content.
QByteArray ReadFile(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder below aDir, relative to it.
QStringList Tree(const QString& aDir)
{
    QStringList r;
    // Hidden and system entries are listed too; otherwise a stray dot file would not show up when
    // two snapshots are compared.
    QDirIterator it(aDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        r << QDir(aDir).relativeFilePath(it.next());
    // The iterator promises no order, so the list is sorted to let two snapshots of the same tree
    // compare equal.
    r.sort();
    return r;
}

// Moves the file's modification time aSeconds into the future.
void Touch(const QString& aPath, int aSeconds)
{
    // Read-write mode keeps the content, where write-only would empty the file. The file must be
    // open for setFileTime to work.
    QFile f(aPath);
    // QVERIFY returns from this helper only. The failure is recorded, but the calling test carries
    // on with its next line.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(aSeconds), QFileDevice::FileModificationTime));
}

// Builds an attachment in memory, with no source file on disk. The tests hand the result straight
// to AddAttachment and never delete it themselves.
TmmAttachment* NewAttachment(const QString& aName, const QByteArray& aBytes)
{
    auto* a = new TmmAttachment;
    a->SetFileName(aName);
    a->LoadFromBytes(aBytes);
    return a;
}
} // namespace

// The test functions share one temporary folder and the TMPDIR setting, while each builds its own
// map and topics. Files written by one test stay in FBase for the next, so the tests that check
// for stray files compare snapshots taken before and after instead of expecting an empty folder.
class TestTopicContents : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FBase;
    // Path of the folder that TMPDIR points to. Temporary attachment copies are expected directly
    // below it, each in a folder of its own.
    QString FTmp;

private Q_SLOTS:
    // Qt Test runs this once before the other slots. If a check fails here, the remaining tests
    // are not run, so they can rely on both folders.
    void initTestCase()
    {
        QVERIFY(FBase.isValid());
        // A temporary folder of our own, so the test sees every file written.
        FTmp = FBase.path() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(FTmp));
        // Qt reads TMPDIR when asked for the temporary path on Unix, so this has to come before
        // the first attachment copy is made. It holds for the whole process.
        qputenv("TMPDIR", QFile::encodeName(FTmp));
    }

    // Either plain text or an RTF stream is enough for a topic to have notes. Each is tried alone.
    void notesPresence()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        QVERIFY(!t->HasExtraNotes());
        t->SetExtraNotesText(QStringLiteral("text only"));
        QVERIFY(t->HasExtraNotes());
        // Removes the plain text, so that the next positive check rests on the RTF stream alone.
        t->SetExtraNotesText(QString());
        QVERIFY(t->AddExtraNotes(QByteArray("{\\rtf1 x}"), QString()));
        QVERIFY(t->HasExtraNotes());
        QCOMPARE(t->GetIndicatorIcons()->Count(), 1);
        t->ClearExtraNotes();
        QVERIFY(!t->HasExtraNotes());
        // After clearing, the stream is gone altogether rather than left empty, so callers of
        // GetExtraNotes have to expect null.
        QCOMPARE(t->GetExtraNotes(), nullptr);
        QCOMPARE(t->GetIndicatorIcons()->Count(), 0);
    }

    void addingTheOwnNotesAgainChangesNothing()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        QVERIFY(t->AddExtraNotes(QByteArray("{\\rtf1 a}"), QStringLiteral("a")));
        // An edit date of 1 serves as a marker. If it is still 1.0 after the next call, that call
        // did not stamp the notes; a value above 1.0 later shows that the accepted change did.
        t->SetExtraNotesEditedDateUtc(1);
        QVERIFY(!t->AddExtraNotes(*t->GetExtraNotes(), QStringLiteral("a")));
        QCOMPARE(t->GetExtraNotesEditedDateUtc(), 1.0);
        // Same RTF but different text counts as a change. The argument is the topic's own stream,
        // the very data being replaced, so the next line checks that the bytes survive the
        // replacement.
        QVERIFY(t->AddExtraNotes(*t->GetExtraNotes(), QStringLiteral("b")));
        QCOMPARE(*t->GetExtraNotes(), QByteArray("{\\rtf1 a}"));
        QVERIFY(t->GetExtraNotesEditedDateUtc() > 1.0);
    }

    // Expected texts use CR LF between lines, whether the source has an RTF paragraph mark or a
    // bare LF.
    void notesFromFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("rtf") << QByteArray("{\\rtf1\\ansi Hello\\par World}")
                             << QStringLiteral("Hello\r\nWorld");
        QTest::newRow("plain text") << QByteArray("line 1\nline 2") << QStringLiteral("line 1\r\nline 2");
    }
    void notesFromFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        // Both rows use the same .rtf name, so the extension can't tell them apart: the plain text
        // row passes only if the content decides how the file is read.
        const QString path = FBase.filePath(QStringLiteral("notes.rtf"));
        QVERIFY(WriteContentsFile(path, file));
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        // Gives the topic earlier notes, so that leftovers of the old stream would be noticed
        // after loading.
        t->AddExtraNotes(QByteArray("{\\rtf1 old}"), QStringLiteral("old"));
        QVERIFY(t->LoadExtraNotesFromRtf(path));
        // Only the start is compared, which leaves room for a trailing line break after the last
        // paragraph.
        QVERIFY(t->GetExtraNotesText().startsWith(text));
        // The stream is replaced by one RTF document, never appended to.
        QVERIFY(IsRtfText(QByteArrayView(*t->GetExtraNotes())));
        QVERIFY(!t->GetExtraNotes()->contains("old"));
        // RtfToPlainText separates lines with LF, while the topic's notes text uses CR LF, so the
        // expected text is converted first.
        QVERIFY(RtfToPlainText(*t->GetExtraNotes())
                    .startsWith(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
        QVERIFY(!t->LoadExtraNotesFromRtf(FBase.filePath(QStringLiteral("missing.rtf"))));
    }

    void hyperlinks()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        QVERIFY(t->AddHyperlink(QStringLiteral("https://example.org/"), QStringLiteral("web"), true));
        // The first link becomes the default without being asked to, and adding a second one below
        // leaves that choice alone.
        TmmHyperLink* first = t->FindDefaultLink(false);
        QVERIFY(first && first->IsDefault());
        QVERIFY(t->GetIndicatorIconHyperlink() != nullptr);
        QVERIFY(t->GetIndicatorIconHyperlink()->IsIndicatorIconLinks());
        QCOMPARE(t->GetIndicatorIcons()->Items(0)->IconName(), QStringLiteral("Hyperlinks"));
        QVERIFY(t->AddHyperlink(QStringLiteral("https://example.com/"), QStringLiteral("second"), true));
        QCOMPARE(t->FindDefaultLink(false), first);
        QVERIFY(!t->RemoveHyperlink(nullptr));
        // The second link goes first, so the pointer kept in first is still valid for the next
        // removal. Removing the last link drops the list itself and the indicator icon with it.
        QVERIFY(t->RemoveHyperlink(t->GetHyperlinkList()->Items(1)));
        QVERIFY(t->RemoveHyperlink(first));
        QVERIFY(!t->HasHyperlinkList());
        QCOMPARE(t->GetIndicatorIcons()->Count(), 0);
    }

    void relativeLinkToAFileBesideTheMap()
    {
        TTopicTestMap map;
        // The map's file name is the base for relative links. No such map file is written, so the
        // path alone is enough.
        map.SetFileName(FBase.filePath(QStringLiteral("maps/map.vbrk")));
        QVERIFY(QDir().mkpath(FBase.filePath(QStringLiteral("maps/docs"))));
        const QString file = FBase.filePath(QStringLiteral("maps/docs/a.txt"));
        QVERIFY(WriteContentsFile(file, "a"));
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        t->AddHyperlink(file, QStringLiteral("a"), true);
        QCOMPARE(t->FindDefaultLink(false)->Url(), QStringLiteral(".\\docs\\a.txt"));
        t->AddHyperlink(file, QStringLiteral("a"), false);
        QCOMPARE(t->GetHyperlinkList()->Items(1)->Url(), file);
    }

    void attachmentsAndTheirNames()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        // A missing file and a folder are both refused, and neither attempt leaves an empty list
        // behind.
        QVERIFY(!t->Attachments().AddAttachment(
            QStringLiteral("x"), FBase.filePath(QStringLiteral("missing.bin"))));
        QVERIFY(!t->Attachments().AddAttachment(QStringLiteral("x"), FBase.path()));
        QVERIFY(!t->Attachments().HasAttachList());
        const QString file = FBase.filePath(QStringLiteral("data.bin"));
        QVERIFY(WriteContentsFile(file, "bytes"));
        // An empty name falls back to the name of the source file, here data.bin.
        QVERIFY(t->Attachments().AddAttachment(QString(), file));
        QVERIFY(t->Attachments().AddAttachment(QStringLiteral("b.txt"), file));
        QVERIFY(t->Attachments().AddAttachment(NewAttachment(QStringLiteral("c.txt"), "c")));
        QCOMPARE(t->Attachments().GetAttachList()->Items(0)->FileName(), QStringLiteral("data.bin"));
        QCOMPARE(t->Attachments().GetAttachList()->Items(0)->DataStream(), QByteArray("bytes"));
        // The argument is the index of the last attachment to name, not a count: 0 gives one line
        // and 1 gives two. An index past the end, such as 9 with three attachments, gives all of
        // them.
        QCOMPARE(t->Attachments().GetAttachmentsNameLines(0), QStringLiteral("data.bin"));
        QCOMPARE(t->Attachments().GetAttachmentsNameLines(1), QStringLiteral("data.bin\r\nb.txt"));
        QCOMPARE(t->Attachments().GetAttachmentsNameLines(9), QStringLiteral("data.bin\r\nb.txt\r\nc.txt"));
        QCOMPARE(t->GetIndicatorIcons()->Items(0)->IconName(), QStringLiteral("Attachments"));
        // Removing the last attachment also drops the list, so the list is read only after
        // HasAttachments has said that there is something in it.
        while (t->Attachments().HasAttachments())
            QVERIFY(t->Attachments().RemoveAttachment(t->Attachments().GetAttachList()->Items(0)));
        QVERIFY(!t->Attachments().HasAttachList());
        QVERIFY(!t->Attachments().RemoveAttachment(nullptr));
    }

    // The base name is what follows the last separator, with control characters turned into
    // underscores. Where nothing usable remains, as for ".." or "dir/", the fixed name
    // "attachment" takes its place.
    void safeBaseNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << QStringLiteral("report.pdf") << QStringLiteral("report.pdf");
        QTest::newRow("parent folders") << QStringLiteral("../../x") << QStringLiteral("x");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QStringLiteral("passwd");
        // A backslash separates folders here on every platform, although Unix allows it inside a
        // file name.
        QTest::newRow("windows path") << QStringLiteral("C:\\docs\\a.doc") << QStringLiteral("a.doc");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("attachment");
        QTest::newRow("trailing slash") << QStringLiteral("dir/") << QStringLiteral("attachment");
        QTest::newRow("control characters") << QStringLiteral("a\nb") << QStringLiteral("a_b");
    }
    void safeBaseNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, base);
        QCOMPARE(TmmTopicAttachments::SafeAttachmentBaseName(name), base);
    }

    void hostileAttachmentNamesStayInThePrivateFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::newRow("../../x") << QStringLiteral("../../x") << QStringLiteral("x");
        QTest::newRow("/etc/passwd") << QStringLiteral("/etc/passwd") << QStringLiteral("passwd");
    }
    void hostileAttachmentNamesStayInThePrivateFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, base);
        // Covers the whole base folder, including FTmp, so a file written beside the private
        // folder would show up in the comparison at the end.
        const QStringList before = Tree(FBase.path());
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        t->Attachments().AddAttachment(NewAttachment(name, "original"));
        TKzRecordingShellLauncher launcher;
        // The recorder stands in for the real shell, so no program is started. The guard is
        // declared after the launcher and is therefore destroyed first, while the launcher still
        // exists.
        TKzShellLauncherGuard guard(&launcher);
        QVERIFY(t->Attachments().OpenAttachmentInShell(0));
        TmmAttachment* a = t->Attachments().GetAttachList()->Items(0);
        QVERIFY(a->IsOpened());
        const QFileInfo temp(a->TempFileName());
        QCOMPARE(temp.fileName(), base);
        const QFileInfo folder(temp.absolutePath());
        // The copy lies exactly two levels below FTmp: first the private folder, then the file.
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QFileInfo(folder.absolutePath()).canonicalFilePath(), QFileInfo(FTmp).canonicalFilePath());
        QVERIFY(folder.fileName().startsWith(QStringLiteral("brc-attach-")));
        // Masks out the three permission bits of interest and expects none of them: the group may
        // not read or write the folder, and others may not read it.
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup),
            QFile::Permissions());
        QCOMPARE(ReadFile(temp.filePath()), QByteArray("original"));
        QCOMPARE(launcher.OpenedUrls.size(), 1);
        QCOMPARE(launcher.OpenedUrls[0].toLocalFile(), temp.filePath());
        // Opened once at a time.
        QVERIFY(!t->Attachments().SaveAttachmentToTempFile(0));

        // The other program saves its changes: they come back, and the copy goes.
        QVERIFY(WriteContentsFile(temp.filePath(), "edited"));
        // The edit follows the copy within moments, so both could carry the same time. Ten seconds
        // ahead makes the file clearly newer.
        Touch(temp.filePath(), 10);
        // Loading a changed copy does three things: it takes over the bytes, ends the opened state
        // and removes the private folder with the file. The folder above it has to stay.
        QVERIFY(t->Attachments().LoadAttachmentFromTempFile(0));
        QCOMPARE(a->DataStream(), QByteArray("edited"));
        QVERIFY(!a->IsOpened());
        QVERIFY(!QFileInfo::exists(folder.filePath()));
        QVERIFY(QFileInfo::exists(FTmp));
        // Nothing else was written or deleted.
        QCOMPARE(Tree(FBase.path()), before);
    }

    void programsAndScriptsAskFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer");
        // The cast to int matters, because a row's value must have exactly the type its column was
        // declared with.
        QTest::newRow("script, no") << QStringLiteral("run.sh") << int(mrNo);
        QTest::newRow("desktop entry, no") << QStringLiteral("evil.desktop") << int(mrNo);
        QTest::newRow("script, yes") << QStringLiteral("run.sh") << int(mrYes);
    }
    void programsAndScriptsAskFirst()
    {
        QFETCH(QString, name);
        QFETCH(int, answer);
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        t->Attachments().AddAttachment(NewAttachment(name, "#!/bin/sh\ntouch /tmp/pwned\n"));
        TmtScriptedUiService ui;
        // The answer is queued before the attachment is opened, so the question is answered
        // without a dialog on screen.
        ui.MessageAnswers << answer;
        TmtUiServiceGuard uiGuard(&ui);
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        const QStringList before = Tree(FTmp);

        const bool opened = t->Attachments().OpenAttachmentInShell(0);

        // Exactly one question is asked, and it has to name the attachment so that the user knows
        // what is about to be opened.
        QCOMPARE(ui.Messages.size(), 1);
        QVERIFY(ui.Messages[0].Text.contains(name));
        QVERIFY(launcher.Started.isEmpty()); // never run as a program
        TmmAttachment* a = t->Attachments().GetAttachList()->Items(0);
        if (answer == mrNo) {
            QVERIFY(!opened);
            QVERIFY(launcher.OpenedUrls.isEmpty());
            QVERIFY(!a->IsOpened());
            QCOMPARE(Tree(FTmp), before); // the copy and its folder are gone
        } else {
            QVERIFY(opened);
            QCOMPARE(launcher.OpenedUrls.size(), 1);
            QCOMPARE(launcher.OpenedUrls[0].toLocalFile(), a->TempFileName());
            // Even after a yes, the copy is handed to the shell as a document and lacks the
            // permission to execute.
            QVERIFY(!QFileInfo(a->TempFileName()).isExecutable());
            // Nothing in this test reads the copy back, so its folder is deleted by hand and the
            // attachment's status reset.
            QDir(QFileInfo(a->TempFileName()).absolutePath()).removeRecursively();
            a->ResetStatusFields();
        }
    }

    void unchangedCopyIsLeftAsItWas()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        t->Attachments().AddAttachment(NewAttachment(QStringLiteral("a.txt"), "same"));
        QVERIFY(t->Attachments().SaveAttachmentToTempFile(0));
        TmmAttachment* a = t->Attachments().GetAttachList()->Items(0);
        // Kept in a local, since loading ends the opened state and the path is still needed for
        // the check and the cleanup.
        const QString temp = a->TempFileName();
        // Loading an unchanged copy also succeeds and ends the opened state, but unlike the
        // changed case it leaves the file on disk.
        QVERIFY(t->Attachments().LoadAttachmentFromTempFile(0));
        QVERIFY(!a->IsOpened());
        QVERIFY(QFileInfo::exists(temp));
        QCOMPARE(a->DataStream(), QByteArray("same"));
        // With a single attachment, index 1 is out of range and gives false.
        QVERIFY(!t->Attachments().LoadAttachmentFromTempFile(1));
        QDir(QFileInfo(temp).absolutePath()).removeRecursively();
    }

    void onlyPrivateFoldersAreRemoved()
    {
        // A temporary file name that is not in a private folder of ours: the
        // changes come back, but nothing is deleted.
        const QString outside = FBase.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        const QString file = outside + QStringLiteral("/doc.txt");
        QVERIFY(WriteContentsFile(file, "edited elsewhere"));
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        t->Attachments().AddAttachment(NewAttachment(QStringLiteral("doc.txt"), "old"));
        TmmAttachment* a = t->Attachments().GetAttachList()->Items(0);
        // Sets the path by hand, without SaveAttachmentToTempFile, so the file has no private
        // folder around it.
        a->SetTempFileName(file);
        // A recorded time of 1 is far older than the file just written, so the file counts as
        // changed and is loaded.
        a->SetTempFileDateTime(1);
        QVERIFY(t->Attachments().LoadAttachmentFromTempFile(0));
        QCOMPARE(a->DataStream(), QByteArray("edited elsewhere"));
        QVERIFY(QFileInfo::exists(file));
    }

    void pictureFromAFile()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        const QString bad = FBase.filePath(QStringLiteral("bad.png"));
        QVERIFY(WriteContentsFile(bad, "not a picture"));
        // A file that can't be read as a picture is refused and leaves the margin at 0.04; a real
        // picture further down raises it to 0.05.
        QVERIFY(!t->AddImage(bad));
        QVERIFY(!t->HasImage());
        QCOMPARE(t->GetMargin(), 0.04f);
        QImage img(40, 20, QImage::Format_ARGB32);
        img.fill(Qt::red);
        const QString good = FBase.filePath(QStringLiteral("good.png"));
        QVERIFY(img.save(good));
        QVERIFY(t->AddImage(good));
        QCOMPARE(t->GetImage()->Width(), 40);
        QCOMPARE(t->GetMargin(), 0.05f);
        t->SetImagePixelWidth(80);
        // Pixels are converted at 96 to the unit, so 80 pixels give about 0.833, although the
        // picture itself is 40 pixels wide.
        QCOMPARE(t->GetImageWidth(), 80.0f / 96.0f);
    }

    void tags()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        QVERIFY(t->AddTag(QStringLiteral("Urgent")));
        // Tags are compared without regard to case, so "urgent" is a duplicate of "Urgent" and is
        // refused.
        QVERIFY(!t->AddTag(QStringLiteral("urgent")));
        QVERIFY(t->HasAnyTextTags());
        // Replaces the earlier tags instead of adding to them. Order is kept and the first
        // spelling wins: "b" is dropped because "B" came before it.
        t->SetTags({ QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("b") });
        QCOMPARE(t->GetTags()->ToStringList(), QStringList({ QStringLiteral("a"), QStringLiteral("B") }));
        QVERIFY(t->RemoveTag(QStringLiteral("A")));
        QVERIFY(!t->RemoveTag(QStringLiteral("a")));
    }

    void backgroundFromFrame()
    {
        TTopicTestMap map;
        map.SetBgColor(0xFF102030);
        TmmTopic* root = map.AddRoot();
        TmmTopic* m = map.AddChild(root, QStringLiteral("m"));
        // The topic needs a fill to begin with, because the call leaves an unfilled one alone, as
        // checked further down.
        m->SetBgColor(0xFFEEEEEE);
        m->SetFrameColor(0xFF0000FF);
        // Out-of-range values are clamped. The frame's colour is kept and only the alpha byte
        // varies: 300 gives FF, fully opaque, and -5 gives 00, fully transparent.
        m->SetTransparentBgColorByFrameColor(300);
        QCOMPARE(m->GetBgColor(), TColor32(0xFF0000FF));
        m->SetTransparentBgColorByFrameColor(-5);
        QCOMPARE(m->GetBgColor(), TColor32(0x000000FF));
        // With an underline as its frame, the topic takes the map's background colour instead of
        // the frame's.
        m->SetFrameType(sftUnderLine);
        m->SetTransparentBgColorByFrameColor(100);
        QCOMPARE(m->GetBgColor(), TColor32(0xFF102030));
        // Unfilled topics and the root keep their background.
        m->SetBgColor(clNone32);
        m->SetTransparentBgColorByFrameColor(100);
        QCOMPARE(m->GetBgColor(), clNone32);
        root->SetBgColor(0xFFEEEEEE);
        root->SetTransparentBgColorByFrameColor(100);
        QCOMPARE(root->GetBgColor(), TColor32(0xFFEEEEEE));
    }

    void selectedIcon()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        QCOMPARE(t->GetSelectedIcon(), nullptr);
        // The icon list is created on demand, so it has to exist before an icon can be added
        // through GetIcons.
        t->EnsureIconListCreate();
        t->GetIcons()->Add(new TmmIcon(igtFlag));
        map.SelectedIconIdx = 0;
        QCOMPARE(t->GetSelectedIcon(), t->GetIcons()->Items(0));
        // The selected index is kept by the map, not the topic, and may point past the topic's
        // icons. With one icon, index 1 gives null.
        map.SelectedIconIdx = 1;
        QCOMPARE(t->GetSelectedIcon(), nullptr);
        // Extracting takes the icon out of the list without destroying it, so the test owns it
        // afterwards and has to delete it.
        TmmIcon* icon = t->ExtractIcon(t->GetIcons()->Items(0));
        QCOMPARE(t->GetIconCount(), 0);
        delete icon;
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it, as the next line does.
BRC_TEST_MAIN(TestTopicContents)
#include "tst_TmmTopicContents.moc"
