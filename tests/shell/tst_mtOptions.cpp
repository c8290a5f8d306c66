// The options dialog, the hot-key editor and the two window-layout dialogs on
// real widgets: what OK writes to settings.ini (only the changed keys, in the
// file's order), that Cancel writes nothing, the redraw after a display
// setting, the tray hot key's refusal, and the dialogs' rules for OK.

#include "BrcShellHost.h"

#include "kz/widgets/KzHintModuleU.h"
#include "kz/widgets/KzNotificationWindow.h"
#include "kz/widgets/KzNotificationWindowHelper.h"
#include "model/settings/AppSettingU.h"
#include "shell/chrome/mtDockAreasU.h"
#include "shell/globals/GlobalDM.h"
#include "shell/globals/mtHotKeyManagerU.h"
#include "shell/options/DelDesktopU.h"
#include "shell/options/HotKeyEditorForm.h"
#include "shell/options/OptionsForm.h"
#include "shell/options/SaveDesktopU.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace ShellTest;

namespace {

// Splits on '\n' only, so a file ending in a line break gives an extra empty last entry, and a
// '\r' would stay on its line. A file that can't be opened gives an empty list instead of a
// failure, so callers have to check for that themselves.
QStringList Lines(const QString& aFile)
{
    QFile f(aFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

QString OptionsArtifactPath(const QString& aName)
{
    // Pictures go to an artifacts folder beside the test program. mkpath also succeeds when the
    // folder is already there, so each test can ask for a path without any setup.
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(shots);
    return shots + QLatin1Char('/') + aName;
}

// A font family of this system other than aNot.
QString OtherFamily(const QString& aNot)
{
    // Private families are ones the platform keeps for its own use, and a font box may not offer
    // them, so they are passed over.
    for (const QString& f : QFontDatabase::families())
        if (f != aNot && !QFontDatabase::isPrivateFamily(f))
            return f;
    // Empty when the system has no second usable family. The caller checks for this, because
    // without another font there would be no change to test.
    return QString();
}

} // namespace

// The slots share one settings object and one settings.ini, and Qt Test runs them in the order
// they are declared. Changes made by one test are still there in the next: cancelWritesNothing
// needs a tray hot key other than 0, so it has to stay ahead of refusedTrayHotKeyIsStillStored,
// which ends by storing 0.
class TestOptions : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Path of the settings file inside FDir, set in initTestCase before any test reads it.
    QString FIni;

private Q_SLOTS:
    void initTestCase()
    {
        FIni = FDir.filePath(QStringLiteral("settings.ini"));
        // The settings object is created on the temporary file before the first GetAppSetting()
        // here. The home map is also pointed into the temporary folder, and the save then writes
        // the full file that later tests compare against.
        CreateAppSetting(FIni);
        GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk"));
        QVERIFY(GetAppSetting().SaveToFile());
    }
    void cleanupTestCase()
    {
        // Runs once after the last test, since every test in the class uses the shared settings.
        FreeAppSetting();
        TKzHintModule::FreeInst();
    }

    // ---- hot-key editor -----------------------------------------------------------------

    void hotKeyEditorShowsAndReturnsTheValue()
    {
        TfrmHotKeyEditor dlg;
        // 65659 is 0x1007B: 0x10000 is the Win flag and 0x7B (123) is the key code of F12.
        dlg.Prepare(65659); // Win+F12
        QVERIFY(dlg.chkWin()->isChecked());
        QVERIFY(!dlg.chkCtrl()->isChecked());
        QCOMPARE(dlg.cmbKeys()->currentText(), QStringLiteral("F12"));
        QCOMPARE(dlg.Chosen(), 65659u);

        // Ctrl+Alt+Shift+I packs to 57417.
        dlg.chkWin()->setChecked(false);
        dlg.chkCtrl()->setChecked(true);
        dlg.chkAlt()->setChecked(true);
        dlg.chkShift()->setChecked(true);
        dlg.cmbKeys()->setCurrentIndex(dlg.cmbKeys()->findText(QStringLiteral("I")));
        // 57417 is 0xE049: the low byte 0x49 is the letter I, and 0xE000 is the Ctrl, Alt and
        // Shift flags together. The Win flag 0x10000 is gone because its box was cleared above.
        QCOMPARE(dlg.Chosen(), 57417u);
        // Text and number must convert both ways without loss, since the options dialog is given
        // the tray key as text and stores it as a number.
        QCOMPARE(TmtHotKeyManager::TextToHotKey(TmtHotKeyManager::HotKeyToText(57417)), 57417u);

        // The key list: editing keys and F1..F12, no modifier keys on their own.
        for (const char* k : { "Backspace", "Tab", "Enter", "F1", "F12", "A", "9", ";" })
            QVERIFY2(dlg.cmbKeys()->findText(QString::fromLatin1(k)) >= 0, k);
        for (const char* k : { "Shift", "Ctrl", "Alt" })
            QCOMPARE(dlg.cmbKeys()->findText(QString::fromLatin1(k)), -1);
        // Each entry carries its key code as item data; 8 is the code of Backspace, which opens
        // the list.
        QVERIFY(dlg.cmbKeys()->itemData(0).toInt() == 8);
        dlg.grab().save(OptionsArtifactPath(QStringLiteral("hotkey_editor.png")));
    }

    void hotKeyEditorNeedsAModifier()
    {
        TfrmHotKeyEditor dlg;
        dlg.Prepare(65659);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Clearing Win leaves F12 with no modifier at all, the case OK has to refuse by keeping
        // the dialog open.
        dlg.chkWin()->setChecked(false);
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        dlg.chkCtrl()->setChecked(true);
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), 1);
        // The key chosen at the start survives the refused click: 0x7B is still F12, now joined
        // with Ctrl in place of Win.
        QCOMPARE(dlg.Chosen(), uint32_t(TmmAppSetting::HotKeyCtrl | 0x7B));
    }

    // ---- options dialog ------------------------------------------------------------------

    void okRewritesOnlyTheChangedKeys()
    {
        const QStringList before = Lines(FIni);
        // Guards against an empty list from an unreadable file, which would make the line
        // comparison below meaningless.
        QVERIFY(before.size() > 10);
        const QString family = OtherFamily(GetAppSetting().DefaultTopicFontName);
        QVERIFY(!family.isEmpty());
        TfrmOptions dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.tcOptions()->currentIndex(), 0);
        dlg.grab().save(OptionsArtifactPath(QStringLiteral("options_general.png")));
        // The topic font box is on the third page, index 2.
        dlg.tcOptions()->setCurrentIndex(2);
        dlg.cmbTopicFont()->setCurrentFont(QFont(family));
        dlg.grab().save(OptionsArtifactPath(QStringLiteral("options_editing.png")));
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        QCOMPARE(dlg.result(), 1);
        // Compared with the family the box reports and not with the name asked for, as the two may
        // be spelled differently.
        QCOMPARE(GetAppSetting().DefaultTopicFontName, dlg.cmbTopicFont()->currentFont().family());

        const QStringList after = Lines(FIni);
        // Equal line counts rule out added or dropped keys, and also keep before[i] in range in
        // the loop below.
        QCOMPARE(after.size(), before.size());
        QStringList changed;
        for (int i = 0; i < after.size(); ++i)
            if (after[i] != before[i])
                changed << after[i];
        QCOMPARE(changed.size(), 1);
        QVERIFY(changed.first().startsWith(QStringLiteral("DefaultTopicFontName=")));
    }

    void cancelWritesNothing()
    {
        QFile f(FIni);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        // Closed so that the same QFile can be opened again after the dialog; open() fails on a
        // file that is already open.
        f.close();
        const bool upper = GetAppSetting().UpperCaseFirstLetter;
        TfrmOptions dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Set to the opposite of the stored value, so there is a real change for Cancel to throw
        // away whatever the setting was.
        dlg.chkUppercaseFirstLetter()->setChecked(!upper);
        dlg.btnRemoveTrayIconHK()->click();
        QTest::mouseClick(dlg.btnCancel(), Qt::LeftButton);
        QCOMPARE(GetAppSetting().UpperCaseFirstLetter, upper);
        QVERIFY(GetAppSetting().TrayIconHotKey != 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compares raw bytes, so even a rewrite with the same values but another order or other
        // line ends would show.
        QCOMPARE(f.readAll(), before);
    }

    void ctrlTabMovesBetweenPages()
    {
        TfrmOptions dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::keyClick(&dlg, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(dlg.tcOptions()->currentIndex(), 1);
        // Qt reports Shift+Tab as Key_Backtab. The first press goes from page 1 back to page 0,
        // the second goes past the start.
        QTest::keyClick(&dlg, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&dlg, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        // Wraps to the last page.
        QCOMPARE(dlg.tcOptions()->tabText(dlg.tcOptions()->currentIndex()), QStringLiteral("Startup"));
    }

    void displayChangeRedrawsOpenMaps()
    {
        TShellHost h;
        QVERIFY(h.NewMap());
        {
            // Applying an untouched dialog returns false and redraws nothing. This is the baseline
            // for the second dialog, which is built fresh after this one is gone.
            TfrmOptions dlg(h.Main);
            QVERIFY(!dlg.ApplySettings());
            QCOMPARE(dlg.RedrawnViews(), 0);
        }
        TfrmOptions dlg(h.Main);
        // Picks whichever caption style is not in force, so the test makes a change under either
        // starting value.
        const bool horz = GetAppSetting().HorzRelationCaption;
        (horz ? dlg.rbAlongCaption() : dlg.rbHorzCaption())->setChecked(true);
        QVERIFY(dlg.ApplySettings());
        // One map is open, so one view is redrawn.
        QCOMPARE(dlg.RedrawnViews(), 1);
        QCOMPARE(GetAppSetting().HorzRelationCaption, !horz);
    }

    void refusedTrayHotKeyIsStillStored()
    {
        // The refusal can only be seen where global keys can't be grabbed; elsewhere the key might
        // be accepted and no alert would appear.
        if (TmtHotKeyManager::IsAvailable())
            QSKIP("this session can grab keys");
        TShellHost h;
        TdmGlobal& dm = *h.Shell.GlobalData();
        TfrmOptions dlg(h.Main);
        dlg.edtTrayIconHK()->setText(TmtHotKeyManager::HotKeyToText(57417));
        dlg.ApplySettings();
        QVERIFY(dm.LastAlert());
        QVERIFY(dm.LastAlert()->MsgLabel()->text().contains(QStringLiteral("Ctrl+Alt+Shift+I")));
        // The alert informs but doesn't undo: the key is kept in the settings although this
        // session could not register it.
        QCOMPARE(GetAppSetting().TrayIconHotKey, 57417u);
        // The tray item names the key.
        QVERIFY(h.Main->findChild<QAction*>(QStringLiteral("submiMiniToTray"))
                    ->toolTip()
                    .contains(QStringLiteral("Ctrl+Alt+Shift+I")));
        // Removed: stored as 0.
        TfrmOptions again(h.Main);
        again.btnRemoveTrayIconHK()->click();
        again.ApplySettings();
        QCOMPARE(GetAppSetting().TrayIconHotKey, 0u);
        // The application object and the notification windows outlive this test's host, so both
        // are reset here to keep them from reaching into the next test.
        TmtApp::Instance().SetServices(TmtAppServices {});
        TNotificationWindowHelper::Inst().CloseAllWindows(false);
    }

    // ---- layout dialogs ---------------------------------------------------------------------

    void saveAndDeleteLayoutDialogs()
    {
        TShellHost h;
        TmtDockAreas* docks = h.Main->Docks();
        QVERIFY(docks->SaveLayout(QStringLiteral("Reading")));
        QVERIFY(docks->SaveLayout(TmtDockAreas::LastLayoutName));
        QVERIFY(docks->SaveLayout(TmtDockAreas::FullScreenLayoutName));

        TfrmSaveDesktop save;
        save.Prepare(docks, QStringLiteral("Unknown"));
        save.show();
        QVERIFY(QTest::qWaitForWindowExposed(&save));
        // Three layouts were saved but one is offered: the names the program keeps for the last
        // and the full-screen layout are left out of the list.
        QCOMPARE(save.cmbDesktopName()->count(), 1);
        QCOMPARE(save.cmbDesktopName()->itemText(0), QStringLiteral("Reading"));
        QVERIFY(!save.btnOK()->isEnabled());
        save.cmbDesktopName()->setEditText(QStringLiteral("   "));
        QVERIFY(!save.btnOK()->isEnabled());
        // An existing name asks; No keeps the dialog open.
        save.cmbDesktopName()->setEditText(QStringLiteral(" Reading "));
        QVERIFY(save.btnOK()->isEnabled());
        // The answer is queued before the click, because the question is asked and answered while
        // the click is still being handled.
        h.Ui.MessageAnswers << mrNo;
        QTest::mouseClick(save.btnOK(), Qt::LeftButton);
        QVERIFY(save.isVisible());
        QCOMPARE(h.Ui.Messages.size(), 1);
        h.Ui.MessageAnswers << mrYes;
        QTest::mouseClick(save.btnOK(), Qt::LeftButton);
        QVERIFY(!save.isVisible());
        // The blanks around " Reading " are trimmed, which is also why it counted as the existing
        // name above.
        QCOMPARE(save.Name(), QStringLiteral("Reading"));

        TfrmDelDesktop del;
        del.Prepare(docks);
        del.show();
        QVERIFY(QTest::qWaitForWindowExposed(&del));
        QCOMPARE(del.lbDesktops()->count(), 1);
        // OK stays disabled until a row is selected, so the dialog can't be accepted without a
        // layout to delete.
        QVERIFY(!del.btnOK()->isEnabled());
        del.lbDesktops()->setCurrentRow(0);
        QVERIFY(del.btnOK()->isEnabled());
        del.grab().save(OptionsArtifactPath(QStringLiteral("delete_layout.png")));
        h.Ui.MessageAnswers << mrYes;
        QTest::mouseClick(del.btnOK(), Qt::LeftButton);
        QCOMPARE(del.result(), 1);
        QCOMPARE(del.Name(), QStringLiteral("Reading"));
        // The layouts file outlasts the host, so it is removed to keep "Reading" out of the tests
        // that follow.
        QFile::remove(docks->DesktopIni());
    }

    // Desktop > Save...: the keys start in the name box, so a name typed at
    // once and Enter save the layout under that name (as the window's own
    // command runs the dialog).
    void saveLayoutTakesATypedNameAndEnter()
    {
        TShellHost h;
        TmtDockAreas* docks = h.Main->Docks();
        QString keysWentTo;
        // Set up before the command is triggered, since the dialog is modal and trigger() doesn't
        // return until it closes. The name of the focused widget is kept so that a failure can
        // tell where the typing went.
        auto watch = BrcTest::OnModal<TfrmSaveDesktop>([&keysWentTo](TfrmSaveDesktop* aDlg) {
            QWidget* keys = aDlg->focusWidget();
            keysWentTo = keys ? keys->objectName() : QStringLiteral("<none>");
            QTest::keyClicks(keys ? keys : aDlg, QStringLiteral("Reading"));
            QTest::keyClick(keys ? keys : aDlg, Qt::Key_Return);
            if (aDlg->isVisible())
                aDlg->reject(); // the test goes on and says what it saw
        });
        h.Act("actViewSaveDesktop")->trigger();
        TShellHost::Idle();
        QVERIFY2(docks->LayoutNames().contains(QStringLiteral("Reading")),
            qPrintable(QStringLiteral("keys went to ") + keysWentTo));
        QCOMPARE(docks->CurrentDesktopName(), QStringLiteral("Reading"));
        QFile::remove(docks->DesktopIni());
    }

    // Desktop > Save... with a text of several lines pasted as the name: the
    // name is made one line and shown in the box with a word before anything
    // is written; OK again saves the layout under it, and the layouts file
    // holds it on one line.
    void saveLayoutMakesAPastedNameOneLine_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("saved");
        QTest::newRow("two lines") << u"Morning\nwork"_qs << u"Morning work"_qs;
        // The four break characters in the middle become one space, and the pair at the end
        // disappears without leaving a trailing space.
        QTest::newRow("Windows line ends, blank line") << u"Morning\r\n\r\nwork\r\n"_qs << u"Morning work"_qs;
        // The space already there and the line break together give one space, not two.
        QTest::newRow("a line break after a space") << u"Late \nnight"_qs << u"Late night"_qs;
    }
    void saveLayoutMakesAPastedNameOneLine()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, saved);
        TShellHost h;
        TmtDockAreas* docks = h.Main->Docks();
        // Starts without a layouts file, so that its absence after the first Enter and the exact
        // list of names at the end belong to this row alone.
        QFile::remove(docks->DesktopIni());
        QApplication::clipboard()->setText(pasted);
        QStringList seen;
        // Collects five entries for the checks after the dialog: the pasted text, open or closed,
        // the text after the first Enter, where the focus is, and whether the layouts file exists.
        // Checking outside the callback lets the dialog close first even when something is wrong.
        auto watch = BrcTest::OnModal<TfrmSaveDesktop>([&](TfrmSaveDesktop* aDlg) {
            QWidget* keys = aDlg->focusWidget();
            QTest::keyClick(keys ? keys : aDlg, Qt::Key_V, Qt::ControlModifier);
            seen << aDlg->cmbDesktopName()->currentText();
            QTest::keyClick(keys ? keys : aDlg, Qt::Key_Return);
            // The dialog stays with the name made one line, the keys in its box.
            seen << (aDlg->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"))
                 << aDlg->cmbDesktopName()->currentText()
                 << (aDlg->focusWidget() == aDlg->cmbDesktopName()
                                || aDlg->focusWidget() == aDlg->cmbDesktopName()->lineEdit()
                            ? QStringLiteral("box")
                            : QStringLiteral("elsewhere"));
            seen << QString::number(QFile::exists(docks->DesktopIni()));
            // Asked for again, because the first Enter and its message may have moved the focus.
            QWidget* again = aDlg->focusWidget();
            QTest::keyClick(again ? again : aDlg, Qt::Key_Return);
            if (aDlg->isVisible())
                aDlg->reject(); // the test goes on and says what it saw
        });
        h.Act("actViewSaveDesktop")->trigger();
        TShellHost::Idle();
        // Comes before the indexed checks, which would run out of range if the dialog had never
        // appeared.
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen[0], pasted); // the paste kept the line breaks
        QCOMPARE(seen[1], QStringLiteral("open"));
        QCOMPARE(seen[2], saved);
        QCOMPARE(seen[3], QStringLiteral("box"));
        QCOMPARE(seen[4], QStringLiteral("0")); // nothing written yet
        // One message over both presses of Enter: the first explains the changed name, the second
        // saves without asking.
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY2(
            h.Ui.Messages[0].Text.contains(QStringLiteral("one line")), qPrintable(h.Ui.Messages[0].Text));
        QCOMPARE(docks->LayoutNames(), QStringList { saved });
        QCOMPARE(docks->CurrentDesktopName(), saved);
        // Looks for the whole section header as a single line, for example "[Morning work]"; a
        // name still holding a break would be split over two entries.
        QVERIFY2(Lines(docks->DesktopIni()).contains(u'[' + saved + u']'),
            qPrintable(Lines(docks->DesktopIni()).join(u'|')));
        QFile::remove(docks->DesktopIni());
    }
};

BRC_TEST_MAIN_WIDGETS(TestOptions)
#include "tst_mtOptions.moc"
