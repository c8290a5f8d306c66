// The document editor and what a topic's document cannot hold: pasted text
// with control characters, U+FFFE, U+FFFF or halves of surrogate pairs (as
// RTF's "\u-10240?" and HTML's "&#xD800;" bring them) is written back to the
// topic without them, a notice says how many were taken out, and the editor
// shows what the topic holds.

#include "BrcTest.h"
#include "DocEditorFixture.h"

#include "kz/mtUiServices.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextDocument>

class TestDocEditorLeftOut : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pastedCharactersTheDocumentCannotHoldAreTold_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("told"); // characters the notice names; 0: no notice
        QTest::newRow("plain text") << u"Budget 2025"_qs << u"Budget 2025"_qs << 0;
        QTest::newRow("a control character") << QString::fromUtf16(u"Bud\u0007get") << u"Budget"_qs << 1;
        QTest::newRow("noncharacter and unpaired surrogate") << QString::fromUtf16(u"ha\xD800"
                                                                                   u"lf\uFFFF")
                                                             << u"half"_qs << 2;
    }
    void pastedCharactersTheDocumentCannotHoldAreTold()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QFETCH(int, told);
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TDocEditorFixture f(QSize(900, 500));
        auto* data = new QMimeData;
        data->setText(pasted);
        QGuiApplication::clipboard()->setMimeData(data);
        f.Edit()->setFocus();
        QTest::keyClick(f.Edit(), Qt::Key_V, Qt::ControlModifier);
        // Taken out as part of the paste itself, so that one Undo takes back all of it.
        QCOMPARE(f.Edit()->toPlainText(), kept);
        QVERIFY(f.Editor->SaveToTopic(false));
        if (told == 0) {
            QVERIFY(ui.Toasts.isEmpty());
        } else {
            QCOMPARE(ui.Toasts.size(), 1);
            QCOMPARE(ui.Toasts.first().Msg,
                QStringLiteral("%1 character(s) that a topic's document cannot hold (control characters, "
                               "U+FFFE, U+FFFF, halves of surrogate pairs) were taken out of the document.")
                    .arg(told));
            QCOMPARE(int(ui.Toasts.first().Type), int(ntWarning));
        }
        // The editor shows what the topic holds.
        QCOMPARE(f.Edit()->toPlainText(), kept);
        QTextDocument stored;
        QVERIFY(TmmDocXml::Read(*f.Topic->Document().GetDocContent(), &stored).Ok);
        QCOMPARE(stored.toPlainText(), kept);
        // Written back again after a further edit: nothing more to tell.
        QTest::keyClicks(f.Edit(), QStringLiteral("!"));
        QVERIFY(f.Editor->SaveToTopic(false));
        QCOMPARE(ui.Toasts.size(), told == 0 ? 0 : 1);
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorLeftOut)
#include "tst_docEditorLeftOut.moc"
