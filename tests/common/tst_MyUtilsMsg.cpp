/*
 * Drives the helper's message boxes and its rename dialog without showing a window. Each test puts
 * a scripted service in place through a guard, queues the answers a user would give, calls the
 * helper, and then reads back what the service recorded: texts, captions, flags and prompts. The
 * table-driven tests pair each answer with the result the caller should see. The helper is shared
 * by all the tests and released once, after the last of them.
 */
#include "BrcTest.h"
#include "common/MyUtils.h"
#include "kz/mtUiServices.h"

// The message boxes of the utility object, driven through the dialog seam.
class TestMyUtilsMsg : public QObject {
    Q_OBJECT
private:
    // Static, so that its address can be handed over as a plain function pointer.
    static QString TitleHook() { return QStringLiteral("Hooked Title"); }

private Q_SLOTS:
    void flagsAndCaption()
    {
        TmtScriptedUiService ui;
        // Declared after ui and so destroyed before it: the guard never outlives the service it
        // points to.
        TmtUiServiceGuard guard(&ui);
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Brindlecove Test"));
        mtHelper->MsgBox(QStringLiteral("i"));
        mtHelper->MsgBoxErr(QStringLiteral("e"));
        mtHelper->MsgBoxWarn(QStringLiteral("w"));
        mtHelper->MsgBoxConfirm(QStringLiteral("c"));
        mtHelper->MsgBoxOKCancel(QStringLiteral("o"));
        mtHelper->MsgBoxYesNoCancel(QStringLiteral("y"));
        // One value for each call above, in the same order, so a new box needs its flags at the
        // matching place.
        const QList<unsigned> flags { 0x40, 0x10, 0x30, 0x31, 0x21, 0x23 };
        QCOMPARE(ui.Messages.size(), flags.size());
        for (int i = 0; i < flags.size(); ++i) {
            QCOMPARE(ui.Messages[i].Flags, flags[i]);
            QCOMPARE(ui.Messages[i].Caption, QStringLiteral("Brindlecove Test"));
        }
        // The caption is read afresh for every box, from the hook when there is one.
        TmtHelperMsg::SetMsgBoxTitleProvider(&TitleHook);
        mtHelper->MsgBox(QStringLiteral("i"));
        // The provider is set on the class, not on an object. It is reset before the compare
        // because a failing QCOMPARE returns at once and would leave the hook in place for the
        // tests that follow.
        TmtHelperMsg::SetMsgBoxTitleProvider(nullptr);
        QCOMPARE(ui.Messages.last().Caption, QStringLiteral("Hooked Title"));
    }

    void answers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("yesNoCancel");
        // Expected from both MsgBoxConfirm and MsgBoxOKCancel: only mrOk counts as consent, even
        // mrYes does not.
        QTest::addColumn<bool>("confirm");
        // mrNone stands for the box being closed with its close button.
        QTest::newRow("closed") << int(mrNone) << int(mrCancel) << false;
        QTest::newRow("cancel") << int(mrCancel) << int(mrCancel) << false;
        QTest::newRow("yes") << int(mrYes) << int(mrYes) << false;
        QTest::newRow("no") << int(mrNo) << int(mrNo) << false;
        QTest::newRow("ok") << int(mrOk) << int(mrOk) << true;
        // An answer outside yes, no and OK is folded into mrCancel, just as closing the box is.
        QTest::newRow("abort") << int(mrAbort) << int(mrCancel) << false;
    }
    void answers()
    {
        QFETCH(int, answer);
        QFETCH(int, yesNoCancel);
        QFETCH(bool, confirm);
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        // One answer for each of the three boxes opened below.
        ui.MessageAnswers = { answer, answer, answer };
        QCOMPARE(mtHelper->MsgBoxYesNoCancel(QStringLiteral("q")), yesNoCancel);
        QCOMPARE(mtHelper->MsgBoxConfirm(QStringLiteral("q")), confirm);
        QCOMPARE(mtHelper->MsgBoxOKCancel(QStringLiteral("q")), confirm);
    }

    void renameFile_data()
    {
        QTest::addColumn<QString>("answer"); // a null string cancels the dialog
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("errorBoxes");
        QTest::newRow("cancelled") << QString() << false << QStringLiteral("Notes.txt") << 0;
        QTest::newRow("empty") << QStringLiteral("") << false << QStringLiteral("Notes.txt") << 0;
        // A name that differs only in case counts as unchanged: no rename and no error box.
        QTest::newRow("case only") << QStringLiteral("NOTES.TXT") << false << QStringLiteral("Notes.txt")
                                   << 0;
        QTest::newRow("colon") << QStringLiteral("a:b") << false << QStringLiteral("Notes.txt") << 1;
        // Three blanks are not the same as no answer: they are refused with an error box, while
        // the empty string above ends quietly.
        QTest::newRow("blank") << QStringLiteral("   ") << false << QStringLiteral("Notes.txt") << 1;
        QTest::newRow("quote") << QStringLiteral("a\"b") << false << QStringLiteral("Notes.txt") << 1;
        QTest::newRow("renamed") << QStringLiteral("Plans.txt") << true << QStringLiteral("Plans.txt") << 0;
    }
    void renameFile()
    {
        QFETCH(QString, answer);
        QFETCH(bool, result);
        QFETCH(QString, after);
        QFETCH(int, errorBoxes);
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        // The second answer would be used if the helper asked again after a bad name; the prompt
        // count below shows that it does not.
        ui.InputAnswers = { answer, QStringLiteral("Second.txt") };
        QString name = QStringLiteral("Notes.txt");
        QCOMPARE(mtHelper->MsgBoxRenameFile(name), result);
        QCOMPARE(name, after);
        QCOMPARE(ui.InputPrompts.size(), 1); // never asked twice
        QCOMPARE(ui.Messages.size(), errorBoxes);
        if (errorBoxes) {
            QCOMPARE(ui.Messages[0].Text, QStringLiteral("Invalid filename!"));
            QCOMPARE(ui.Messages[0].Flags, 0x10u);
        }
        QVERIFY(ui.InputPrompts[0].startsWith(QStringLiteral("Please input the new file name.")));
        QVERIFY(ui.InputPrompts[0].endsWith(QStringLiteral("\\/*?<>:|\"")));
    }

    void renameFileFullCaseMapping()
    {
        // Upper-casing maps "ß" to "SS", so these names differ only in case.
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        // Both names become STRASSE.TXT in upper case, so the answer is taken as the old name.
        ui.InputAnswers = { QStringLiteral("STRASSE.txt") };
        QString name = QStringLiteral("stra\u00DFe.txt");
        QVERIFY(!mtHelper->MsgBoxRenameFile(name));
        QCOMPARE(name, QStringLiteral("stra\u00DFe.txt"));
    }

    // Qt Test calls this once, after the last test function, when nothing uses the helper any
    // more.
    void cleanupTestCase() { ReleaseMtHelper(); }
};

BRC_TEST_MAIN(TestMyUtilsMsg)
#include "tst_MyUtilsMsg.moc"
