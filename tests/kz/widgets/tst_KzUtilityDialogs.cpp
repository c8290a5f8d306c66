// The utility dialogs: the HTML message box (caption, icon, style sheet,
// links, copying), the text viewer and the date-time picker.

#include "BrcModalWatch.h"
#include "BrcTest.h"

#include "kz/KzDateTimeUtilsU.h"
#include "kz/widgets/KzUtilityDialogsU.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>

// The modal cases register an OnModal callback before the call that blocks. Nothing after that
// call runs until the dialog closes, so the callback has to both collect what the case needs and
// end the dialog itself.
class TestKzUtilityDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void msgBoxCaptionAndIcon_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("titled") << QStringLiteral("Problem") << QStringLiteral("Problem");
        QTest::newRow("untitled") << QString() << QStringLiteral("Attention");
    }
    void msgBoxCaptionAndIcon()
    {
        QFETCH(QString, title);
        QFETCH(QString, caption);
        TfrmKzHtmlMsgBox box(nullptr);
        // Filled inside the callback and compared after the dialog has closed: a failing QCOMPARE
        // returns only from the function it stands in, so inside the lambda it would not end the
        // test.
        QString seen;
        bool iconShown = false;
        auto guard = BrcTest::OnModal<TfrmKzHtmlMsgBox>([&](TfrmKzHtmlMsgBox* aBox) {
            seen = aBox->windowTitle();
            iconShown = !aBox->imgShowIcon()->pixmap().isNull();
            // The picture lands beside the test executable. The result of save() is not looked at,
            // so a failed write does not fail the case.
            aBox->grab().save(
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("htmlmsgbox.png")));
            aBox->reject();
        });
        const int result = box.ShowHtmlMessage(
            nullptr, QStringLiteral("<b>Disk</b> full"), ntError, title, QString(), true, false, {}, false);
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(seen, caption);
        QVERIFY(iconShown);
    }

    void msgBoxStyleSheetAndLinks()
    {
        TfrmKzHtmlMsgBox box(nullptr);
        QStringList clicked;
        auto guard = BrcTest::OnModal<TfrmKzHtmlMsgBox>([&](TfrmKzHtmlMsgBox* aBox) {
            // Emitting the signal directly stands in for a click on the link, which would need the
            // link's position in the laid-out text.
            Q_EMIT aBox->pnlMsg()->anchorClicked(QUrl(QStringLiteral("https://example.com/a")));
            aBox->accept();
        });
        box.ShowHtmlMessage(
            nullptr, QStringLiteral("<a href=\"https://example.com/a\">a</a>\r\n"), ntInfo, QString(),
            QStringLiteral("p { margin: 0; }"), true, false, [&](const QString& aUrl) { clicked << aUrl; },
            false);
        // The sheet passed in is added after the default one, with a line break between them; it
        // does not replace it.
        QCOMPARE(box.StyleSheetText(),
            TfrmKzHtmlMsgBox::DefaultStyleSheet() + QStringLiteral("\np { margin: 0; }"));
        QCOMPARE(clicked, QStringList { QStringLiteral("https://example.com/a") });
        // Line breaks are removed from the message; its source is what is kept.
        QCOMPARE(box.HtmlMessage(), QStringLiteral("<a href=\"https://example.com/a\">a</a>"));
    }

    void msgBoxCopiesWithCtrlCOnly()
    {
        TfrmKzHtmlMsgBox box(nullptr);
        // Set without ShowHtmlMessage and shown with show(), which does not block, so the keys can
        // be sent from the test body and no modal callback is needed.
        box.SetHtmlMessage(QStringLiteral("<p>source</p>"));
        box.show();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // The known text "before" makes a wrong copy visible: Ctrl+Shift+C must leave it in place,
        // and only then is plain Ctrl+C expected to replace it with the HTML source, tags
        // included.
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("<p>source</p>"));
    }

    void textViewerClosesWithEscape()
    {
        // ShowModalTextEditor is given only a text and returns only a result, so the callback is
        // where the test gets hold of the form.
        auto guard = BrcTest::OnModal<TfrmKzModalTextEditor>(
            [](TfrmKzModalTextEditor* aForm) { QTest::keyClick(aForm, Qt::Key_Escape); });
        QCOMPARE(ShowModalTextEditor(QStringLiteral("text")), int(QDialog::Rejected));
    }

    void dateTimePicker_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK on the first row") << true;
        QTest::newRow("cancelled") << false;
    }
    void dateTimePicker()
    {
        QFETCH(bool, confirm);
        QStringList rows;
        auto guard = BrcTest::OnModal<TfrmKzDateTimeSelection>([&](TfrmKzDateTimeSelection* aForm) {
            for (int i = 0; i < aForm->treeList()->topLevelItemCount(); ++i)
                rows << aForm->treeList()->topLevelItem(i)->text(0);
            aForm->grab().save(
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("datetimepicker.png")));
            // The key goes to the list, not the form, and no arrow key comes before it: Return has
            // to take the first row as it stands when the dialog opens.
            QTest::keyClick(aForm->treeList(), confirm ? Qt::Key_Return : Qt::Key_Escape);
        });
        // The clock may tick while the dialog is open. Taking the time before and after lets the
        // result match either one, where a single reading would fail now and then at a change of
        // second.
        const QString before = FormatDateTime(QStringLiteral("c"), Now());
        const QString result = SelectDateTimeFormat(nullptr);
        const QString after = FormatDateTime(QStringLiteral("c"), Now());
        // Every row reads differently (the locale's short date may equal
        // "dd/mm/yy"); the long form reads like "Mon 14 Dec 2026".
        QVERIFY2(rows.size() >= 7 && QSet<QString>(rows.begin(), rows.end()).size() == rows.size(),
            qPrintable(rows.join(u'|')));
        // The C locale gives English day and month names whatever the user's locale is.
        // Yesterday's date is accepted too, for a run in which midnight passes between filling the
        // rows and this line.
        const QString day = QLocale::c().toString(QDate::currentDate(), QStringLiteral("ddd d MMM yyyy"));
        QVERIFY2(rows.contains(day)
                || rows.contains(QLocale::c().toString(
                    QDate::currentDate().addDays(-1), QStringLiteral("ddd d MMM yyyy"))),
            qPrintable(rows.join(u'|')));
        QVERIFY(!rows.join(u'|').contains(QStringLiteral(" of ")));
        // Return must yield the first row's text, which is the "c" format; Escape must yield an
        // empty string.
        if (confirm)
            QVERIFY2(result == before || result == after, qPrintable(result));
        else
            QCOMPARE(result, QString());
    }
};

BRC_TEST_MAIN_WIDGETS(TestKzUtilityDialogs)
#include "tst_KzUtilityDialogs.moc"
