// Attachments panel > Open in the running program: an attachment that no
// program opens says so (as a hyperlink does), and a program whose desktop
// entry asks for a terminal runs inside the system's terminal emulator (a
// stand-in put first on PATH), or is refused with a word when there is none.

#include "BrcFiles.h"
#include "BrcShellHost.h"

#include "kz/KzShellLauncherU.h"
#include "kz/widgets/KzNotificationWindow.h"
#include "model/topic/mmAttachmentU.h"
#include "panels/attachments/AttachSidebar.h"
#include "panels/links/mtLinkGridU.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace ShellTest;

namespace {

// The error notice the shell showed last as the person reads it (its header
// line, then the message), empty when none is shown.
QString AoLastAlert(const TShellHost& h)
{
    const TKzNotificationWindow* alert = h.Shell.GlobalData()->LastAlert();
    return alert ? alert->MsgLabel()->text() : QString();
}

// PATH holds only aFolder while it lives.
class TAoPath {
public:
    explicit TAoPath(const QString& aFolder)
        : FOld(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(aFolder));
    }
    ~TAoPath() { qputenv("PATH", FOld); }
    TAoPath(const TAoPath&) = delete;
    TAoPath& operator=(const TAoPath&) = delete;

private:
    QByteArray FOld;
};

} // namespace

class TestAttachOpenOnShell : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    QString Path(const char* aName) const { return FDir.filePath(QString::fromLatin1(aName)); }

    // A map whose one sub-topic "Attached" holds aFileName ("hello"), shown
    // in the attachments panel with that attachment chosen.
    TmmAttachment* ShowAttachment(TShellHost& h, const QString& aFileName)
    {
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Attached") });
        TmmTopic* topic = TopicNamed(map->GetRootTopic(), QStringLiteral("Attached"));
        auto* a = new TmmAttachment;
        a->SetFileName(aFileName);
        a->LoadFromBytes("hello");
        {
            TmtUpdateScope scope(map);
            topic->Attachments().AddAttachment(a);
            map->SelectSingleGlyph(topic);
        }
        h.Main->ShowAttachPanel();
        TShellHost::Idle();
        TfrmAttachSidebar* side = TfrmAttachSidebar::Instance();
        side->Grid()->setCurrentIndex(side->Model()->index(0, TmtAttachModel::colFileName));
        return a;
    }

private Q_SLOTS:
    void cleanup()
    {
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/mimeapps.list"));
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)
            + QStringLiteral("/brc-test-console-editor.desktop"));
    }

    // Handed to the desktop's opener: when it cannot start, or starts and
    // then finds no program, the person is told which attachment did not open.
    void noProgramSaysSo_data()
    {
        QTest::addColumn<bool>("openerStarts");
        QTest::addColumn<bool>("openerFindsProgram");
        QTest::addColumn<QString>("told");
        const QString notOpened = QStringLiteral(
            "Error\n"
            "The attachment \"figures.brcdata\" was not opened: no program on this computer opens it.");
        QTest::newRow("no opener") << false << false << notOpened;
        QTest::newRow("the opener finds no program") << true << false << notOpened;
        QTest::newRow("the opener opens it") << true << true << QString();
    }
    void noProgramSaysSo()
    {
        QFETCH(bool, openerStarts);
        QFETCH(bool, openerFindsProgram);
        QFETCH(QString, told);
        TKzRecordingShellLauncher launcher;
        launcher.OpenUrlResult = openerStarts;
        launcher.HelperFindsNoProgram = !openerFindsProgram;
        TKzShellLauncherGuard guard(&launcher);
        TShellHost h;
        ShowAttachment(h, QStringLiteral("figures.brcdata"));
        TfrmAttachSidebar::Instance()->actOpenSelected->trigger();
        TShellHost::Idle();
        QCOMPARE(launcher.OpenedUrls.size(), 1);
        QCOMPARE(
            QFileInfo(launcher.OpenedUrls[0].toLocalFile()).fileName(), QStringLiteral("figures.brcdata"));
        QCOMPARE(AoLastAlert(h), told);
    }

    // A text-mode editor (Terminal=true in its desktop entry) runs in the
    // terminal emulator with the copy; what it saves comes back into the map.
    // Without a terminal on the system nothing runs and the person is told.
    void terminalProgramRunsInATerminal_data()
    {
        QTest::addColumn<bool>("terminalThere");
        QTest::newRow("x-terminal-emulator") << true;
        QTest::newRow("no terminal") << false;
    }
    void terminalProgramRunsInATerminal()
    {
        QFETCH(bool, terminalThere);
        const QString bin = FDir.filePath(terminalThere ? QStringLiteral("bin1") : QStringLiteral("bin2"));
        QDir().mkpath(bin);
        const QString record = FDir.filePath(QStringLiteral("terminal-args.txt"));
        QFile::remove(record);
        if (terminalThere)
            QVERIFY(BrcTest::WriteTestFile(bin + QStringLiteral("/x-terminal-emulator"),
                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.toUtf8()
                    + "'\nshift\nexec \"$@\"\n",
                true));
        const QString editor = Path("console-editor.sh");
        QVERIFY(BrcTest::WriteTestFile(editor, "#!/bin/sh\nprintf changed > \"$1\"\n", true));
        QVERIFY(BrcTest::WriteTestFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                + QStringLiteral("/mimeapps.list"),
            "[Default Applications]\ntext/plain=brc-test-console-editor.desktop\n"));
        QVERIFY(BrcTest::WriteTestFile(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)
                + QStringLiteral("/brc-test-console-editor.desktop"),
            "[Desktop Entry]\nType=Application\nName=Console editor\nExec=" + editor.toUtf8()
                + " %f\nTerminal=true\n"));
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        TShellHost h;
        TmmAttachment* a = ShowAttachment(h, QStringLiteral("report.txt"));
        {
            TAoPath path(bin);
            TfrmAttachSidebar::Instance()->actOpenSelected->trigger();
        }
        QVERIFY(launcher.OpenedUrls.isEmpty() && launcher.Started.isEmpty());
        if (!terminalThere) {
            QVERIFY(!a->IsOpened());
            QCOMPARE(a->DataStream(), QByteArray("hello"));
            QCOMPARE(AoLastAlert(h),
                QStringLiteral("Error\nThe attachment \"report.txt\" was not opened: its program runs in a "
                               "terminal, and no terminal program was found on this computer."));
            return;
        }
        const QString copy = a->TempFileName();
        QVERIFY(!copy.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!a->IsOpened(), 10000);
        QFile f(record);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts),
            QStringList({ QStringLiteral("-e"), editor, copy }));
        QCOMPARE(a->DataStream(), QByteArray("changed"));
        QVERIFY(AoLastAlert(h).isEmpty());
    }
};

BRC_TEST_MAIN_WIDGETS(TestAttachOpenOnShell)
#include "tst_attachOpenOnShell.moc"
