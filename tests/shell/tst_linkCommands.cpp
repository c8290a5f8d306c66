// Hyperlinks and attachments on the real shell: Ctrl+H and Ctrl+J open the
// real dialogs through the shell's dialog service, the sidebars show in their
// docks, and the sidebar's edit column opens the hyperlink dialog with
// "Is Default" locked. Modal dialogs are answered from a polling timer.

#include "DialogWhenModalSupport.h"
#include "tst_mtMainWindowFixture.h"

#include "model/mmAttachmentU.h"
#include "model/mmHyperlinkU.h"
#include "panels/attachments/AddAttachForm.h"
#include "panels/attachments/AttachSidebar.h"
#include "panels/links/EditHyperlinkForm.h"
#include "panels/links/HyperlinkSidebar.h"
#include "panels/links/mtLinkGridU.h"
#include "shell/chrome/mtDockAreasU.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>

using namespace ShellTest;

namespace {

using DialogWatch::TWhenModal;

// Puts the picture next to the test executable. The results of the save calls that use it are
// ignored, so a picture that can't be written doesn't fail a test.
QString LinkShot(const QString& aName) { return QCoreApplication::applicationDirPath() + u'/' + aName; }

} // namespace

// Qt Test runs each private slot as a test. Both build their own TShellHost and a map with the
// topic A under Root, select A, then drive the dialogs by key and check the model, the dock and
// the actions in turn.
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
        // The enabled states are read only after Idle, here and again once the link exists.
        h.Idle();
        QVERIFY(h.Act("actTopicHyperlink")->isEnabled());
        QVERIFY(!h.Act("actTopicShowHyperlinks")->isEnabled()); // no link yet

        // Starts false, so the later check passes only if the callback ran and found the box
        // enabled. The value is carried out because a QVERIFY inside the lambda would only leave
        // the lambda, not the test.
        bool defaultEnabled = false;
        // Must exist before the key press: a modal dialog runs its own event loop, and the
        // callback is what closes it.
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
        // The callback never touched the box, so a topic's first link is expected to become the
        // default by itself.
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
        // visualRect answers in viewport coordinates, so the click below goes to the viewport, not
        // to the grid itself. Row 0 is the only link so far.
        const QRect cell = side->Grid()->visualRect(side->Model()->index(0, TmtHyperlinkModel::colEdit));
        QTest::mouseClick(side->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // lockedDefault already starts true, so this wait is what shows that the dialog came up at
        // all.
        QTRY_VERIFY(editing.Seen);
        QVERIFY(lockedDefault);
        // The dialog held ".../other" when it was cancelled; the topic must still have
        // ".../guide".
        QCOMPARE(a->GetHyperlinkList()->Items(0)->Url(), QStringLiteral("https://example.org/guide"));

        // A second link added as default takes the default over: one default per topic.
        TWhenModal<TfrmEditHyperlink> second([&](TfrmEditHyperlink* d) {
            d->edtUrl->setPlainText(QStringLiteral("mailto:bob@example.org"));
            d->chkDefault->setChecked(true);
            d->btnOK()->click();
        });
        // The last click went to the sidebar, so the main window and the canvas are made active
        // again before the shortcut is sent.
        h.Main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        h.Canvas()->setFocus();
        h.Key(Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(second.Seen);
        h.Idle();
        QCOMPARE(a->GetHyperlinkList()->Count(), 2);
        QCOMPARE(a->FindDefaultLink(false)->Url(), QStringLiteral("mailto:bob@example.org"));
        // Item 0 was the default until now; adding the second link must have cleared its flag.
        QVERIFY(!a->GetHyperlinkList()->Items(0)->IsDefault());
    }

    void attachmentThroughCtrlJ()
    {
        // Declared before the shell, so the directory is removed only after the shell is gone.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plan.txt"));
        {
            // The inner block closes the file, so its text is flushed to disk before the dialog is
            // given the path.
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
        QVERIFY(a->HasAttachments());
        // The dialog got the full path, but only the name without its directory is kept.
        QCOMPARE(a->GetAttachList()->Items(0)->FileName(), QStringLiteral("plan.txt"));
        // Compares the content as well, which shows that the file's bytes were read into the
        // attachment.
        QCOMPARE(a->GetAttachList()->Items(0)->DataStream(), QByteArray("step one"));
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
