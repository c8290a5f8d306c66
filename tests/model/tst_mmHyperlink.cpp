/*
 * Checks hyperlinks on their own and in a list: which link counts as the default, how a link is
 * copied, how a relative path is resolved against a folder and which system image a link gets.
 * Expected image numbers are looked up at run time, because they depend on the system. The folder
 * picker is driven by a scripted UI service that takes its answers from a queue.
 */
#include "BrcTest.h"

#include "kz/mtUiServices.h"
#include "model/topic/mmHyperlinkU.h"

#include <QTemporaryDir>

class TestHyperlink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findDefaultLink()
    {
        TmmHyperlinkList list;
        // The argument says whether the first link may stand in when none is marked as default. An
        // empty list gives null even then.
        QCOMPARE(list.FindDefaultLink(true), nullptr);
        auto* a = new TmmHyperLink(QStringLiteral("https://a.example"), QStringLiteral("a"), false);
        auto* b = new TmmHyperLink(QStringLiteral("https://b.example"), QStringLiteral("b"), false);
        list.Add(a);
        list.Add(b);
        QCOMPARE(list.FindDefaultLink(true), a);
        // Without the fallback only a marked link counts, and so far neither is marked.
        QCOMPARE(list.FindDefaultLink(false), nullptr);
        b->SetIsDefault(true);
        QCOMPARE(list.FindDefaultLink(false), b);
    }

    void setDefaultLinkOfOtherList()
    {
        TmmHyperlinkList list;
        auto* a = new TmmHyperLink(QStringLiteral("x"), QString(), true);
        list.Add(a);
        // Both links start as default, so the list itself does not keep the mark unique when links
        // are added.
        list.Add(new TmmHyperLink(QStringLiteral("y"), QString(), true));
        TmmHyperLink foreign(QStringLiteral("z"), QString(), false);
        // The link passed in is marked without being a member of the list, and the marks of the
        // list's own links are cleared. The list then has no default until one of its members is
        // set.
        list.SetDefaultLink(&foreign);
        QVERIFY(foreign.IsDefault());
        QCOMPARE(list.FindDefaultLink(false), nullptr);
        list.SetDefaultLink(a);
        QCOMPARE(list.FindDefaultLink(false), a);
    }

    void assign()
    {
        TmmHyperLink src(QStringLiteral("https://x.example"), QStringLiteral("X"), true);
        TmmHyperLink dst;
        dst.Assign(src);
        QCOMPARE(dst.Url(), src.Url());
        QCOMPARE(dst.Caption(), src.Caption());
        QVERIFY(dst.IsDefault());
    }

    void absoluteUrl()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("docs")));
        QFile f(dir.filePath(QStringLiteral("docs/plan.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Backslashes in a stored link are accepted, and the result is an absolute path in the
        // system's own form.
        const TmmHyperLink existing(QStringLiteral(".\\docs\\plan.txt"), QString(), false);
        QCOMPARE(existing.GetAbsoluteUrl(dir.path()), QFileInfo(f).absoluteFilePath());
        // A relative path is resolved only if its target exists; otherwise the text comes back
        // unchanged. A path that is already absolute is returned as it is.
        const TmmHyperLink missing(QStringLiteral("docs/none.txt"), QString(), false);
        QCOMPARE(missing.GetAbsoluteUrl(dir.path()), QStringLiteral("docs/none.txt"));
        const TmmHyperLink absolute(QStringLiteral("/etc/hostname"), QString(), false);
        QCOMPARE(absolute.GetAbsoluteUrl(dir.path()), QStringLiteral("/etc/hostname"));
    }

    void systemImageIndex()
    {
        QTemporaryDir dir;
        const QString map = dir.filePath(QStringLiteral("plan.vbrk"));
        // Builds a throwaway link for each address and asks for its image, with the same map file
        // each time.
        auto idx = [&](const char* url) {
            return TmmHyperLink(QString::fromLatin1(url), QString(), false).GetSystemImageIdxByExt(map);
        };

        const int msg = TmmSystemImages::IndexByExt(QStringLiteral(".msg"));
        const int htm = TmmSystemImages::IndexByExt(QStringLiteral(".htm"));
        QVERIFY(htm >= 0);
        // Mail links use the .msg image, or the .eml one where the system has none for .msg.
        // Outlook links have no such second choice.
        QCOMPARE(idx("mailto:someone@example.com"),
            msg >= 0 ? msg : TmmSystemImages::IndexByExt(QStringLiteral(".eml")));
        QCOMPARE(idx("outlook:00000000ABCDEF"), msg);
        QCOMPARE(idx("https://www.example.com/page"), htm);
        // The path does not exist and has no extension, so nothing is left to choose an image by
        // and the result is -1.
        QCOMPARE(idx("/no/such/place/readme"), -1);
        // The extension is enough: the file need not exist, and upper case makes no difference.
        QCOMPARE(idx("/no/such/place/report.PDF"), TmmSystemImages::IndexByExt(QStringLiteral(".pdf")));
        const int folder = idx(dir.path().toUtf8().constData());
        QVERIFY(folder >= 0);
        // An existing folder gets an image of its own, not the one used for web pages.
        QVERIFY(folder != htm);
        QVERIFY(!TmmSystemImages::IconName(folder).isEmpty());
        QCOMPARE(TmmSystemImages::IndexByExt(QStringLiteral(".PDF")),
            TmmSystemImages::IndexByExt(QStringLiteral(".pdf")));
    }

    void selectDirectory()
    {
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        QString chosen = QStringLiteral("/start");
        // No answer is queued yet, which the scripted service treats as a cancel. The variable
        // passed in must then keep its value.
        QVERIFY(!SelectDirectoryW(QStringLiteral("Pick"), QString(), chosen)); // cancelled
        QCOMPARE(chosen, QStringLiteral("/start"));
        ui.FileAnswers << QStringLiteral("/tmp");
        QVERIFY(SelectDirectoryW(QStringLiteral("Pick"), QString(), chosen));
        QCOMPARE(chosen, QStringLiteral("/tmp"));
    }
};

BRC_TEST_MAIN(TestHyperlink)
#include "tst_mmHyperlink.moc"
