// Content kept as the person wrote it, on the real shell: a caption edited
// in the outline keeps its line breaks in the saved file; a control
// character (from a paste) no longer stops the save: it is left out, the
// person is told once which topic lost it; View > Homemap on a fresh profile
// opens the home map the program ships; the shipped maps read top-down on
// screen in the order they are written for; File > Open without a documents
// folder starts in the home folder with no stray file name.

#include "BrcShellHost.h"

#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppFormatU.h"
#include "kz/widgets/KzWidgetUiServiceU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "storage/mmXmlStorerU.h"
#include "view/outline/OutlineViewFormU.h"
#include "view/outline/mtOutlineDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>

using namespace ShellTest;

namespace {

// The folder the build writes the program's maps into (beside the program).
QString BuiltMapsFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../src"); }

// The topic's lines joined by "/".
QString KeptLines(const TmmTopic* aTopic) { return aTopic->GetText().join(QLatin1Char('/')); }

// aTopic and its sub-topics as they show on screen: each topic's children
// from the top down by their laid-out positions; for the central topic the
// right side, "|", then the left side.
QString ScreenTree(const TmmTopic* aTopic)
{
    QString s = KeptLines(aTopic);
    std::vector<const TmmTopic*> right, left;
    for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        (aTopic->IsRoot() && c->GetSide() == msLeft ? left : right).push_back(c);
    const auto byTop = [](const TmmTopic* a, const TmmTopic* b) { return a->GetTop() < b->GetTop(); };
    std::sort(right.begin(), right.end(), byTop);
    std::sort(left.begin(), left.end(), byTop);
    QStringList r, l;
    for (const TmmTopic* c : right)
        r << ScreenTree(c);
    for (const TmmTopic* c : left)
        l << ScreenTree(c);
    if (!r.isEmpty() || !l.isEmpty())
        s += u'(' + r.join(u',') + (l.isEmpty() ? QString() : u'|' + l.join(u',')) + u')';
    return s;
}

std::unique_ptr<TMindMap> ReadBack(const QString& aFile)
{
    TmmXmlStorer storer;
    storer.SetShowAlerts(false);
    return storer.LoadFromFile(aFile, QString());
}

QString KeptShot(const QString& aName)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir + u'/' + aName;
}

} // namespace

class TestKeptContent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Ctrl+Shift+O shows the outline, F2 edits the selected topic there, and
    // Ctrl+S saves: the file holds the lines the person sees.
    void outlineEditKeepsLineBreaksInTheFile_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed"); // "|" stands for Shift+Enter, "#" for Backspace
        QTest::addColumn<QString>("saved");
        QTest::newRow("a two-line caption, its time changed")
            << u"Team Meeting\r\nMonday 9:00"_qs << u"####10:30"_qs << u"Team Meeting/Monday 10:30"_qs;
        QTest::newRow("a line break typed with Shift+Enter")
            << u"Alpha"_qs << u" plan|second line"_qs << u"Alpha plan/second line"_qs;
    }
    void outlineEditKeepsLineBreaksInTheFile()
    {
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lines.vbrk"));
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { caption });
        TmmTopic* topic = h.Selected();
        QCOMPARE(topic->GetText().join(u"\r\n"_qs), caption);
        QVERIFY(AppDocs().SaveToFile(map, file, false));

        h.Key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        TfrmOutlineView* outline = h.Cntr()->GetOutlineView();
        QVERIFY(outline && h.Cntr()->IsOutlineViewActive());
        h.Key(Qt::Key_F2);
        TOutlineEditLink* editor = outline->Delegate()->Editor();
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        h.Key(Qt::Key_End, Qt::ControlModifier);
        for (const QChar c : typed) {
            if (c == u'|')
                h.Key(Qt::Key_Return, Qt::ShiftModifier);
            else if (c == u'#')
                h.Key(Qt::Key_Backspace);
            else
                QTest::keyClicks(QApplication::focusWidget(), QString(c));
        }
        h.Main->grab().save(KeptShot(QStringLiteral("outline_two_lines_editing.png")));
        h.Key(Qt::Key_Return);
        QVERIFY(!outline->IsEditing());
        QCOMPARE(KeptLines(topic), saved);
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(map->GetStatus(), dsUnmodified);

        std::unique_ptr<TMindMap> back = ReadBack(file);
        QVERIFY(back);
        QCOMPARE(KeptLines(back->GetRootTopic()->GetFirstChild()), saved);
    }

    // A caption, a hyperlink or a tag with a character a map file cannot
    // hold saves; the file lacks only that character; one message names the
    // topic and the part; the map holds what the file holds, so the next
    // save says nothing.
    void controlCharacterSavesAndIsTold_data()
    {
        QTest::addColumn<int>(
            "part"); // 0 the caption, 1 a hyperlink's caption, 2 the tags, 3 the notes' text
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept"); // the part as saved and as the map holds it after the save
        QTest::addColumn<QString>("named");
        QTest::newRow("caption") << 0 << QString::fromUtf16(u"Bud\u0007get 2025") << u"Budget 2025"_qs
                                 << u"the caption of the topic \"Budget 2025\""_qs;
        QTest::newRow("hyperlink") << 1 << QString::fromUtf16(u"Si\u0002te") << u"Site"_qs
                                   << u"a hyperlink of the topic \"Alpha\""_qs;
        QTest::newRow("tags") << 2 << QString::fromUtf16(u"ur\uFFFEgent\r\n\uFFFF\r\nlater")
                              << u"urgent\r\nlater\r\n"_qs << u"the tags of the topic \"Alpha\""_qs;
        QTest::newRow("notes") << 3 << QString::fromUtf16(u"the bell\u0007 rings") << u"the bell rings"_qs
                               << u"the notes of the topic \"Alpha\""_qs;
    }
    // A caption being typed on the map when View > Outline (a menu, which
    // leaves the edit open) shows the outline: the typed text belongs to the
    // topic it was typed for, also when another topic is selected in the
    // outline and the map comes back, and so in the saved file.
    void aCaptionEditLeftForTheOutlineStaysWithItsTopic()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("views.vbrk"));
        TShellHost h;
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha"), QStringLiteral("Beta") });
        TmmTopic* alpha = TopicNamed(map->GetRootTopic(), QStringLiteral("Alpha"));
        TmmTopic* beta = TopicNamed(map->GetRootTopic(), QStringLiteral("Beta"));
        QVERIFY(alpha && beta);
        map->SelectSingleGlyph(alpha);
        h.Canvas()->setFocus();
        h.Key(Qt::Key_F2);
        QVERIFY(h.View()->GetIsEditingText());
        h.Key(Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" edited"));
        h.Act("actOutlineView")->trigger();
        TShellHost::Idle();
        QVERIFY(h.Cntr()->IsOutlineViewActive());
        QCOMPARE(KeptLines(alpha), u"Alpha edited"_qs);
        map->SelectSingleGlyph(beta);
        TShellHost::Idle();
        h.Act("actMindMapView")->trigger();
        TShellHost::Idle();
        QVERIFY(h.Cntr()->IsMindMapViewActive());
        h.Key(Qt::Key_Escape);
        QCOMPARE(KeptLines(alpha), u"Alpha edited"_qs);
        QCOMPARE(KeptLines(beta), u"Beta"_qs);
        QVERIFY(AppDocs().SaveToFile(map, file, false));
        const std::unique_ptr<TMindMap> back = ReadBack(file);
        QVERIFY(back);
        QCOMPARE(Tree(back->GetRootTopic()), u"Plan(Alpha edited,Beta)"_qs);
    }

    void controlCharacterSavesAndIsTold()
    {
        QFETCH(int, part);
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(QString, named);
        const auto partOf = [part](const TmmTopic* aTopic) {
            if (part == 0)
                return aTopic->GetText().join(u"\r\n"_qs);
            if (part == 1)
                return aTopic->GetHyperlinkList()->Items(0)->Caption();
            if (part == 3)
                return aTopic->GetExtraNotesText();
            return aTopic->GetTags()->Text();
        };
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bell.vbrk"));
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        TmmTopic* topic = h.Selected();
        {
            TmtUpdateScope scope(map);
            if (part == 0)
                AppFormat().SetShapeText(text, ctSelected);
            else if (part == 1)
                topic->AddHyperlink(
                    new TmmHyperLink(QStringLiteral("https://example.org/"), text, false), false);
            else if (part == 3)
                topic->AddExtraNotes(QByteArray("{\\rtf1 the bell\\'07 rings}"), text);
            else
                topic->GetTags()->SetText(text);
        }
        h.Ui.FileAnswers = { file };
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages.first().Text,
            QStringLiteral(
                "Characters that a map file cannot hold (control characters, U+FFFE, U+FFFF, halves of "
                "surrogate pairs) were left out when %1 was saved, and removed from the map, in:\n")
                    .arg(file)
                + named);
        QCOMPARE(partOf(topic), kept);
        QCOMPARE(map->GetStatus(), dsUnmodified);
        std::unique_ptr<TMindMap> back = ReadBack(file);
        QVERIFY(back);
        QCOMPARE(partOf(back->GetRootTopic()->GetFirstChild()), kept);

        // Saved again after another edit: nothing more to tell.
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
            AppFormat().SetShapeText(QStringLiteral("Plan B"), ctSelected);
        }
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(map->GetStatus(), dsUnmodified);
        QCOMPARE(h.Ui.Messages.size(), 1);
    }

    // A fresh profile (no documents folder yet): View > Homemap (Alt+Home)
    // copies the home map the program ships into a new documents folder and
    // opens it.
    void homemapOnAFreshProfile()
    {
        const QString docs = QDir::homePath() + QStringLiteral("/Documents");
        QVERIFY(!QFileInfo::exists(docs));
        // The template beside this test program, as the build puts it beside the program.
        const QString tmpl = TmtAppPaths::GetProgramDataFolder() + QStringLiteral("Homemap.vbrk");
        QVERIFY(!QFileInfo::exists(tmpl));
        QVERIFY(QFile::copy(BuiltMapsFolder() + QStringLiteral("/Homemap.vbrk"), tmpl));
        const auto cleanup = qScopeGuard([tmpl, docs] {
            QFile::remove(tmpl);
            QDir(docs).removeRecursively();
        });
        TShellHost h;
        QCOMPARE(GetAppSetting().HomemapFileName, docs + QStringLiteral("/Homemap.vbrk"));
        h.Key(Qt::Key_Home, Qt::AltModifier);
        QVERIFY(h.Map());
        QCOMPARE(h.Map()->GetFileName(), docs + QStringLiteral("/Homemap.vbrk"));
        QCOMPARE(KeptLines(h.Map()->GetRootTopic()), QStringLiteral("Home"));
        QVERIFY(h.Ui.Messages.isEmpty());
        // The copy is the person's own: it saves in place.
        QVERIFY(QFileInfo(h.Map()->GetFileName()).isWritable());
        QVERIFY(!h.Map()->GetIsOriginalFileReadonly());
    }

    // File > Open with the program's own file dialog (not a scripted one) on
    // a profile without a documents folder: it starts in the home folder, its
    // file-name box empty (not "Documents").
    void fileOpenWithoutADocumentsFolder()
    {
        QVERIFY(!QFileInfo::exists(QDir::homePath() + QStringLiteral("/Documents")));
        TShellHost h;
        TmtUiServiceGuard real(&TKzWidgetUiService::Instance());
        QString folder, typed = QStringLiteral("?");
        BrcTest::TWhenModal<QFileDialog> look([&](QFileDialog* d) {
            folder = d->directory().absolutePath();
            if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                typed = edit->text();
            d->grab().save(KeptShot(QStringLiteral("file_open_dialog.png")));
            d->reject();
        });
        h.Key(Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY(look.Seen);
        QCOMPARE(folder, QDir::homePath());
        QCOMPARE(typed, QString());
    }

    // The maps the program ships, opened as a person opens them: each
    // topic's sub-topics read from the top down in the order they are
    // written for ("1. Research" at the top, "5. Launch" at the bottom),
    // wherever the topic lies. The pictures are for a person to look at.
    void shippedMapsReadTopDown_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("screen");
        QTest::newRow("Project Plan")
            << u"Samples/Project Plan.vbrk"_qs
            << u"Website Relaunch(Goals(More visitors from search,Faster pages,A clear way to contact us),"
               "Team(Design: Ana,Content: Ben,Development: Chris)|"
               "Risks(Content late,Budget,Old links break),"
               "Phases(1. Research,2. Design,3. Build,4. Test,5. Launch))"_qs;
        QTest::newRow("Weekly Meeting")
            << u"Samples/Weekly Meeting.vbrk"_qs
            << u"Team Meeting/Monday 9:00(Last week(Release 2.1 shipped,Two support issues closed),"
               "This week(Plan the autumn campaign,Interview candidates)|"
               "Action items(Ana: draft the campaign,Ben: book the rooms,Chris: update the budget),"
               "Decisions(Move the review to Thursdays))"_qs;
        QTest::newRow("Reading Notes")
            << u"Samples/Reading Notes.vbrk"_qs
            << u"How to Take Smart Notes(Main idea(Write to think,One idea per note),"
               "Kinds of notes(Fleeting notes,Literature notes,Permanent notes)|"
               "Questions(How to keep notes findable?),"
               "Habits(Read with a pen,Link new notes to old ones,Review weekly))"_qs;
        QTest::newRow("home map")
            << u"Homemap.vbrk"_qs
            << u"Home(Start here(Alt+Home opens this map,Type over a topic to change it,"
               "Insert: a sub-topic; Enter: one below,Ctrl+H: a link to a file or a page),"
               "Projects(One topic for each project,Its own map: Insert > Create Linked Map),"
               "This week(Three things that matter most,Appointments,Waiting for)|"
               "Areas(Work,Home and family,Health,Learning),"
               "Reference(Notes and links needed often),"
               "Someday / maybe(Ideas to try,Places to visit))"_qs;
    }
    void shippedMapsReadTopDown()
    {
        QFETCH(QString, file);
        QFETCH(QString, screen);
        const QString path = BuiltMapsFolder() + u'/' + file;
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        TShellHost h;
        h.Main->resize(1280, 800);
        QVERIFY(AppDocs().LoadDocFromFile(path, false, false));
        h.Idle();
        QVERIFY(h.Map());
        QCOMPARE(ScreenTree(h.Map()->GetRootTopic()), screen);
        QVERIFY(h.Ui.Messages.isEmpty());
        h.Main->grab().save(KeptShot(
            QStringLiteral("shipped_%1.png").arg(QFileInfo(file).completeBaseName().replace(u' ', u'_'))));
    }
};

BRC_TEST_MAIN_WIDGETS(TestKeptContent)
#include "tst_keptContent.moc"
