// Resting the mouse on a link in a topic's document shows its address as a
// tooltip, word for word. A map is outside input: an address that reads as a
// picture tag naming a file (a named pipe nobody writes to, /dev/zero, a
// large file) opens no file, and the editor goes on answering.

#include "BrcFileOpenWatch.h"
#include "DocEditorShellSupport.h"

#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>
#include <sys/stat.h>

using namespace DocShell;

class TestDocEditorLinkTips : public QObject {
    Q_OBJECT
    std::unique_ptr<TEditorHost> FHost;

private Q_SLOTS:
    void initTestCase() { FHost = std::make_unique<TEditorHost>(); }
    void cleanupTestCase() { FHost.reset(); }

    void linkAddressOpensNoFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("pipe") << u"pipe"_qs;
        QTest::newRow("zero") << u"zero"_qs;
        QTest::newRow("large") << u"large"_qs;
    }
    void linkAddressOpensNoFile()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = BrcTest::MakeCostlyFile(QDir(dir.path()), file);
        QVERIFY(!target.isEmpty());
        const QString empty = dir.filePath(QStringLiteral("empty"));
        QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
        const QString address = QStringLiteral("<img src=\"%1\">").arg(target);

        TEditorHost& h = *FHost;
        h.Load(
            (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><t>Read </t>"
                            "<t href=\"")
                + address.toHtmlEscaped()
                + QStringLiteral("\" u=\"1\">the linked words</t><t> here</t></p></rvxml>"))
                .toUtf8());
        const int at = h.Find(QStringLiteral("linked"));
        QVERIFY(at > 0);
        QTextCursor mid(h.Doc());
        mid.setPosition(at + 3);
        QCOMPARE(mid.charFormat().anchorHref(), address);

        BrcTest::TFileOpenWatch watch({ target }, empty);
        const QPoint over = h.Edit()->cursorRect(mid).center();
        QHelpEvent tip(QEvent::ToolTip, over, h.Edit()->viewport()->mapToGlobal(over));
        QApplication::sendEvent(h.Edit()->viewport(), &tip);
        QTRY_VERIFY(QToolTip::isVisible());
        // The address shows as it stands, its tag as letters.
        const QString shown = QToolTip::text();
        QVERIFY2(watch.Opened().isEmpty(), qPrintable(watch.Opened().join(u' ')));
        QVERIFY2(!shown.contains(QStringLiteral("<img")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("&lt;img src=\"") + target + QStringLiteral("\"&gt;")),
            qPrintable(shown));
        QToolTip::hideText();
        // The editor goes on: a key types into the document.
        h.Focus();
        h.Key(QKeySequence(Qt::Key_End));
        QTest::keyClicks(h.Edit(), QStringLiteral("!"));
        QVERIFY2(
            h.Doc()->toPlainText().endsWith(QStringLiteral("here!")), qPrintable(h.Doc()->toPlainText()));
        QCOMPARE(QApplication::focusWidget(), h.Edit());
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorLinkTips)

#include "tst_DocEditorLinkTips.moc"
