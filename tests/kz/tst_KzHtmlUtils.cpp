// HTML utilities: the fixed templates, escaping and stripping, colours,
// line breaks and HTML detection.

#include "BrcLoopbackHttp.h"
#include "BrcTest.h"

#include "kz/KzBaseHtmlRendererU.h"
#include "kz/KzHtmlUtils.h"
#include "kz/KzShellLauncherU.h"
#include "platform/mtExceptions.h"

#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>

#include <QImage>
#include <QPainter>

#include <QTest>

// Compares the helpers' output with exact strings, then runs the download and link helpers against
// a loopback server and a recording launcher, so that requests and launches can be checked within
// the test.
class TestKzHtmlUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The helpers run while the table is being built, and templates() only compares the finished
    // strings. A crash in a helper therefore shows up here, not under the name of its row.
    void templates_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        // The caller's style follows the fixed colour within the same attribute.
        QTest::newRow("gray span") << TKzHtmlUtils::WrapAsGraySpan(QStringLiteral("x"), QStringLiteral("a:b"))
                                   << QStringLiteral("<span style=\"color:#6e6e6e; a:b\">x</span>");
        // Empty content yields an empty string, not an empty span.
        QTest::newRow("gray span of nothing") << TKzHtmlUtils::WrapAsGraySpan(QString()) << QString();
        QTest::newRow("strong") << TKzHtmlUtils::WrapAsStrongTag(QStringLiteral("t"), QString())
                                << QStringLiteral("<strong style=\"\">t</strong>");
        // With true, text whose first non-blank character opens a tag comes back unchanged,
        // leading blanks included; the next row's plain text gets its paragraph.
        QTest::newRow("p kept") << TKzHtmlUtils::WrapAsPTag(QStringLiteral("  <b>x</b>"), true)
                                << QStringLiteral("  <b>x</b>");
        QTest::newRow("p added") << TKzHtmlUtils::WrapAsPTag(QStringLiteral("x"), true)
                                 << QStringLiteral("<p>x</p>");
        QTest::newRow("a") << TKzHtmlUtils::GenATag(QStringLiteral("c"), QStringLiteral("h"))
                           << QStringLiteral("<a href=\"h\">c</a>");
        QTest::newRow("a without caption")
            << TKzHtmlUtils::GenATag(QString(), QStringLiteral("h")) << QString();
        // The text ends at the null character, so the "d" after it is missing from the result.
        QTest::newRow("escape") << TKzHtmlUtils::EscapeHtmlTags(
            QStringLiteral("a<b>&\"c") + QChar(0) + QStringLiteral("d"))
                                << QStringLiteral("a&lt;b&gt;&amp;&quot;c");
        // Only tags are removed; entities stay encoded, so the result is still HTML text and not
        // plain text.
        QTest::newRow("strip") << TKzHtmlUtils::StripHtmlMarkups(QStringLiteral("<b>bold</b> &amp;"))
                               << QStringLiteral("bold &amp;");
        // The native value holds red in its lowest byte and blue in its highest, the reverse of
        // the HTML order: 0x0000FF becomes #FF0000.
        QTest::newRow("red") << TKzHtmlUtils::NativeColorToHtml(0x0000FF) << QStringLiteral("#FF0000");
        // A CR LF pair counts as one break, so the four letters are joined by three tags, not
        // four.
        QTest::newRow("line breaks") << TKzHclUtils::ConvertLinebreaksToBr(QStringLiteral("a\r\nb\nc\rd"))
                                     << QStringLiteral("a<br>b<br>c<br>d");
        // The tab survives, while CR, LF and the character 1 are dropped without a replacement,
        // which joins b and c.
        QTest::newRow("control chars, tab kept")
            << TKzHclUtils::RemoveControlCharactersFromHtml(QStringLiteral("a\tb\r\nc\x01"), false, true)
            << QStringLiteral("a\tbc");
    }
    void templates()
    {
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QCOMPARE(result, expected);
    }

    void colours()
    {
        QCOMPARE(TKzHtmlUtils::HtmlColorToNativeColor(QStringLiteral("#00FF00")), 0x00FF00);
        // Green reads the same in both byte orders, so this blue value is the one that would
        // reveal swapped bytes. It also shows that the # may be left out.
        QCOMPARE(TKzHtmlUtils::HtmlColorToNativeColor(QStringLiteral("0000FF")), 0xFF0000);
        // Short or broken texts are not read past their end.
        QCOMPARE(TKzHtmlUtils::HtmlColorToNativeColor(QStringLiteral("#12")), 0);
        // Broken input gives 0, the same value as black, so a caller can't tell the two apart by
        // the result.
        QCOMPARE(TKzHtmlUtils::HtmlColorToNativeColor(QStringLiteral("#GG0000")), 0);
    }

    void emailAddresses()
    {
        QString a = QStringLiteral("@example.com");
        // Without a user name before the @ there is nothing to embolden: the result is false and
        // the string, which is edited in place, stays as it was.
        QVERIFY(!TKzHtmlUtils::BoldUserNameOfEmailAddress(a));
        QCOMPARE(a, QStringLiteral("@example.com"));
        QString b = QStringLiteral("ann@example.com");
        QVERIFY(TKzHtmlUtils::BoldUserNameOfEmailAddress(b));
        QCOMPARE(b, QStringLiteral("<b>ann</b>@example.com"));
        QString c = QStringLiteral("ann@example.com");
        QVERIFY(TKzHtmlUtils::GrayOutDomainNameOfEmailAddress(c));
        // The grey part begins at the @ itself. The blank after the semicolon is where
        // WrapAsGraySpan would put an extra style.
        QCOMPARE(c, QStringLiteral("ann<span style=\"color:#6e6e6e; \">@example.com</span>"));
    }

    void centredPage()
    {
        const QString page = TKzHtmlUtils::WrapAsCenteredHtmlPage(QStringLiteral("Hi"), QString(), 0);
        // An empty title must still replace its placeholder, or the braces would show up in the
        // page.
        QVERIFY(!page.contains(QStringLiteral("{{")));
        QVERIFY(page.contains(QStringLiteral("<title></title>")));
        QVERIFY(page.contains(QStringLiteral("\r\n  Hi\r\n")));
        const QString reload
            = TKzHtmlUtils::WrapAsCenteredHtmlPage(QStringLiteral("x"), QStringLiteral("T"), 5);
        QVERIFY(reload.contains(QStringLiteral("<meta http-equiv=\"refresh\" content=\"5\"/>")));
    }

    void htmlDetection()
    {
        QVERIFY(TKzHclUtils::IsHtml(QStringLiteral("   <p>x</p>")));
        QVERIFY(!TKzHclUtils::IsHtml(QStringLiteral("   ")));
        QVERIFY(!TKzHclUtils::IsHtml(QString()));
        QCOMPARE(
            TKzHclUtils::ExtractTextFromHtml(QStringLiteral("<p>a <b>b</b></p>")), QStringLiteral("a b"));
        // A lone < followed by a blank starts no tag, so the text passes through whole.
        QCOMPARE(TKzHclUtils::ExtractTextFromHtml(QStringLiteral("a < b")), QStringLiteral("a < b"));
    }

    void rendererParsesOnlyChangedText()
    {
        TKzHtmlRenderer r(BrcTest::TestFontFamily(), {});
        int parses = 0;
        QObject::connect(r.Document(), &QTextDocument::contentsChanged, [&] { ++parses; });
        QVERIFY(r.ParseHtmlString(QStringLiteral("<b>x</b>"), true));
        // One parse may emit contentsChanged several times, so the later checks compare with this
        // count and not with 1.
        const int once = parses;
        QVERIFY(once > 0);
        // With true, an unchanged text is not parsed again, yet the call still reports success.
        // Passing false below forces a new parse.
        QVERIFY(r.ParseHtmlString(QStringLiteral("<b>x</b>"), true));
        QCOMPARE(parses, once);
        r.ParseHtmlString(QStringLiteral("<b>x</b>"), false);
        QVERIFY(parses > once);
        // Both start at -1, so the check for positive sizes fails if either is left unwritten.
        int w = -1;
        int h = -1;
        r.CalcCanvasSize(w, h, 0, 0);
        QVERIFY(w > 0 && h > 0);
    }

    void rendererAsksForImagesOnce()
    {
        int asked = 0;
        TKzHtmlRenderer r(QString(), [&](const QString& aSrc) {
            ++asked;
            QImage img(8, 8, QImage::Format_ARGB32);
            // The colour depends on the source passed in: a red pixel later proves that "/red"
            // arrived unchanged, blue would mean another text, and white that nothing was drawn.
            img.fill(aSrc == QStringLiteral("/red") ? Qt::red : Qt::blue);
            return img;
        });
        QVERIFY(r.ParseHtmlString(QStringLiteral("<img src=\"/red\"/><img src=\"/red\"/>"), true));
        QImage canvas(40, 20, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        {
            // The block ends the painter before the canvas is read or painted on again.
            QPainter p(&canvas);
            r.DrawParsedHtml(&p, QRect(0, 0, 40, 20));
        }
        // Two tags with the same source cost one request, because the picture is kept between
        // uses.
        QCOMPARE(asked, 1);
        QCOMPARE(canvas.pixelColor(2, 2), QColor(Qt::red));
        // After a reset the pictures are asked for again when drawn.
        r.ResetCachedImages();
        {
            QPainter p(&canvas);
            r.DrawParsedHtml(&p, QRect(0, 0, 40, 20));
        }
        // 2 and not 3: after the reset, both tags again share a single request.
        QCOMPARE(asked, 2);
    }

    // A page as servers send it (not well-formed XML) read after its download.
    void downloadedPageElements()
    {
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [](const BrcTest::THttpRequest& r) {
            if (r.Path() == QLatin1String("/page"))
                return BrcTest::THttpAnswer { 200,
                    "<!DOCTYPE html><html><head><meta charset=utf-8><title>News</title>"
                    "<script>var a = '<div class=\"notes\">x</div>';</script></head><body>"
                    "<!-- <div class=notes>comment</div> -->"
                    "<div class=\"notes other\"><p>Not this one</div>"
                    "<DIV CLASS=notes>  <p>Version 9.9 &amp; more<br>second line<p>third</DIV>"
                    "<a href='/download?x=1&amp;y=2'>Download</a></body></html>",
                    "text/html; charset=utf-8" };
            // Every path but /page gets this answer; the /missing requests below rely on it.
            return BrcTest::THttpAnswer { 404, "", "text/plain" };
        };
        QVERIFY(server.Listen());
        const QString page
            = TKzHclUtils::DownloadHtmlPageAsString(QUrl(server.BaseUrl() + QStringLiteral("/page")));
        const auto doc = TKzHclUtils::ParseHtml(page);
        // Three lookalikes come first and must be passed over: the div in the script string, the
        // one in the comment, and the one whose class is "notes other". The match is the
        // upper-case DIV with the unquoted class. The node pointers point into the tree that doc
        // owns, so doc must outlive them.
        const TKzHtmlNode* notes = TKzHclUtils::FindChildElementByTagClass(
            doc.get(), QStringLiteral("div"), QStringLiteral("notes"));
        QVERIFY(notes);
        const TKzHtmlNode* text = TKzHclUtils::GetFirstTextChild(notes);
        QVERIFY(text);
        // The text is trimmed, its entity is decoded, and it stops at the br.
        QCOMPARE(text->Text, QStringLiteral("Version 9.9 & more"));
        // The second p closes the first one, which has no end tag, so they are siblings; the
        // blanks before the first add no node.
        QCOMPARE(notes->Children.size(), size_t(2)); // the two paragraphs
        QCOMPARE(TKzHclUtils::GetFirstTextChild(notes->Children[1].get())->Text, QStringLiteral("third"));
        // Tag and attribute names match in either case, and an empty class name accepts an element
        // without a class.
        const TKzHtmlNode* link
            = TKzHclUtils::FindChildElementByTagClass(doc.get(), QStringLiteral("A"), QString());
        QVERIFY(link);
        QCOMPARE(link->Attribute(QStringLiteral("HREF")), QStringLiteral("/download?x=1&y=2"));
        QVERIFY(!TKzHclUtils::FindChildElementByTagClass(
            doc.get(), QStringLiteral("div"), QStringLiteral("none")));
        QVERIFY(!TKzHclUtils::GetFirstTextChild(nullptr));

        const QUrl missing(server.BaseUrl() + QStringLiteral("/missing"));
        // With true, a failed download gives empty bytes; with false, the same address raises an
        // exception.
        QVERIFY(TKzHclUtils::DownloadBinAsBytes(missing, true).isEmpty());
        try {
            TKzHclUtils::DownloadBinAsBytes(missing, false);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(
                e.Message(), QStringLiteral("the server 127.0.0.1 answered with an error (HTTP status 404)"));
        }
        QCOMPARE(
            TKzHclUtils::DownloadBinAsBytes(QUrl(server.BaseUrl() + QStringLiteral("/page")), false).left(15),
            QByteArray("<!DOCTYPE html>"));
    }

    void linkedFilesShown()
    {
        QTemporaryDir dir;
        // The blank in the name checks that the path survives the trip through a URL and back.
        const QString file = dir.filePath(QStringLiteral("notes 1.txt"));
        QFile f(file);
        // Opening for writing creates the file, which must exist for the call below to succeed.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        TKzRecordingShellLauncher launcher;
        launcher.DBusResult = true;
        // Declared after the launcher, so the guard is destroyed first and never outlives the
        // object it points to.
        TKzShellLauncherGuard guard(&launcher);
        QVERIFY(TKzHclUtils::TryShowLinkedFileInExplorer(QUrl::fromLocalFile(file).toString()));
        QCOMPARE(launcher.DBusCalls.size(), 1);
        QCOMPARE(launcher.DBusCalls[0].member(), QStringLiteral("ShowItems"));
        // A plain path works as well as a file URL. A folder is opened itself, whereas a file goes
        // through the ShowItems call on D-Bus.
        QVERIFY(TKzHclUtils::TryShowLinkedFileInExplorer(dir.path()));
        QCOMPARE(launcher.OpenedUrls, QList<QUrl> { QUrl::fromLocalFile(dir.path()) });
        QVERIFY(!TKzHclUtils::TryShowLinkedFileInExplorer(dir.filePath(QStringLiteral("gone.txt"))));
        QVERIFY(!TKzHclUtils::TryShowLinkedFileInExplorer(QStringLiteral("https://example.org/x")));
        // Still 1: neither the folder nor the two refused links led to a D-Bus call.
        QCOMPARE(launcher.DBusCalls.size(), 1);

        // The click handler does pass a web address to the launcher, unlike
        // TryShowLinkedFileInExplorer, which returns false for one.
        TKzHclUtils::HtLabelDefaultUrlClickEventHandler(QStringLiteral("https://example.org/page"));
        QCOMPARE(launcher.OpenedUrls.last(), QUrl(QStringLiteral("https://example.org/page")));
    }
};

BRC_TEST_MAIN(TestKzHtmlUtils)
#include "tst_KzHtmlUtils.moc"
