// The controller's hyperlinks, attachments, notes and inbox drops: which
// links open at once, which ask and which never open; attachments opened in
// another program (a small script stands in for the editor) or as another
// map, and taken back into the map.

#include "BrcTest.h"
#include "common/MyUtils.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppLinksU.h"
#include "controller/mtControllerU.h"
#include "kz/KzShellLauncherU.h"
#include "kz/mtUiServices.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "mtControllerOpsFakes.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The controller is a single shared instance, so tests reach the same object and set up its
// surroundings anew through their own shell.
TmtApp& Ctl() { return TmtApp::Instance(); }

// The scope object lives until the function returns, so the selection is changed inside one update
// of the map.
void SelectOnlyTopic(TMindMap* aMap, TmmTopic* aTopic)
{
    TmtUpdateScope scope(aMap);
    aMap->SelectSingleGlyph(aTopic);
}

// Replaces an existing file. A failed open and a short write both return false, so callers can
// wrap the call in QVERIFY.
bool WriteFile(const QString& aPath, const QByteArray& aBytes, bool aExecutable = false)
{
    QFile f(aPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(aBytes) != aBytes.size())
        return false;
    // Closing first writes out the buffered bytes before the permissions are changed.
    f.close();
    if (aExecutable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    return true;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so tests that must
// tell the two apart check for the file itself.
QByteArray ReadFile(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Puts the attachment straight on the topic, without the controller and its dialogs. The returned
// pointer is for watching its state; the tests do not delete it.
TmmAttachment* Attach(TmmTopic* aTopic, const QString& aName, const QByteArray& aBytes)
{
    auto* a = new TmmAttachment;
    a->SetFileName(aName);
    a->LoadFromBytes(aBytes);
    aTopic->Attachments().AddAttachment(a);
    return a;
}

// Makes aProgram the user's program for plain text and shell scripts (the
// desktop's default-application list and a desktop entry in the test-mode
// folders), for the lifetime of the object.
class TAssociation {
public:
    // Writes the two files that desktop programs consult to find the default application. The
    // folders may not exist yet in test mode, so they are created first.
    explicit TAssociation(const QString& aProgram)
    {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        QDir().mkpath(config);
        QDir().mkpath(apps);
        // The order matters: index 0 is the default-application list and index 1 the desktop entry
        // that the list names.
        FFiles << config + QStringLiteral("/mimeapps.list")
               << apps + QStringLiteral("/brc-test-editor.desktop");
        WriteFile(FFiles[0],
            "[Default Applications]\ntext/plain=brc-test-editor.desktop\n"
            "application/x-shellscript=brc-test-editor.desktop\n");
        // The desktop puts the path of the opened file in place of %f, so an editor script
        // receives it as its first argument, $1.
        WriteFile(FFiles[1],
            "[Desktop Entry]\nType=Application\nName=Test editor\nExec=" + aProgram.toUtf8() + " %f\n");
    }
    // Removes both files, so a later test does not find this editor as the default. The folders
    // are left in place.
    ~TAssociation()
    {
        // as_const keeps the range loop from detaching the Qt list, which would copy it.
        for (const QString& f : std::as_const(FFiles))
            QFile::remove(f);
    }

private:
    QStringList FFiles;
};

} // namespace

class TestControllerLinks : public QObject {
    Q_OBJECT

private:
    // One folder serves all tests and is deleted with the test object. Files left by one test are
    // still there for the next, so a test that needs a file to be absent has to use a name of its
    // own.
    QTemporaryDir FDir;
    // Only builds the path; the file need not exist.
    QString Path(const char* aName) const { return FDir.filePath(QString::fromLatin1(aName)); }

private Q_SLOTS:
    // Runs before every test and every data row, so both the model hooks and the question are in
    // place each time.
    void init()
    {
        TmtApp::InstallModelHooks();
        MtHelperInstance(); // installs the question asked before a program runs
    }

    // ---- hyperlinks ----

    void linkToTheMapBeingViewed_data()
    {
        QTest::addColumn<QString>("link");
        // The full path depends on the temporary folder, so this row leaves the link empty and the
        // test body puts the path in.
        QTest::newRow("absolute") << QString();
        QTest::newRow("relative") << QStringLiteral("here.vbrk");
        QTest::newRow("relative, Windows form") << QStringLiteral(".\\here.vbrk");
    }
    void linkToTheMapBeingViewed()
    {
        QFETCH(QString, link);
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        // Saving gives the map a file name; without one a relative link has no folder to start
        // from and the map cannot be recognised as the target.
        QVERIFY(Ctl().Docs().SaveToFile(map, Path("here.vbrk"), false));
        TKzRecordingShellLauncher launcher;
        // The guard puts the recording launcher in place for the rest of the test, so nothing is
        // really started. The launcher is declared first and therefore outlives the guard.
        TKzShellLauncherGuard guard(&launcher);
        const TmmHyperLink hyperlink(link.isEmpty() ? Path("here.vbrk") : link, QString(), false);
        // All three spellings must be recognised as the open file. The call returns false, tells
        // the user, and neither starts a program nor adds a tab.
        QVERIFY(!Ctl().Links().OpenHyperlink(&hyperlink));
        QCOMPARE(shell.Global.Infos,
            QStringList { QStringLiteral("The hyperlink is pointing to the current map you are viewing!") });
        QVERIFY(launcher.OpenedUrls.isEmpty());
        QCOMPARE(shell.Main.GetTabCount(), 1);
    }

    void linkToAnotherMapOpensItInATab()
    {
        TOpsShell shell;
        // With these arguments the call writes the new map file but returns nothing to work with,
        // hence the negation; the copy on the next line needs the file.
        QVERIFY(!Ctl().Docs().AddNewBlankDoc(true, Path("other.vbrk"), false));
        // QFile::copy does not overwrite, so this relies on the name not being used before in the
        // folder.
        QVERIFY(QFile::copy(Path("other.vbrk"), Path("CAPS.VBRK")));
        TMindMap* map = shell.NewMap();
        QVERIFY(Ctl().Docs().SaveToFile(map, Path("here.vbrk"), false));
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);

        const TmmHyperLink other(QStringLiteral("other.vbrk"), QString(), false);
        QVERIFY(Ctl().Links().OpenHyperlink(&other));
        // The map opens beside the first one, becomes the active map and goes to the front of the
        // recently used list.
        QCOMPARE(shell.Main.GetTabCount(), 2);
        QCOMPARE(Ctl().ActiveMindMap()->GetFileName(), Path("other.vbrk"));
        QCOMPARE(shell.Main.Mru.value(0), Path("other.vbrk"));
        // The extension in capitals is no map of ours: the desktop opens it.
        const TmmHyperLink caps(QStringLiteral("CAPS.VBRK"), QString(), false);
        // The active map is other.vbrk by now. It lies in the same folder, so the relative name
        // still leads to the right file.
        QVERIFY(Ctl().Links().OpenHyperlink(&caps));
        QCOMPARE(shell.Main.GetTabCount(), 2);
        QCOMPARE(launcher.OpenedUrls, QList<QUrl> { QUrl::fromLocalFile(Path("CAPS.VBRK")) });
    }

    void whatOpensAtOnceAndWhatAsks_data()
    {
        // The columns are the link, the answer given if a question comes, whether it comes, and
        // whether something is opened.
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opened");
        // Rows that expect no question carry the answer No on purpose: if the question did come,
        // the link would stay closed and the row would fail.
        QTest::newRow("https") << QStringLiteral("https://example.org/a?b=c") << int(mrNo) << false << true;
        QTest::newRow("http") << QStringLiteral("http://example.org") << int(mrNo) << false << true;
        QTest::newRow("mailto") << QStringLiteral("mailto:me@example.org") << int(mrNo) << false << true;
        QTest::newRow("other scheme, no") << QStringLiteral("steam://run/1") << int(mrNo) << true << false;
        // The schemes http, https and mailto open at once; another scheme depends on the answer,
        // which is Yes here.
        QTest::newRow("other scheme, yes")
            << QStringLiteral("ftp://example.org/f") << int(mrYes) << true << true;
        QTest::newRow("script, no") << QStringLiteral("run.sh") << int(mrNo) << true << false;
        QTest::newRow("script, yes") << QStringLiteral("run.sh") << int(mrYes) << true << true;
        // A desktop entry can start a program, so it is asked about like a script although the
        // file is not marked executable.
        QTest::newRow("desktop entry, no") << QStringLiteral("evil.desktop") << int(mrNo) << true << false;
        QTest::newRow("document") << QStringLiteral("my notes.txt") << int(mrNo) << false << true;
        // Quotes around the whole name are taken off before the file is looked up.
        QTest::newRow("quoted document") << QStringLiteral("\"my notes.txt\"") << int(mrNo) << false << true;
    }
    void whatOpensAtOnceAndWhatAsks()
    {
        QFETCH(QString, link);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, opened);
        // The files must exist before the link is opened; the script also needs its executable
        // bit.
        QVERIFY(WriteFile(Path("run.sh"), "#!/bin/sh\ntouch pwned\n", true));
        QVERIFY(WriteFile(Path("evil.desktop"), "[Desktop Entry]\nType=Application\nExec=touch pwned\n"));
        QVERIFY(WriteFile(Path("my notes.txt"), "text"));
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        // The map is saved beside the three files so that the relative links find them.
        QVERIFY(Ctl().Docs().SaveToFile(map, Path("here.vbrk"), false));
        TmtScriptedUiService ui;
        // The answer is queued before the guard installs the service, so it is ready when the
        // question comes.
        ui.MessageAnswers << answer;
        TmtUiServiceGuard uiGuard(&ui);
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);

        const TmmHyperLink hyperlink(link, QString(), false);
        QCOMPARE(Ctl().Links().OpenHyperlink(&hyperlink), opened);
        QCOMPARE(ui.Messages.size(), asked ? 1 : 0);
        // The two lists are added because the way of opening differs: addresses and documents are
        // recorded as URLs, while the script is recorded as a started program.
        QCOMPARE(launcher.OpenedUrls.size() + launcher.Started.size(), opened ? 1 : 0);
        // A relative file is the one beside the map, never one in the working folder.
        if (opened && link == QStringLiteral("\"my notes.txt\""))
            QCOMPARE(launcher.OpenedUrls.value(0), QUrl::fromLocalFile(Path("my notes.txt")));
        // The script is started by its full path beside the map, not by the bare name in the link.
        if (opened && link == QStringLiteral("run.sh"))
            QCOMPARE(launcher.Started.value(0).Program, Path("run.sh"));
    }

    // Addresses typed with blanks or quotes open as typed, percent-encoded
    // where a URL needs it; what cannot open says why.
    void linksWithBlanksAndQuotes_data()
    {
        // An empty opened column means the launcher is never reached; an empty error column means
        // the link opens.
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("programFound");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank in a web address")
            << QStringLiteral("https://example.org/my page.html") << true
            << QStringLiteral("https://example.org/my%20page.html") << QString();
        // Inside a query the quotes become %22 and the blank %20; they are part of the address
        // here and are not stripped.
        QTest::newRow("quotes in a query")
            << QStringLiteral("https://example.org/find?q=\"two words\"") << true
            << QStringLiteral("https://example.org/find?q=%22two%20words%22") << QString();
        // The blank is left raw in the link, as a user would type it, and the expected value is
        // the encoded form that Qt makes of the same path.
        QTest::newRow("file URL with a blank")
            << QStringLiteral("file://%1").arg(Path("my notes.txt")) << true
            << QUrl::fromLocalFile(Path("my notes.txt")).toString(QUrl::FullyEncoded) << QString();
        // The only row with both a URL and an error: the launcher is asked, reports failure, and
        // the message then shows the link as typed and not in its encoded form.
        QTest::newRow("no program for it")
            << QStringLiteral("https://example.org/a b") << false
            << QStringLiteral("https://example.org/a%20b")
            << QStringLiteral("The hyperlink \"https://example.org/a b\" was "
                              "not opened: no program on this computer opens it.");
        // A missing file is noticed before the launcher is called, so no URL is recorded. The
        // inner quotes stay in the message.
        QTest::newRow("missing file")
            << QStringLiteral("gone \"old\".txt") << true << QString()
            << QStringLiteral("The hyperlink \"gone \"old\".txt\" was not opened: the "
                              "file or folder it names does not exist.");
    }
    void linksWithBlanksAndQuotes()
    {
        QFETCH(QString, link);
        QFETCH(bool, programFound);
        QFETCH(QString, opened);
        QFETCH(QString, error);
        QVERIFY(WriteFile(Path("my notes.txt"), "text"));
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        QVERIFY(Ctl().Docs().SaveToFile(map, Path("here.vbrk"), false));
        TKzRecordingShellLauncher launcher;
        // The recording launcher returns this value, which lets a row play a computer without a
        // fitting program.
        launcher.OpenUrlResult = programFound;
        TKzShellLauncherGuard guard(&launcher);
        const TmmHyperLink hyperlink(link, QString(), false);
        QCOMPARE(Ctl().Links().OpenHyperlink(&hyperlink), error.isEmpty());
        QCOMPARE(launcher.OpenedUrls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(launcher.OpenedUrls.value(0).toString(QUrl::FullyEncoded), opened);
        QCOMPARE(shell.Global.Errors, error.isEmpty() ? QStringList() : QStringList { error });
    }

    // The map has never been saved, so there is no folder from which docs/plan.txt could be found.
    // The link is refused with one error, before any launcher call.
    void relativeLinkOfAnUnsavedMapOpensNothing()
    {
        TOpsShell shell;
        shell.NewMap();
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        const TmmHyperLink hyperlink(QStringLiteral("docs/plan.txt"), QString(), false);
        QVERIFY(!Ctl().Links().OpenHyperlink(&hyperlink));
        QVERIFY(launcher.OpenedUrls.isEmpty() && launcher.Started.isEmpty());
        QCOMPARE(shell.Global.Errors.size(), 1);
    }

    void addingHyperlinks()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        TmmTopic* b = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("b"));
        {
            // The block ends the update before the controller is called, so the controller sees
            // the finished selection of a and b.
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(a);
            map->SelectOneMoreGlyph(b);
        }
        // Captions are matched to addresses by position. There are two addresses and one caption,
        // so the first link is called "site" and the second has an empty caption.
        QVERIFY(Ctl().Links().AddHyperlinkList({ QStringLiteral("site") },
            { QStringLiteral("https://example.org"), QStringLiteral("https://example.com") }, true, true,
            false));
        QCOMPARE(b->GetHyperlinkList()->Count(), 2);
        QCOMPARE(b->GetHyperlinkList()->Items(0)->Caption(), QStringLiteral("site"));
        QVERIFY(b->GetHyperlinkList()->Items(1)->Caption().isEmpty());
        // Two topics were selected, but the links go to b, the last one added to the selection,
        // and b alone stays selected.
        QCOMPARE(map->GetSelectedTopicCount(), 1);
        QCOMPARE(shell.Main.HyperlinksPanel, 1);

        // The dialog: the clipboard's address offered, the first link the default.
        QGuiApplication::clipboard()->setText(QStringLiteral("https://clip.example.org"));
        shell.Dialogs.HyperlinkOk = true;
        // The address ends in a line break, as pasted text often does; the stored link must come
        // without it.
        shell.Dialogs.HyperlinkUrl = QStringLiteral("https://x.example.org/\r\n");
        QVERIFY(Ctl().Links().ShowAddHyperlinkDlg(a));
        // a has no link yet, so the dialog is offered the default setting, and the new link is
        // then found as the default one.
        QVERIFY(shell.Dialogs.SeenDefault);
        QCOMPARE(a->FindDefaultLink(false)->Url(), QStringLiteral("https://x.example.org/"));
        shell.Dialogs.HyperlinkOk = false;
        QVERIFY(!Ctl().Links().ShowAddHyperlinkDlg(a));
        // The cancelled dialog adds nothing. The count of 1 also shows that the earlier list went
        // to b and not to a.
        QCOMPARE(a->GetHyperlinkList()->Count(), 1);
    }

    // ---- attachments ----

    void droppingFilesAndAPicture()
    {
        QVERIFY(WriteFile(Path("one.txt"), "1"));
        QVERIFY(WriteFile(Path("two.txt"), "2"));
        // A real picture file is needed, since the picture is to end up as the topic's image.
        QImage pixels(4, 4, QImage::Format_ARGB32);
        pixels.fill(Qt::blue);
        QVERIFY(pixels.save(Path("pic.png")));
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        TmmTopic* b = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("b"));
        SelectOnlyTopic(map, a);
        // a is selected but the drag is over b; the topic under the drag must win.
        map->SetExternalDragOverTopic(b);
        // Two names for three files: one.txt is called "first", pic.png becomes the image of b,
        // and two.txt has no name in the list and keeps its file name. That leaves two
        // attachments.
        QVERIFY(Ctl().Links().AddAttachmentList({ QStringLiteral("first"), QStringLiteral("picture") },
            { Path("one.txt"), Path("pic.png"), Path("two.txt") }, false, true, true));
        QVERIFY(b->HasImage());
        QCOMPARE(b->Attachments().GetAttachList()->Count(), 2);
        QCOMPARE(b->Attachments().GetAttachList()->Items(0)->FileName(), QStringLiteral("first"));
        QCOMPARE(b->Attachments().GetAttachList()->Items(1)->FileName(), QStringLiteral("two.txt"));
        // The selection moves from a to b, so the attachment panel shows the topic that received
        // the files.
        QCOMPARE(map->GetSelectedTopicCount(), 1);
        QCOMPARE(map->LastSelectedTopic(), b);
        QCOMPARE(shell.Main.AttachPanel, 1);
        QVERIFY(!a->Attachments().HasAttachments());
    }

    void attachingThroughTheDialog()
    {
        QVERIFY(WriteFile(Path("new.txt"), "fresh"));
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        shell.Dialogs.AttachOk = true;
        // The fake dialog returns a path and a different display name; the content is read from
        // the path and the attachment takes the name.
        shell.Dialogs.Attach.FullPath = Path("new.txt");
        shell.Dialogs.Attach.FileName = QStringLiteral("renamed.txt");
        // The new-file mark is what makes the controller delete the file on disk once its bytes
        // are in the attachment.
        shell.Dialogs.Attach.IsNewFile = true;
        QVERIFY(Ctl().Links().ShowAddAttachDlg(a));
        QCOMPARE(a->Attachments().GetAttachList()->Items(0)->FileName(), QStringLiteral("renamed.txt"));
        QCOMPARE(a->Attachments().GetAttachList()->Items(0)->DataStream(), QByteArray("fresh"));
        QVERIFY(!QFileInfo::exists(Path("new.txt"))); // its content lives in the map now
    }

    void attachmentEditedInAnotherProgramComesBack()
    {
        // The "editor" saves once, waits until the test has seen that save
        // come back (30 s at most, so a failed test leaves no process behind),
        // saves again and ends.
        const QByteArray script = "#!/bin/sh\nprintf first > \"$1\"\ni=0\nwhile [ ! -f '"
            + Path("go").toUtf8()
            + "' ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\nprintf second > \"$1\"\n";
        QVERIFY(WriteFile(Path("editor.sh"), script, true));
        // Must exist before the attachment is opened and stay until the editor has been started,
        // since the desktop looks the program up through these files.
        TAssociation association(Path("editor.sh"));
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        // The stored name contains a folder part on purpose. Only notes.txt may be used for the
        // copy, which keeps it inside its own temporary folder.
        TmmAttachment* attachment = Attach(a, QStringLiteral("../notes.txt"), "original");
        SelectOnlyTopic(map, a);

        Ctl().Links().OpenAttachment(0);
        QVERIFY(attachment->IsOpened());
        QVERIFY(map->IsAnyAttachmentOpened());
        // The path is kept now because it is needed after the attachment has closed and its copy
        // is gone.
        const QString copy = attachment->TempFileName();
        const QFileInfo info(copy);
        QCOMPARE(info.fileName(), QStringLiteral("notes.txt"));
        QVERIFY(info.absolutePath().startsWith(QDir::tempPath()));
        // The copy must not be executable by anyone and not readable by group or others.
        QVERIFY(!(info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)));
        QVERIFY(!(info.permissions() & (QFile::ReadOther | QFile::ReadGroup)));
        // Opening it again while it is open does nothing.
        QVERIFY(!map->OpenAttachment(attachment, false));

        // QTRY_COMPARE keeps the event loop running while it waits, so a save by the other process
        // can be noticed. A plain QCOMPARE would look once, too early.
        QTRY_COMPARE(attachment->DataStream(), QByteArray("first"));
        // The first save is taken over while the editor is still running, so the attachment must
        // remain open for later saves.
        QVERIFY(attachment->IsOpened());
        // Closing the map now would lose later saves: the user is asked (and cancels).
        TmtScriptedUiService ui;
        ui.MessageAnswers << mrCancel;
        {
            // The scripted answers are in place only while the map is being closed. The Cancel
            // makes the close return false and the tab stays.
            TmtUiServiceGuard uiGuard(&ui);
            QVERIFY(!Ctl().Docs().CloseMapByViewCntr(Ctl().ActiveViewCntr()));
        }
        QCOMPARE(ui.Messages.size(), 1);
        QCOMPARE(shell.Main.GetTabCount(), 1);
        // Creating this file releases the waiting script, which then saves "second" and ends.
        QVERIFY(WriteFile(Path("go"), ""));
        // The attachment closes when the editor has ended, so the content is compared after this
        // wait and not before.
        QTRY_VERIFY(!attachment->IsOpened());
        QCOMPARE(attachment->DataStream(), QByteArray("second"));
        QVERIFY(map->GetIsDirty());
        QVERIFY(!QFileInfo::exists(copy));
        // The folder made for the copy is removed together with the file.
        QVERIFY(!QFileInfo::exists(info.absolutePath()));
        // With this file left in the folder, an editor started later would not wait and its first
        // save could be missed.
        QFile::remove(Path("go"));
    }

    void scriptAttachmentAsksBeforeItOpens()
    {
        // This editor would overwrite the attachment with "changed", so unchanged bytes at the end
        // show that it never ran on it.
        QVERIFY(WriteFile(Path("editor2.sh"), "#!/bin/sh\nprintf changed > \"$1\"\n", true));
        TAssociation association(Path("editor2.sh"));
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        TmmAttachment* attachment = Attach(a, QStringLiteral("setup.sh"), "#!/bin/sh\necho hi\n");
        SelectOnlyTopic(map, a);
        TmtScriptedUiService ui;
        ui.MessageAnswers << mrNo;
        TmtUiServiceGuard uiGuard(&ui);
        Ctl().Links().OpenAttachment(0);
        // The answer is No: one question, no opened state and the same bytes as before.
        QCOMPARE(ui.Messages.size(), 1);
        QVERIFY(!attachment->IsOpened());
        QCOMPARE(attachment->DataStream(), QByteArray("#!/bin/sh\necho hi\n"));
    }

    void mapAttachmentOpensAsAMapAndComesBack()
    {
        TOpsShell shell;
        QVERIFY(!Ctl().Docs().AddNewBlankDoc(true, Path("inner.vbrk"), false));
        // The bytes of a real map file, because the attachment has to load as a map.
        const QByteArray original = ReadFile(Path("inner.vbrk"));
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        TmmAttachment* attachment = Attach(a, QStringLiteral("inner.vbrk"), original);
        SelectOnlyTopic(map, a);

        Ctl().Links().OpenAttachment(0);
        QCOMPARE(shell.Main.GetTabCount(), 2);
        TMindMap* inner = Ctl().ActiveMindMap();
        // The second tab shows the temporary copy, not the file inner.vbrk the bytes were taken
        // from.
        QCOMPARE(inner->GetFileName(), attachment->TempFileName());
        QVERIFY(attachment->IsOpened());
        AddSubTopic(inner, inner->GetRootTopic(), QStringLiteral("added inside"));
        // The inner map is saved to its temporary copy, the file from which the attachment gets
        // its new content.
        QVERIFY(Ctl().Docs().SaveToFile(inner, QString(), false));
        // Taken before the close, since the copy is deleted then and only its path can be checked.
        const QString copy = attachment->TempFileName();
        // The active view is the inner map. Closing it takes the saved content into the attachment
        // and ends its opened state; no other program has to finish first.
        QVERIFY(Ctl().Docs().CloseMapByViewCntr(Ctl().ActiveViewCntr()));
        QCOMPARE(shell.Main.GetTabCount(), 1);
        QVERIFY(!attachment->IsOpened());
        QVERIFY(attachment->DataStream() != original);
        QVERIFY(!QFileInfo::exists(copy));
    }

    // A map attachment changed and saved within the second it was opened
    // (its file then carries the same time stamp) still comes back.
    void mapAttachmentSavedWithinTheSecondComesBack()
    {
        TOpsShell shell;
        QVERIFY(!Ctl().Docs().AddNewBlankDoc(true, Path("quick.vbrk"), false));
        const QByteArray original = ReadFile(Path("quick.vbrk"));
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        TmmAttachment* attachment = Attach(a, QStringLiteral("quick.vbrk"), original);
        SelectOnlyTopic(map, a);

        Ctl().Links().OpenAttachment(0);
        TMindMap* inner = Ctl().ActiveMindMap();
        const QString copy = attachment->TempFileName();
        QCOMPARE(inner->GetFileName(), copy);
        // The time stamp is read before the edit, so that it can be put back after the save.
        const QDateTime opened = QFileInfo(copy).lastModified();
        AddSubTopic(inner, inner->GetRootTopic(), QStringLiteral("quick edit"));
        QVERIFY(Ctl().Docs().SaveToFile(inner, QString(), false));
        // The save happened within the same second: the stamp is as it was.
        QFile stamped(copy);
        // Qt sets a file time only on an open file. Opening it for reading and writing leaves the
        // saved content as it is.
        QVERIFY(stamped.open(QIODevice::ReadWrite));
        QVERIFY(stamped.setFileTime(opened, QFileDevice::FileModificationTime));
        stamped.close();
        // Read before the close, because the copy no longer exists afterwards.
        const QByteArray saved = ReadFile(copy);
        // Makes sure the edit really changed the file; otherwise the comparison after the close
        // would prove nothing.
        QVERIFY(saved != original);
        QVERIFY(Ctl().Docs().CloseMapByViewCntr(Ctl().ActiveViewCntr()));
        // The stamp equals the one at opening, so the change has to be found by something other
        // than the modification time.
        QCOMPARE(attachment->DataStream(), saved);
        QVERIFY(map->GetIsDirty());
        QVERIFY(!QFileInfo::exists(copy));
    }

    // ---- notes and inbox drops ----

    void clearingNotes()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        TmmTopic* b = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("b"));
        TmtScriptedUiService ui;
        TmtUiServiceGuard uiGuard(&ui);
        SelectOnlyTopic(map, a);
        // a has no notes, so the call returns false before any question is put to the user.
        QVERIFY(!Ctl().Links().ClearTopicNotes());
        QVERIFY(ui.Messages.isEmpty()); // nothing to clear, nothing asked

        b->AddExtraNotes(QByteArray("{\\rtf1 note}"), QStringLiteral("note"));
        SelectOnlyTopic(map, b);
        // Two answers for two calls: the first is cancelled and keeps the notes, the second
        // confirms and removes them.
        ui.MessageAnswers << mrCancel << mrOk;
        QVERIFY(!Ctl().Links().ClearTopicNotes());
        QVERIFY(b->HasExtraNotes());
        QVERIFY(Ctl().Links().ClearTopicNotes());
        QVERIFY(!b->HasExtraNotes());
        // The notes panel is read again once, for the clearing that took place, and not for the
        // cancelled one.
        QCOMPARE(shell.Sidebars.Notes.Reads, 1);
        // Clearing is an undoable step, and undoing it brings the text of the notes back.
        QVERIFY(Ctl().Undo());
        QCOMPARE(b->GetExtraNotesText(), QStringLiteral("note"));
    }

    void inboxDrops()
    {
        TOpsShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddSubTopic(map, map->GetRootTopic(), QStringLiteral("a"));
        // An answer of -1 stands for no choice and gives tpNone.
        shell.Dialogs.CommandLinkAnswer = -1;
        QCOMPARE(Ctl().Links().AskUserInboxNoteDropAsPropType(nullptr), tpNone);
        // Without a topic under the drop the first choice is a floating topic; with a topic,
        // below, it becomes a subtopic.
        QCOMPARE(shell.Dialogs.CommandLinkChoices.value(0), QStringLiteral("Drop as floating topic"));
        // The answer is a position counted from 0, so 1 picks "Drop as notes" and gives tpNotes.
        // Reordering the choices would change what an answer means.
        shell.Dialogs.CommandLinkAnswer = 1;
        QCOMPARE(Ctl().Links().AskUserInboxNoteDropAsPropType(a), tpNotes);
        QCOMPARE(shell.Dialogs.CommandLinkChoices,
            (QStringList { QStringLiteral("Drop as subtopic"), QStringLiteral("Drop as notes"),
                QStringLiteral("Drop as document content") }));

        Ctl().Links().AppendInboxNotesToTopicNotes(a, { QStringLiteral("n1"), QStringLiteral("n2") });
        QCOMPARE(shell.Sidebars.Notes.Topic, a);
        QCOMPARE(shell.Sidebars.Notes.Appended, (QStringList { QStringLiteral("n1"), QStringLiteral("n2") }));
        // Appending notes also selects the topic, so the notes panel and the map show the same
        // one.
        QCOMPARE(map->LastSelectedTopic(), a);
        Ctl().Links().AppendInboxNotesToTopicDocument(a, { QStringLiteral("d1") });
        // Document content goes to the document editor of the view, while notes go to the panel in
        // the sidebar.
        QCOMPARE(shell.Cntr().DocEditor.Appended, QStringList { QStringLiteral("d1") });
    }
};

BRC_TEST_MAIN(TestControllerLinks)
#include "tst_mtControllerLinks.moc"
