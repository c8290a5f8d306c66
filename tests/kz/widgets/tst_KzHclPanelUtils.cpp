// HTML panels: a page downloaded on a worker thread from a stand-in server
// on a loopback port and shown in the panel; one download per panel at a
// time; a panel closed before the page arrives; the error page; scrolling to
// the end.

#include "BrcLoopbackHttp.h"
#include "BrcTest.h"

#include "kz/widgets/KzHclUtilsU.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

class TestKzHclPanelUtils : public QObject {
    Q_OBJECT

    static std::unique_ptr<BrcTest::TLoopbackHttpServer> Server()
    {
        auto s = std::make_unique<BrcTest::TLoopbackHttpServer>();
        s->Handler = [](const BrcTest::THttpRequest& r) {
            if (r.Path() == QLatin1String("/news"))
                return BrcTest::THttpAnswer { 200, "<h2>What is new</h2><p>Faster maps.</p>", "text/html" };
            return BrcTest::THttpAnswer { 503, "", "text/plain" };
        };
        return s;
    }

private Q_SLOTS:
    void pageShownOnce()
    {
        auto server = Server();
        QVERIFY(server->Listen());
        QTextBrowser panel;
        const QUrl url(server->BaseUrl() + QStringLiteral("/news"));
        TKzHclPanelUtils::AsyncDownloadAndShowHtml(url, &panel, QString(), QString());
        QVERIFY(TKzHclPanelUtils::IsDownloading(&panel));
        TKzHclPanelUtils::AsyncDownloadAndShowHtml(url, &panel, QString(), QString()); // running: nothing
        QTRY_VERIFY_WITH_TIMEOUT(!TKzHclPanelUtils::IsDownloading(&panel), 15000);
        QCOMPARE(panel.toPlainText(), QStringLiteral("What is new\nFaster maps."));
        QCOMPARE(panel.property("CurrentFile").toString(), url.toString());
        QCOMPARE(server->Requests.size(), 1);
    }

    void errorPage()
    {
        auto server = Server();
        QVERIFY(server->Listen());
        QTextBrowser panel;
        const QUrl url(server->BaseUrl() + QStringLiteral("/down"));
        TKzHclPanelUtils::AsyncDownloadAndShowHtml(url, &panel, QStringLiteral("<h3>Could not load:</h3>"),
            QStringLiteral("<a href=\"{{URL}}\">Open in the browser</a>"));
        QTRY_VERIFY_WITH_TIMEOUT(!TKzHclPanelUtils::IsDownloading(&panel), 15000);
        QCOMPARE(panel.toPlainText(),
            QStringLiteral("Could not load:\nthe server 127.0.0.1 answered with an error (HTTP status 503)\n"
                           "Open in the browser"));
        QVERIFY(panel.toHtml().contains(QStringLiteral("href=\"%1\"").arg(url.toString())));
    }

    // The panel goes away while its page is on the way: nothing is shown and
    // nothing fails; a new panel downloads as usual.
    void panelClosedBeforeThePageArrives()
    {
        auto server = Server();
        QVERIFY(server->Listen());
        const QUrl url(server->BaseUrl() + QStringLiteral("/news"));
        auto* panel = new QTextBrowser;
        TKzHclPanelUtils::AsyncDownloadAndShowHtml(url, panel, QString(), QString());
        delete panel;
        QTRY_COMPARE_WITH_TIMEOUT(server->Requests.size(), 1, 15000);
        QTextBrowser next;
        TKzHclPanelUtils::AsyncDownloadAndShowHtml(url, &next, QString(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!TKzHclPanelUtils::IsDownloading(&next), 15000);
        QCOMPARE(next.toPlainText(), QStringLiteral("What is new\nFaster maps."));
    }

    void scrollToBottom()
    {
        QTextBrowser panel;
        panel.resize(200, 100);
        QString html;
        for (int i = 0; i < 100; ++i)
            html += QStringLiteral("<p>line %1</p>").arg(i);
        panel.setHtml(html);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(panel.verticalScrollBar()->maximum() > 0);
        TKzHclPanelUtils::ScrollToBottom(&panel);
        QCOMPARE(panel.verticalScrollBar()->value(), panel.verticalScrollBar()->maximum());
    }
};

BRC_TEST_MAIN_WIDGETS(TestKzHclPanelUtils)
#include "tst_KzHclPanelUtils.moc"
