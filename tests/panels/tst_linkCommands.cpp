// Hyperlinks and attachments on the real shell: Ctrl+H and Ctrl+J open the
// real dialogs through the shell's dialog service, the sidebars show in their
// docks, and the sidebar's edit column opens the hyperlink dialog with
// "Is Default" locked. Modal dialogs are answered from a polling timer.

#include "BrcModalWatch.h"
#include "BrcShellHost.h"

#include "kz/KzShellLauncherU.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "panels/attachments/AddAttachForm.h"
#include "panels/attachments/AttachSidebar.h"
#include "panels/links/EditHyperlinkForm.h"
#include "panels/links/HyperlinkSidebar.h"
#include "panels/links/mtLinkGridU.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDockWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>

using namespace ShellTest;

namespace {

using BrcTest::TWhenModal;

QString LinkShot(const QString& aName) { return QCoreApplication::applicationDirPath() + u'/' + aName; }

} // namespace

class TestLinkCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hyperlinkThroughCtrlHAndTheSidebar()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        QVERIFY(map);
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        map->SelectSingleGlyph(a);
        h.Idle();
        QVERIFY(h.Act("actTopicHyperlink")->isEnabled());
        QVERIFY(!h.Act("actTopicShowHyperlinks")->isEnabled()); // no link yet

        bool defaultEnabled = false;
        TWhenModal<TfrmEditHyperlink> typing([&](TfrmEditHyperlink* d) {
            defaultEnabled = d->chkDefault->isEnabled();
            d->edtUrl->setPlainText(QStringLiteral("https://example.org/\nguide"));
            d->edtCaption->setText(QStringLiteral("Guide"));
            d->grab().save(LinkShot(QStringLiteral("shell_hyperlink_dialog.png")));
            d->btnOK()->click();
        });
        h.Canvas()->setFocus();
        h.Key(Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(typing.Seen);
        h.Idle();
        QVERIFY(defaultEnabled); // adding: the person decides
        QVERIFY(a->HasHyperlinks());
        QCOMPARE(a->GetHyperlinkList()->Items(0)->Url(), QStringLiteral("https://example.org/guide"));
        QCOMPARE(a->GetHyperlinkList()->Items(0)->Caption(), QStringLiteral("Guide"));
        QVERIFY(a->GetHyperlinkList()->Items(0)->IsDefault());
        QDockWidget* dock = h.Main->Docks()->Sidebar(QLatin1String(HyperlinksSidebarId));
        QVERIFY(dock && dock->isVisible());
        TfrmHyperlinkSidebar* side = TfrmHyperlinkSidebar::Instance();
        QCOMPARE(side->Model()->rowCount(), 1);
        h.Idle();
        QVERIFY(h.Act("actTopicShowHyperlinks")->isEnabled());
        h.Main->grab().save(LinkShot(QStringLiteral("shell_hyperlinks_docked.png")));

        // The edit column: the dialog with "Is Default" locked; Cancel changes nothing.
        bool lockedDefault = true;
        TWhenModal<TfrmEditHyperlink> editing([&](TfrmEditHyperlink* d) {
            lockedDefault = !d->chkDefault->isEnabled();
            d->edtUrl->setPlainText(QStringLiteral("https://example.org/other"));
            d->btnCancel()->click();
        });
        const QRect cell = side->Grid()->visualRect(side->Model()->index(0, TmtHyperlinkModel::colEdit));
        QTest::mouseClick(side->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTRY_VERIFY(editing.Seen);
        QVERIFY(lockedDefault);
        QCOMPARE(a->GetHyperlinkList()->Items(0)->Url(), QStringLiteral("https://example.org/guide"));
        // The keys are back in the pop-up's grid the dialog was opened from.
        QCOMPARE(QApplication::activeWindow(), dock);
        QCOMPARE(QApplication::focusWidget(), side->Grid());

        // A second link added as default takes the default over: one default per topic.
        TWhenModal<TfrmEditHyperlink> second([&](TfrmEditHyperlink* d) {
            d->edtUrl->setPlainText(QStringLiteral("mailto:bob@example.org"));
            d->chkDefault->setChecked(true);
            d->btnOK()->click();
        });
        // The main window takes the keys back from the pop-up (Qt counts a
        // window active while a tool window of it has the keys: the wait is
        // for the main window itself).
        h.Main->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), h.Main);
        h.Canvas()->setFocus();
        h.Key(Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(second.Seen);
        h.Idle();
        QCOMPARE(a->GetHyperlinkList()->Count(), 2);
        QCOMPARE(a->FindDefaultLink(false)->Url(), QStringLiteral("mailto:bob@example.org"));
        QVERIFY(!a->GetHyperlinkList()->Items(0)->IsDefault());
    }

    // The address box holds a line to what a caption being edited takes
    // (every key lays the line out whole: with a pasted line of 80,000
    // characters each key held the window a fifth of a second): of a paste
    // what fits goes in, with a notice, and a key beyond is refused; the
    // link keeps what went in and shows it again. An address stored longer
    // opens whole, takes no more, and is kept whole.
    void anAddressHoldsALineAsACaptionDoes()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        TmmTopic* b = a->GetNextSibling();
        const QString stored = QString(45000, u'z');
        {
            TmtUpdateScope scope(map);
            b->AddHyperlink(new TmmHyperLink(stored, QStringLiteral("stored"), true), true);
        }
        const QString notice = QStringLiteral(
            "A line of this box holds at most 40000 characters: what would go beyond was not taken.");
        map->SelectSingleGlyph(a);
        h.Idle();
        QApplication::clipboard()->setText(QString(42000, u'x'));
        QString typed;
        TWhenModal<TfrmEditHyperlink> adding([&](TfrmEditHyperlink* d) {
            d->edtUrl->setFocus();
            QTest::keyClick(d->edtUrl, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(d->edtUrl, Qt::Key_Y);
            typed = d->edtUrl->toPlainText();
            d->btnOK()->click();
        });
        h.Canvas()->setFocus();
        h.Key(Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(adding.Seen);
        h.Idle();
        QCOMPARE(typed, QString(40000, u'x'));
        QVERIFY(!h.Ui.Toasts.isEmpty());
        QCOMPARE(h.Ui.Toasts.last().Msg, notice);
        QCOMPARE(a->GetHyperlinkList()->Items(0)->Url(), QString(40000, u'x'));

        // Each link opened again from the sidebar's edit column: a key at the
        // end of the address is refused, and OK keeps the address.
        TfrmHyperlinkSidebar* side = TfrmHyperlinkSidebar::Instance();
        for (TmmTopic* topic : { a, b }) {
            map->SelectSingleGlyph(topic);
            h.Idle();
            QTRY_COMPARE(side->Model()->rowCount(), 1);
            const QString url = topic->GetHyperlinkList()->Items(0)->Url();
            QString shown;
            QString afterKey;
            TWhenModal<TfrmEditHyperlink> editing([&](TfrmEditHyperlink* d) {
                shown = d->edtUrl->toPlainText();
                d->edtUrl->setFocus();
                d->edtUrl->moveCursor(QTextCursor::End);
                QTest::keyClick(d->edtUrl, Qt::Key_Q);
                afterKey = d->edtUrl->toPlainText();
                d->btnOK()->click();
            });
            const QRect cell = side->Grid()->visualRect(side->Model()->index(0, TmtHyperlinkModel::colEdit));
            QTest::mouseClick(side->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTRY_VERIFY(editing.Seen);
            h.Idle();
            QCOMPARE(shown, url);
            QCOMPARE(afterKey, url);
            QCOMPARE(topic->GetHyperlinkList()->Items(0)->Url(), url);
        }
        QCOMPARE(b->GetHyperlinkList()->Items(0)->Url(), stored);
    }

    // "Open Default Hyperlink" from the menu: web addresses and plain mail
    // addresses open at once; a link another program of the computer takes,
    // and a mail address that would attach files, are asked about first.
    void whatTheDefaultLinkAsksFirst_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("question"); // "" when it opens without one
        const QString other = QStringLiteral(
            "\"%1\" is opened by another program on this computer. Open it only if you trust where it came "
            "from.\n\nDo you want to open it?");
        const QString mail = QStringLiteral("\"%1\" asks your mail program to attach files of this computer "
                                            "to a new message. Open it only if "
                                            "you trust where it came from.\n\nDo you want to open it?");
        QTest::newRow("https") << "https://example.org/guide" << QString();
        QTest::newRow("mail") << "mailto:bob@example.org?subject=Plan" << QString();
        QTest::newRow("windows share") << "smb://nas/share" << other;
        QTest::newRow("ssh") << "ssh://admin@server" << other;
        QTest::newRow("sftp") << "sftp://server/home/x" << other;
        QTest::newRow("vnc") << "vnc://desk:5901" << other;
        QTest::newRow("package installer") << "apt:hollywood" << other;
        QTest::newRow("a program's own scheme") << "someapp://run?task=1" << other;
        QTest::newRow("mail attaching a file") << "mailto:x@example.org?attach=/home/me/.ssh/id_rsa" << mail;
        QTest::newRow("mail attaching, other spelling")
            << "mailto:x@example.org?subject=a&Attachment=~/secret.txt" << mail;
    }
    void whatTheDefaultLinkAsksFirst()
    {
        QFETCH(QString, url);
        QFETCH(QString, question);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        {
            TmtUpdateScope scope(map);
            a->AddHyperlink(new TmmHyperLink(url, QStringLiteral("link"), true), true);
        }
        map->SelectSingleGlyph(a);
        h.Idle();
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        h.Ui.MessageAnswers << mrNo;
        QVERIFY(h.Act("actTopicOpenDefaultLink")->isEnabled());
        h.Act("actTopicOpenDefaultLink")->trigger();
        h.Idle();
        if (question.isEmpty()) {
            QCOMPARE(h.Ui.Messages.size(), 0);
            QCOMPARE(launcher.OpenedUrls.size(), 1);
            return;
        }
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages[0].Text, question.arg(url));
        QVERIFY(launcher.OpenedUrls.isEmpty()); // the person said no
        // Asked again and answered yes, it opens.
        h.Ui.MessageAnswers << mrYes;
        h.Act("actTopicOpenDefaultLink")->trigger();
        h.Idle();
        QCOMPARE(launcher.OpenedUrls.size(), 1);
    }

    void attachmentThroughCtrlJ()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plan.txt"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("step one");
        }
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        map->SelectSingleGlyph(a);
        h.Idle();
        QVERIFY(h.Act("actTopicAttachment")->isEnabled());
        QVERIFY(!h.Act("actTopicShowAttachments")->isEnabled());
        TWhenModal<TfrmAddAttach> adding([&](TfrmAddAttach* d) {
            d->rbExisting->setChecked(true);
            d->edtExistingFile->setText(file);
            d->grab().save(LinkShot(QStringLiteral("shell_add_attachment_dialog.png")));
            d->btnOK()->click();
        });
        h.Canvas()->setFocus();
        h.Key(Qt::Key_J, Qt::ControlModifier);
        QTRY_VERIFY(adding.Seen);
        h.Idle();
        QVERIFY(a->Attachments().HasAttachments());
        QCOMPARE(a->Attachments().GetAttachList()->Items(0)->FileName(), QStringLiteral("plan.txt"));
        QCOMPARE(a->Attachments().GetAttachList()->Items(0)->DataStream(), QByteArray("step one"));
        QDockWidget* dock = h.Main->Docks()->Sidebar(QLatin1String(AttachSidebarId));
        QVERIFY(dock && dock->isVisible());
        QCOMPARE(TfrmAttachSidebar::Instance()->Model()->rowCount(), 1);
        h.Idle();
        QVERIFY(h.Act("actTopicShowAttachments")->isEnabled());
        h.Main->grab().save(LinkShot(QStringLiteral("shell_attachments_docked.png")));
    }
};

BRC_TEST_MAIN_WIDGETS(TestLinkCommands)
#include "tst_linkCommands.moc"
