/*
 * Drives the backup, pack and print-options dialogs with simulated clicks and keys, then checks
 * the widgets, the messages and the files or callbacks that result. Each test builds its map with
 * SavedMap(), opens one dialog on it and waits until the window is exposed. A scripted UI service
 * stands in for message boxes and file dialogs, so answers have to be queued before the click that
 * asks for them, and the recorded messages are read after it.
 */
#include "../export/FileLimitTestSupport.h"
#include "BrcTest.h"

#include "export/print/mtPrintMapU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmHyperlinkU.h"
#include "shell/files/frmBackupU.h"
#include "shell/files/frmExportZipOptionsU.h"
#include "shell/files/frmPrintMMOptionsU.h"
#include "storage/mmXmlStorerU.h"
#include "storage/mmZipArchiveU.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <zip.h>

namespace {
void WriteAll(const QString& aFile, const QByteArray& aData)
{
    QFile f(aFile);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(aData);
}

// The comment of entry aIndex; "?" when the archive or entry is missing.
QString EntryComment(const QString& aZip, int aIndex)
{
    int err = 0;
    // Opened read-only without a create flag, so a missing archive gives null and the caller gets
    // "?", which lets it poll until the file is there.
    zip_t* za = zip_open(QFile::encodeName(aZip).constData(), ZIP_RDONLY, &err);
    if (!za)
        return QStringLiteral("?");
    zip_uint32_t len = 0;
    const char* c = zip_file_get_comment(za, zip_uint64_t(aIndex), &len, 0);
    // Copied into a QString before zip_close(), because the comment's memory belongs to the open
    // archive.
    const QString s = c ? QString::fromUtf8(c, int(len)) : QStringLiteral("?");
    zip_close(za);
    return s;
}

// Near the left end, where a stretched check or radio button has its box and text.
void ClickButton(QAbstractButton* aButton)
{
    // Ten pixels from the left, or the middle of a narrow button: a width of 300 gives x = 10, a
    // width of 12 gives x = 6.
    QTest::mouseClick(
        aButton, Qt::LeftButton, {}, QPoint(std::min(10, aButton->width() / 2), aButton->height() / 2));
}
}

// Qt Test runs the private slots in declaration order on one object, so files in FDir and records
// in FUi carry over to the next test unless cleanup() clears them.
class TestmtFilesDialogs : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Declared before FGuard, which is given its address: members are destroyed in reverse order,
    // so the guard goes while the service still exists.
    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }
    QString Shot(const QString& aName) const
    {
        // Pictures go beside the test program rather than into FDir, so they outlive the temporary
        // folder.
        return QDir(QCoreApplication::applicationDirPath()).filePath(aName + QStringLiteral(".png"));
    }

    // A saved map "plan.vbrk" whose root reads "Plan" / "2025" and links to a file.
    std::unique_ptr<TMindMap> SavedMap()
    {
        WriteAll(Path(QStringLiteral("budget.txt")), QByteArray("budget"));
        auto map = std::make_unique<TMindMap>(true, true);
        {
            // The block ends the update scope before the map is saved.
            TmtUpdateScope scope(map.get());
            TmmTopic* root = map->AddRootTopic();
            // The line break matters: printOptionsDialog() expects it to turn into one space in
            // the page header, "Plan 2025".
            root->SetShapeText(QStringLiteral("Plan\r\n2025"));
            root->AddHyperlink(Path(QStringLiteral("budget.txt")), QString(), false);
        }
        const QString file = Path(QStringLiteral("plan.vbrk"));
        TmmXmlStorer().SaveToFile(map.get(), file, 1);
        map->SetFileName(file);
        return map;
    }

private Q_SLOTS:
    void initTestCase() { FGuard = std::make_unique<TmtUiServiceGuard>(&FUi); }
    // Runs after each test, failed ones too, so that unused answers do not reach the next test's
    // dialogs. Toasts and FileDialogTitles are not cleared here; a test that counts toasts has to
    // clear them itself.
    void cleanup()
    {
        FUi.Messages.clear();
        FUi.FileAnswers.clear();
        FUi.MessageAnswers.clear();
        TmtPrintMM::SetHasPrinterOverride(-1);
    }

    void backupDialog()
    {
        auto map = SavedMap();
        TfrmBackup dlg(nullptr, map.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.edtTargetZip->text(), Path(QStringLiteral("plan-backup.zip")));
        // The name holds the current date and time, so only its shape can be checked here; the
        // exact text is read later and compared with the zip entry.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.vbrk$"))
                    .match(dlg.edtFileName->text())
                    .hasMatch());
        QVERIFY(dlg.edtFileName->isReadOnly());
        // Polled, because the focus arrives through window events after the dialog is shown.
        QTRY_COMPARE(QApplication::focusWidget(), dlg.memComments);
        // Tabs are typed into the comment.
        QTest::keyClicks(dlg.memComments, QStringLiteral("before"));
        QTest::keyClick(dlg.memComments, Qt::Key_Tab);
        QTest::keyClicks(dlg.memComments, QStringLiteral("trip"));
        QCOMPARE(dlg.memComments->toPlainText(), u"before\ttrip"_qs);
        dlg.grab().save(Shot(QStringLiteral("backup-dialog")));

        // Locate a target that does not exist yet: an error toast naming it.
        FUi.Toasts.clear();
        ClickButton(dlg.btnLocate);
        QCOMPARE(FUi.Toasts.size(), 1);
        QVERIFY(FUi.Toasts[0].Msg.contains(dlg.edtTargetZip->text()));

        const QString entry = dlg.edtFileName->text();
        ClickButton(dlg.btnBackup);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(map->GetBackupTargetFile(), Path(QStringLiteral("plan-backup.zip")));
        QVERIFY(map->GetLastBackupTime() > 0);
        // Polled from here on, so the archive may also be written after the dialog has closed.
        // EntryComment() answers "?" for an archive it cannot open, which simply makes the next
        // check try again.
        QTRY_VERIFY(QFile::exists(map->GetBackupTargetFile()));
        QTRY_COMPARE(EntryComment(map->GetBackupTargetFile(), 1), u"before\ttrip"_qs);
        TmmZipReader r;
        r.OpenFile(map->GetBackupTargetFile());
        QCOMPARE(r.EntryName(1), entry);
    }

    void packDialog()
    {
        auto map = SavedMap();
        TfrmExportZipOptions dlg;
        QVERIFY(dlg.Prepare(map.get()));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.lbFiles->count(), 1);
        QCOMPARE(dlg.lbFiles->item(0)->checkState(), Qt::Checked);
        QCOMPARE(dlg.edtPassword->echoMode(), QLineEdit::Password);
        QVERIFY(!dlg.btnPackEmail->isVisible());

        // Mismatching passwords: the message, the focus on the confirmation, no file dialog.
        QTest::keyClicks(dlg.edtPassword, QStringLiteral("abc"));
        QTest::keyClicks(dlg.edtPassword2, QStringLiteral("abd"));
        ClickButton(dlg.btnPack);
        QCOMPARE(FUi.Messages.size(), 1);
        QCOMPARE(FUi.Messages[0].Text, u"Password does not match"_qs);
        // Holds only while no test declared earlier opens a file dialog, since the titles are kept
        // from test to test.
        QVERIFY(FUi.FileDialogTitles.isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), dlg.edtPassword2);
        dlg.grab().save(Shot(QStringLiteral("pack-dialog")));

        // Unchecked by a click on its box: only the map is packed.
        QListWidgetItem* item = dlg.lbFiles->item(0);
        const QRect r = dlg.lbFiles->visualItemRect(item);
        // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not
        // to the list widget itself.
        QTest::mouseClick(dlg.lbFiles->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
        if (item->checkState() == Qt::Checked)
            item->setCheckState(Qt::Unchecked); // the style's box sits elsewhere
        // Emptying both fields makes them equal again, so the second click on Pack gets past the
        // check that stopped the first.
        dlg.edtPassword->clear();
        dlg.edtPassword2->clear();
        FUi.FileAnswers << Path(QStringLiteral("Plan 2025.zip"));
        ClickButton(dlg.btnPack);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.PackedFile(), Path(QStringLiteral("Plan 2025.zip")));
        TmmZipReader zr;
        zr.OpenFile(dlg.PackedFile());
        // With budget.txt unchecked one entry remains, stored under its bare file name without the
        // folder.
        QCOMPARE(zr.Count(), 1);
        QCOMPARE(zr.EntryName(0), u"plan.vbrk"_qs);
        // The map in memory still links to the full path.
        QCOMPARE(
            map->GetRootTopic()->GetHyperlinkList()->Items(0)->Url(), Path(QStringLiteral("budget.txt")));
    }

    // The outlined list printed into a PDF file (no printer) on a disk too
    // full for the picture of the map on its first page: nothing is
    // printed, the message names the file and says why, the old file stays
    // as it was and no picture is left in the temporary folder.
    void printListWithoutItsPictureWritesNothing()
    {
        auto map = SavedMap();
        const QString pdf = Path(QStringLiteral("Plan 2025.pdf"));
        WriteAll(pdf, QByteArray("%PDF-1.4 the previous print"));
        // A temporary folder of the test's own, to see what is left in it.
        QTemporaryDir temp;
        // Remembered separately because qgetenv() returns an empty array both for an unset
        // variable and for an empty one.
        const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        // A guard rather than a last statement, because a failing QVERIFY or QCOMPARE returns from
        // the test at once and later tests would inherit the changed TMPDIR.
        const auto restoreTemp = qScopeGuard([&] {
            if (hadTemp)
                qputenv("TMPDIR", oldTemp);
            else
                qunsetenv("TMPDIR");
        });
        TmtPrintMM::SetHasPrinterOverride(0);
        FUi.MessageAnswers = { mrYes, mrOk }; // a PDF file instead; replace it
        FUi.FileAnswers = { pdf };
        TfrmPrintMMOptions dlg(nullptr, map.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        ClickButton(dlg.radPrintList);
        {
            // The limit has its own block so that it covers the print click and is gone before the
            // results are read.
            TFileSizeLimit limit(256);
            QVERIFY(limit.IsSet());
            ClickButton(dlg.btnPrint);
        }
        // Two questions, answered by the queued mrYes and mrOk, and then the error, which is
        // therefore Messages[2].
        QCOMPARE(FUi.Messages.size(), 3);
        QCOMPARE(FUi.Messages[2].Text,
            QStringLiteral("Cannot write the file %1: the picture of the map for the first page could not be "
                           "made (File too large)")
                .arg(pdf));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%PDF-1.4 the previous print"));
        // The trailing star and the hidden files also catch a partial file left beside the target,
        // such as one with a suffix after ".pdf". No other test may leave a PDF in FDir.
        QCOMPARE(QDir(FDir.path()).entryList({ QStringLiteral("*.pdf*") }, QDir::Files | QDir::Hidden),
            QStringList { u"Plan 2025.pdf"_qs });
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void printOptionsDialog()
    {
        auto map = SavedMap();
        TfrmPrintMMOptions dlg(nullptr, map.get());
        QList<TMMExportParams> lists;
        QList<int> maps;
        // The two callbacks record their arguments, so the test can tell which kind of print was
        // asked for and how often.
        dlg.OnPrintList = [&](const TMMExportParams& p) { lists << p; };
        dlg.OnPrintMap = [&](TmtPrintMode aMode, int aDpi, bool aPreview, bool, bool) {
            // Each call adds three numbers to one flat list, so a single comparison at the end
            // checks both the values and the number of calls.
            maps << int(aMode) << aDpi << int(aPreview);
        };
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.edtPageHeader->text(), u"Plan 2025"_qs);
        QVERIFY(dlg.radPrintOriginal->isChecked());
        QCOMPARE(dlg.SelectedDpi(), 200);
        QVERIFY(!dlg.edtPageHeader->isEnabled());
        QVERIFY(dlg.btnPreview->isEnabled());

        ClickButton(dlg.radSplit);
        QVERIFY(!dlg.btnPreview->isEnabled());
        dlg.grab().save(Shot(QStringLiteral("print-options-split")));
        ClickButton(dlg.radPrintList);
        QVERIFY(dlg.btnPreview->isEnabled());
        QVERIFY(dlg.edtPageHeader->isEnabled());
        QVERIFY(!dlg.rgDpi->isEnabled());
        QVERIFY(dlg.chkIgnoreBlank->isEnabled());

        // The list preview keeps the dialog open and passes the page texts.
        QTest::keyClicks(dlg.edtPageFooter, QStringLiteral("Page foot"));
        ClickButton(dlg.btnPreview);
        QVERIFY(dlg.isVisible());
        QCOMPARE(lists.size(), 1);
        QCOMPARE(int(lists[0].ExportType), int(etPreview));
        QCOMPARE(lists[0].PageHeader, u"Plan 2025"_qs);
        QCOMPARE(lists[0].PageFooter, u"Page foot"_qs);
        QCOMPARE(lists[0].MindMap, map.get());

        ClickButton(dlg.radPrintOriginal);
        ClickButton(dlg.radDpi[3]);
        ClickButton(dlg.radScale);
        ClickButton(dlg.btnPrint);
        // Exactly one map print: scaled, 400 dpi from the fourth radio button instead of the
        // initial 200, no preview. The list preview above must have added nothing here. The extra
        // parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(maps, (QList<int> { int(pmScale), 400, 0 }));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
};

// The .moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same file.
BRC_TEST_MAIN_WIDGETS(TestmtFilesDialogs)
#include "tst_mtFilesDialogs.moc"
