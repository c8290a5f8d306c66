/*
 * Checks the helpers of TmtHelperFiles that deal with the desktop: mail, file manager, running
 * programs, type associations, templates, icons, clipboard and Outlook queries. Tests that would
 * open something on the desktop first install a recording launcher, then call the helper and read
 * what was recorded; where a question or an error box may appear, a scripted UI service gives the
 * answers and collects the messages. The association and template tests work on real files in the
 * user's config and data folders instead, so those folders are state shared between the slots and
 * leftovers can affect a later lookup. Table-driven slots take their rows from the slot with the
 * same name plus _data.
 */
#include "BrcTest.h"
#include "common/MyUtilsFiles.h"
#include "kz/KzShellLauncherU.h"
#include "kz/mtUiServices.h"
#include "platform/mtExceptions.h"

#include <QAction>
#include <QClipboard>
#include <QDBusMessage>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <tuple>

namespace {

// Creates or replaces a file. WriteOnly truncates, so a second call on the same path leaves only
// the new text. The file is flushed and closed when f goes out of scope, which means a helper
// called next already reads the full content.
void WriteText(const QString& aPath, const QByteArray& aText)
{
    // QFile creates a missing file but not a missing folder, and the config and data folders may
    // not exist yet in a fresh home.
    QDir().mkpath(QFileInfo(aPath).absolutePath());
    QFile f(aPath);
    f.open(QIODevice::WriteOnly);
    f.write(aText);
}

// Counts the questions to the type database.
class TCountingFiles : public TmtHelperFiles {
public:
    // Mutable because the override that raises it is const.
    mutable int Queries = 0;

protected:
    // Counts first and then forwards to the base class, so the answers stay the real ones and only
    // the number of questions is observed.
    QString QuerySystemFileType(const QString& aFileExt) const override
    {
        ++Queries;
        return TmtHelperFiles::QuerySystemFileType(aFileExt);
    }
};

} // namespace

class TestMyUtilsFilesShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row holds the three inputs and the URL in fully encoded form. An empty subject or body
    // must leave out its field altogether, as the first row shows: no "subject=" appears before
    // the body.
    void mailtoUrl_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("url");
        QTest::newRow("body only") << ""
                                   << ""
                                   << "b c&d"
                                   << "mailto:?body=b%20c%26d";
        QTest::newRow("delimiters stay data")
            << "ann@example.com"
            << "Q&A #1"
            << "line1\r\nline2&cc=x@y.z"
            << "mailto:ann@example.com?subject=Q%26A%20%231&body=line1%0D%0Aline2%26cc%3Dx%40y.z";
        // The question mark in the address turns into %3F. Left as it is, it would start the query
        // and the rest would be read as a cc field.
        QTest::newRow("no field from the address") << "ann@example.com?cc=eve@example.com"
                                                   << ""
                                                   << ""
                                                   << "mailto:ann@example.com%3Fcc=eve@example.com";
        // A target that already has the scheme must not get it twice, and the empty body adds
        // nothing after the subject.
        QTest::newRow("mailto prefix") << "mailto:ann@example.com"
                                       << "Hi"
                                       << ""
                                       << "mailto:ann@example.com?subject=Hi";
    }
    // The comparison needs FullyEncoded, because the default string form of QUrl decodes some
    // escapes, such as %20, and would hide what is tested here.
    void mailtoUrl()
    {
        QFETCH(QString, target);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, url);
        QCOMPARE(TmtHelperFiles::BuildMailtoUrl(target, subject, body).toString(QUrl::FullyEncoded), url);
    }

    // Walks through the fallbacks with one launcher: xdg-email starts, then it does not and the
    // URL is opened, then both fail and the helper throws. The recorded lists keep growing through
    // the steps, so the later counts include the earlier calls.
    void defaultMailClientGetsTheEncodedUrl()
    {
        TKzRecordingShellLauncher launcher;
        // Declared after the launcher, so the guard is destroyed first, while the launcher it was
        // given still exists.
        TKzShellLauncherGuard guard(&launcher);
        TmtHelperFiles::EmailWithDefaultMailClient(QString(), QString(), QStringLiteral("b c&d"));
        // A failed QCOMPARE leaves the test, so the index access below is reached only when there
        // is an entry.
        QCOMPARE(launcher.Started.size(), 1);
        QCOMPARE(launcher.Started[0].Program, QStringLiteral("xdg-email"));
        QCOMPARE(launcher.Started[0].Arguments, QStringList { QStringLiteral("mailto:?body=b%20c%26d") });

        launcher.StartResult = false; // no xdg-email: the desktop opens the mailto URL
        TmtHelperFiles::EmailWithDefaultMailClient(
            QStringLiteral("ann@example.com"), QStringLiteral("Hi"), QString());
        // Exactly one URL also proves that the first call, whose program start succeeded, did not
        // open a URL as well.
        QCOMPARE(
            launcher.OpenedUrls, QList<QUrl> { QUrl(QStringLiteral("mailto:ann@example.com?subject=Hi")) });

        launcher.OpenUrlResult = false;
        QVERIFY_THROWS_EXCEPTION(
            Exception, TmtHelperFiles::EmailWithDefaultMailClient(QString(), QString(), QString()));
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed,
            TmtHelperFiles::EmailWithDefaultMailClient(
                QStringLiteral("not an address"), QString(), QString()));
        // The "Hi" mail is one entry. The two throwing calls add just one more between them, as
        // the bad address trips an assertion before a URL is opened.
        QCOMPARE(launcher.OpenedUrls.size(), 2);
    }

    // The attachment is never created on disk, so the helper is expected to hand the path on
    // without looking for the file.
    void mailWithAttachment()
    {
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        TmtScriptedUiService ui;
        TmtUiServiceGuard uiGuard(&ui);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Plan & notes.vbrk"));
        QVERIFY(TmtHelperFiles::EmailFileWithMAPI(file));
        // The attachment path is an argument of its own and stays raw, spaces and ampersand
        // included. The subject is the file name without its folder, and being part of a URL it is
        // encoded: "Plan & notes.vbrk" becomes "Plan%20%26%20notes.vbrk".
        QCOMPARE(launcher.Started[0].Arguments,
            (QStringList { QStringLiteral("--attach"), file,
                QStringLiteral("mailto:?subject=Plan%20%26%20notes.vbrk") }));
        QVERIFY(ui.Messages.isEmpty());

        launcher.StartResult = false;
        QVERIFY(!TmtHelperFiles::EmailFileWithMAPI(file));
        TmtHelperFiles::EmailWithMAPI(
            QStringLiteral("ann@example.com"), QStringLiteral("s"), QStringLiteral("b"));
        // One box for each of the two failed calls, with and without an attachment. Success above
        // showed none.
        QCOMPARE(ui.Messages.size(), 2);
        QCOMPARE(ui.Messages[0].Text, QStringLiteral("Your email client program did not setup properly."));
        QCOMPARE(ui.Messages[0].Flags, unsigned(MB_OK | MB_ICONERROR));
    }

    // The request goes out as a D-Bus message whose first argument is a list of file URLs, not
    // plain paths. Only the message is checked, so the file need not exist.
    void revealInFileManager()
    {
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        TmtHelperFiles::SelectFileInExplorer(QStringLiteral("/maps/plan.vbrk"));
        QCOMPARE(launcher.DBusCalls.size(), 1);
        QCOMPARE(launcher.DBusCalls[0].member(), QStringLiteral("ShowItems"));
        QCOMPARE(launcher.DBusCalls[0].arguments().value(0).toStringList(),
            QStringList { QStringLiteral("file:///maps/plan.vbrk") });
    }

    // Only an explicit Yes may start the program; closing the box counts as a refusal, just like
    // No. The values are cast to int so that plain int columns can hold them.
    void programsAskTheUser_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("yes") << int(mrYes) << int(seOk);
        QTest::newRow("no") << int(mrNo) << int(seAccessDenied);
        QTest::newRow("closed") << int(mrCancel) << int(seAccessDenied);
    }
    void programsAskTheUser()
    {
        QFETCH(int, answer);
        QFETCH(int, result);
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("setup.sh"));
        WriteText(script, "#!/bin/sh\n");
        // A file written through QFile has no execute permission, and without it the script could
        // not be run directly.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        TmtScriptedUiService ui;
        TmtUiServiceGuard uiGuard(&ui);
        // The answer has to be queued before the call, because the question is asked inside it.
        ui.MessageAnswers << answer;
        {
            // ShellOpenUrl is static, so what matters about this object is its lifetime: the block
            // ends it before the second call below, which has to find no object alive.
            TmtHelperFiles files;
            QCOMPARE(files.ShellOpenUrl(script, false, false), result);
        }
        QCOMPARE(ui.Messages.size(), 1);
        // The question opens with the full path in quotes, so the user can tell which program is
        // about to run.
        QVERIFY(ui.Messages[0].Text.startsWith(u'"' + script + u'"'));
        QCOMPARE(ui.Messages[0].Flags, unsigned(MB_YESNO | MB_ICONWARNING));
        // Checks the launcher too, so a refusal means that nothing was started and not merely that
        // an error code came back.
        QCOMPARE(launcher.Started.size(), result == seOk ? 1 : 0);
        // Once the utility object is gone nobody is asked and nothing runs.
        QCOMPARE(TmtHelperFiles::ShellOpenUrl(script, false, false), int(seAccessDenied));
        QCOMPARE(ui.Messages.size(), 1);
    }

    void runAndWait_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<quint32>("code");
        // Arguments separated by "|".
        const auto args
            = [](const char* a) { return QString::fromLatin1(a).split(u'|', Qt::SkipEmptyParts); };
        // Gives sh the two arguments "-c" and "exit 3", and the exit code comes back unchanged.
        QTest::newRow("exit code") << "sh" << args("-c|exit 3") << 3u;
        // After the script text, sh takes "x" as $0 and "a b;c" as $1, so $# is 1. If the
        // arguments were joined and split again at the space, the count would differ.
        QTest::newRow("arguments are not a command line") << "sh" << args("-c|exit $#|x|a b;c") << 1u;
        // The command exits with 0 only when the process runs in "/", the folder that runAndWait
        // passes.
        QTest::newRow("start folder") << "sh" << args("-c|test \"$(pwd)\" = /") << 0u;
        QTest::newRow("missing program") << "no-such-program-brc" << QStringList() << 0xFFFFFFFFu;
        // The shell kills itself and so has no exit code of its own. The result is the same as for
        // a program that could not be started, so a caller cannot tell the two apart.
        QTest::newRow("crash") << "sh" << args("-c|kill -9 $$") << 0xFFFFFFFFu;
    }
    // No recording launcher is installed here: the processes really run, and sh has to be found on
    // the system.
    void runAndWait()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(quint32, code);
        QCOMPARE(TmtHelperFiles::WinExec32AndWait(program, args, QStringLiteral("/")), code);
    }

    // Default applications are tried in their listed order. missing.desktop has no entry file, so
    // the lookup moves on to brc-editor.desktop, while other.desktop is listed only as an added
    // association and is not chosen.
    void associatedProgram()
    {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        WriteText(config + QStringLiteral("/mimeapps.list"),
            "[Added Associations]\ntext/plain=other.desktop;\n[Default Applications]\n"
            "text/plain=missing.desktop;brc-editor.desktop;\n");
        WriteText(apps + QStringLiteral("/brc-editor.desktop"), "[Desktop Entry]\nName=Editor\nExec=sh %f\n");
        // From "sh %f" only the program is kept, and it is resolved to its full path.
        QCOMPARE(TmtHelperFiles::GetAssociatedExeName(QStringLiteral("/maps/notes.txt")),
            QStandardPaths::findExecutable(QStringLiteral("sh")));
        // The list names no default for PNG images, and the answer is then an empty string.
        QCOMPARE(TmtHelperFiles::GetAssociatedExeName(QStringLiteral("/maps/picture.png")), QString());
        // Otherwise this list would go on deciding the lookups of later slots.
        QFile::remove(config + QStringLiteral("/mimeapps.list"));
    }

    // A file type registered for the user in the test's own data and config
    // folders (below the test's HOME): the desktop entry becomes the type's
    // default (other defaults stay), and the program's own lookup of the
    // associated program finds it.
    void fileExtAssociation()
    {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // The clean-up below deletes whole folders, so the test must stop here unless both paths
        // lie under the home folder.
        QVERIFY(data.startsWith(QDir::homePath()) && config.startsWith(QDir::homePath()));
        QTemporaryDir xdg;
        // A scope guard, because a failing check returns from the middle of the test and the
        // folders have to be cleared then as well.
        const auto cleanUp = qScopeGuard([&] {
            QFile::remove(config + QStringLiteral("/mimeapps.list"));
            QDir(data + QStringLiteral("/applications")).removeRecursively();
            QDir(data + QStringLiteral("/mime")).removeRecursively();
        });
        WriteText(config + QStringLiteral("/mimeapps.list"),
            "[Added Associations]\ntext/plain=other.desktop;\n[Default "
            "Applications]\nimage/png=viewer.desktop;\n");
        // The space in the folder name is deliberate: it forces the Exec line to quote the path.
        const QString program = xdg.filePath(QStringLiteral("My Editor/brc-open"));
        WriteText(program, "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

        QVERIFY(TmtHelperFiles::SetFileExtAssociation(QStringLiteral(".txt"), QStringLiteral("Brc.TextTest"),
            QStringLiteral("Notes"), QStringLiteral("text/plain"), program));
        QCOMPARE(TmtHelperFiles::GetAssociatedExeName(QStringLiteral("/maps/notes.txt")), program);
        QFile list(config + QStringLiteral("/mimeapps.list"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QByteArray lists = list.readAll();
        QVERIFY2(lists.contains("[Added Associations]\ntext/plain=other.desktop;\n"), lists.constData());
        // The new default joins the existing section after the PNG line, and the desktop entry is
        // named after the type: Brc.TextTest gives Brc.TextTest.desktop.
        QVERIFY2(lists.contains(
                     "[Default Applications]\nimage/png=viewer.desktop;\ntext/plain=Brc.TextTest.desktop;"),
            lists.constData());
        QFile entry(data + QStringLiteral("/applications/Brc.TextTest.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The quotes enclose the path alone. The field code %f has to stay outside them to be
        // replaced by the file name.
        QVERIFY(entry.readAll().contains(
            QByteArray("Exec=\"" + program.toUtf8() + "\" %f\nMimeType=text/plain;\n")));

        // A type of its own: its pattern goes into the user's MIME packages.
        QVERIFY(TmtHelperFiles::SetFileExtAssociation(QStringLiteral(".brcmap"), QStringLiteral("Brc.Map"),
            QStringLiteral("Brc <map>"), QString(), program));
        QFile package(data + QStringLiteral("/mime/packages/Brc.Map.xml"));
        QVERIFY(package.open(QIODevice::ReadOnly));
        const QByteArray xml = package.readAll();
        // No MIME type was passed, so one is derived from the type name in lower case: Brc.Map
        // gives application/x-brc.map. The description is escaped, as a raw "<map>" would break
        // the XML.
        QVERIFY(xml.contains("<mime-type type=\"application/x-brc.map\">"));
        QVERIFY(xml.contains("<comment>Brc &lt;map&gt;</comment>"));
        QVERIFY(xml.contains("<glob pattern=\"*.brcmap\"/>"));

        // Nothing is written for texts that cannot name a registration.
        for (const auto& [ext, type, exec] :
            { std::tuple { "", "Brc.A", "x" }, std::tuple { "brc", "Brc.A", "x" },
                std::tuple { ".brc", "../evil", "x" }, std::tuple { ".brc", "Brc.A", "" } })
            QVERIFY(!TmtHelperFiles::SetFileExtAssociation(QString::fromLatin1(ext),
                QString::fromLatin1(type), QString(), QString(), QString::fromLatin1(exec)));
        // The rows above are an empty extension, one without its dot, a type name with a path in
        // it and an empty program. Used as a file name, "../evil" would have climbed from the
        // applications folder to evil.desktop in the data folder, hence the second check.
        QVERIFY(!QFile::exists(data + QStringLiteral("/applications/Brc.A.desktop")));
        QVERIFY(!QFile::exists(data + QStringLiteral("/evil.desktop")));
    }

    // The template is copied under its own name into the folder that user-dirs.dirs names. The
    // test does not create that folder, so the helper has to, and it also has to expand $HOME and
    // cope with the space.
    void newFileTemplate()
    {
        QTemporaryDir xdg;
        const QString dirs = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/user-dirs.dirs");
        const auto cleanUp = qScopeGuard([&] { QFile::remove(dirs); });
        const QString templates = QDir::homePath() + QStringLiteral("/My Templates");
        WriteText(dirs, "XDG_TEMPLATES_DIR=\"$HOME/My Templates\"\n");
        const QString source = xdg.filePath(QStringLiteral("Empty map.vbrk"));
        WriteText(source, "template");
        QVERIFY(TmtHelperFiles::SetFileExtNewTemplate(QStringLiteral(".vbrk"), source));
        QFile copied(templates + QStringLiteral("/Empty map.vbrk"));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("template"));
        QVERIFY(!TmtHelperFiles::SetFileExtNewTemplate(QStringLiteral(".txt"), source)); // another type
        // A template with no source, or with one that does not exist, is refused.
        QVERIFY(!TmtHelperFiles::SetFileExtNewTemplate(QStringLiteral(".vbrk"), QString()));
        QVERIFY(!TmtHelperFiles::SetFileExtNewTemplate(
            QStringLiteral(".vbrk"), source + QStringLiteral(".gone")));
        // A link at the template's name is not written through: neither the
        // file it leads to nor the link changes.
        const QString victim = xdg.filePath(QStringLiteral("elsewhere.txt"));
        WriteText(victim, "keep me");
        // The earlier copy has to go first, because QFile::link does not replace an existing file.
        copied.close();
        QVERIFY(QFile::remove(copied.fileName()));
        QVERIFY(QFile::link(victim, copied.fileName()));
        QVERIFY(!TmtHelperFiles::SetFileExtNewTemplate(QStringLiteral(".vbrk"), source));
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
        QCOMPARE(QFileInfo(copied.fileName()).symLinkTarget(), victim);
        // The person switched the folder off.
        WriteText(dirs, "XDG_TEMPLATES_DIR=\"$HOME/\"\n");
        // A templates folder equal to the home folder means "none", so nothing may be copied into
        // the home folder itself.
        QVERIFY(!TmtHelperFiles::SetFileExtNewTemplate(QStringLiteral(".vbrk"), source));
        QDir(templates).removeRecursively();
    }

    // The cache key ignores case, and only hits are kept. Of the first four lookups, .TXT asks the
    // database once, .txt is answered from the cache, and the unknown extension asks twice, which
    // makes three queries.
    void systemImageIndexIsCachedByExtension()
    {
        TCountingFiles files;
        const int txt = files.GetSystemImageIdxByExt(QStringLiteral(".TXT"));
        QVERIFY(txt >= 0);
        QCOMPARE(files.GetSystemImageIdxByExt(QStringLiteral(".txt")), txt);
        QCOMPARE(files.Queries, 1);
        QCOMPARE(files.GetSystemImageIdxByExt(QStringLiteral(".brcnosuchext")), -1);
        QCOMPARE(files.GetSystemImageIdxByExt(QStringLiteral(".brcnosuchext")), -1);
        QCOMPARE(files.Queries, 3); // a miss is asked again
        QVERIFY(files.GetSystemImageIdxByExt(QStringLiteral(".png")) != txt);

        QTemporaryDir dir;
        // For full paths, an existing folder has an index and a missing path gives -1. That -1 may
        // be passed straight to GetSystemImage, which returns a null image for it.
        QVERIFY(files.GetSystemImageIdx(dir.path()) >= 0);
        QCOMPARE(files.GetSystemImageIdx(dir.filePath(QStringLiteral("missing"))), -1);
        QVERIFY(files.GetSystemImage(-1).isNull());

        QAction recent;
        // The menu item carries its path in the action's data. The list passed below also holds a
        // null pointer, which the call has to tolerate.
        recent.setData(dir.path());
        files.SetShellIconsForMruMenuItems({ &recent, nullptr }); // no theme in tests: only must not fail
    }

    // A null list and an empty one both return false.
    void fileListsOnTheClipboard()
    {
        QVERIFY(!TmtHelperFiles::CopyFilenamesToClipboard(nullptr));
        const QStringList empty;
        QVERIFY(!TmtHelperFiles::CopyFilenamesToClipboard(&empty));
        const QStringList names { QStringLiteral("/maps/folder/"), QStringLiteral("/maps/a b#1.vbrk") };
        QVERIFY(TmtHelperFiles::CopyFilenamesToClipboard(&names));
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/uri-list")));
        // The folder loses its trailing slash. Comparing with fromLocalFile makes sure that "#"
        // stays part of the file name and does not start a URL fragment.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->urls(),
            (QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/maps/folder")),
                QUrl::fromLocalFile(QStringLiteral("/maps/a b#1.vbrk")) }));
    }

    // The Outlook queries answer false even for a drop that carries the format name, and they
    // leave the output lists empty. The format check itself is case-sensitive and accepts a null
    // data object, for which it returns false.
    void outlookAnswersFalse()
    {
        QMimeData drop;
        drop.setData(QStringLiteral("RenPrivateSourceFolder"), "x");
        QVERIFY(TmtHelperFiles::DataObjHasFormat(&drop, QStringLiteral("RenPrivateSourceFolder")));
        QVERIFY(!TmtHelperFiles::DataObjHasFormat(&drop, QStringLiteral("renprivatesourcefolder")));
        QVERIFY(!TmtHelperFiles::DataObjHasFormat(nullptr, QStringLiteral("RenPrivateSourceFolder")));
        QStringList ids, captions;
        QVERIFY(!TmtHelperFiles::GetDroppedOutlookItemsEntryIdAndCaption(&drop, ids));
        QVERIFY(!TmtHelperFiles::GetDroppedOutlookItemsEntryIdAndCaption(&drop, ids, captions));
        QVERIFY(ids.isEmpty() && captions.isEmpty());
        QString a, b;
        QVERIFY(!TmtHelperFiles::GetOutlookSelectedItemProp(a, b));
        QVERIFY(!TmtHelperFiles::GetOutlookCurrentFolderProp(a, b));
        QVERIFY(!TmtHelperFiles::GetOutlookSelectedContactProps(a, b));
        QVERIFY(!TmtHelperFiles::GetOutlookSelectedItemsEntryIdAndCaption(ids));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated meta-object code has to be
// included after it.
BRC_TEST_MAIN(TestMyUtilsFilesShell)
#include "tst_MyUtilsFilesShell.moc"
