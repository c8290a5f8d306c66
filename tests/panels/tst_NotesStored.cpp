// A topic's stored notes coming into the notes panel: long notes are read
// beside the window and put in in slices, the panel shows what is beyond the
// editor's limits read-only and never writes it back, and a hidden panel
// reads nothing until it shows. The panel is docked in a main window, its
// map registered as the program registers it.

#include "NotesShellSupport.h"

#include "kz/mtUiServices.h"
#include "kz/widgets/mtDockablePanel.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "panels/mtAppSidebarsU.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "panels/notes/mtNotesLoaderU.h"
#include "platform/rtf/mtRtfWriter.h"

#include <QBuffer>
#include <QMainWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QThreadPool>
#include <QTimer>

namespace {

using NotesShell::TNotesTuning;
using NotesShell::TWorkerHold;

// Notes as a word processor hands them over: three paragraphs, one with a
// bold word, a list of two items and a table of two cells, written as RTF.
QByteArray RichNotes()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("First paragraph"));
    c.insertBlock();
    c.insertText(QStringLiteral("Second with "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("bold"), bold);
    c.insertText(QStringLiteral(" words"), QTextCharFormat());
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDisc);
    c.insertList(list);
    c.insertText(QStringLiteral("Item one"));
    c.insertBlock();
    c.insertText(QStringLiteral("Item two"));
    c.insertBlock(QTextBlockFormat());
    QTextTable* table = c.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("cell one"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("cell two"));
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("Last"));
    return TmtRtfWriter::Write(&doc);
}

QByteArray Rtf(const QByteArray& aBody) { return "{\\rtf1\\ansi " + aBody + "}"; }

// A PNG of aSide x aSide pixels, as RTF carries it.
QByteArray RtfPicture(int aSide)
{
    QImage image(aSide, aSide, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return "{\\pict\\pngblip\\picw" + QByteArray::number(aSide) + "\\pich" + QByteArray::number(aSide) + " "
        + png.toHex() + "}";
}

} // namespace

class TestNotesStored : public QObject {
    Q_OBJECT
    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;
    std::unique_ptr<QMainWindow> FWindow;
    TmtDockablePanel* FPanel = nullptr;
    std::unique_ptr<TMindMap> FMap;
    TmmTopic* FA = nullptr;
    TmmTopic* FB = nullptr;

    TfrmNotesSidebar* Side() const { return TfrmNotesSidebar::Instance(); }
    TmtNotesEditor* Ed() const { return Side()->Editor(); }

    void Select(TmmTopic* aTopic)
    {
        TmtUpdateScope scope(FMap.get());
        FMap->SelectSingleGlyph(aTopic);
    }

    // The event loop until the notes are in (a bounded wait).
    bool WaitLoaded() const
    {
        return QTest::qWaitFor([this] { return !Ed()->Loader()->Loading(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        FGuard = std::make_unique<TmtUiServiceGuard>(&FUi);
        GetAppSetting().EnableDocLiveSpelling = false;
    }

    void init()
    {
        FMap = std::make_unique<TMindMap>(true, true);
        {
            TmtUpdateScope scope(FMap.get());
            TmmTopic* root = FMap->AddRootTopic();
            root->SetShapeText(QStringLiteral("Root"));
            for (const char* name : { "Alpha", "Beta" }) {
                auto* t = new TmmTopic(FMap.get());
                root->InsertSubTopicBefore(t, nullptr);
                t->SetShapeText(QString::fromLatin1(name));
            }
        }
        FA = FMap->GetRootTopic()->GetFirstChild();
        FB = FA->GetNextSibling();
        FWindow = std::make_unique<QMainWindow>();
        FWindow->resize(900, 600);
        FWindow->setCentralWidget(new QWidget);
        FPanel = new TmtDockablePanel(QStringLiteral("Notes"), FWindow.get());
        FPanel->setWidget(CreateNotesSidebarWidget());
        FWindow->addDockWidget(Qt::RightDockWidgetArea, FPanel);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        TmtAppSidebars sidebars;
        FMap->RegisterObserver(sidebars.GetSidebarObserver(skNotes));
        FMap->NotifyAfterOpen();
        FMap->NotifyBecomeActive();
        FUi.Toasts.clear();
    }

    void cleanup()
    {
        if (FMap && TfrmNotesSidebar::HasInstance())
            FMap->UnregisterObserver(Side());
        FMap.reset();
        FWindow.reset();
        TmtNotesLoader::Tuning() = TmtNotesLoadTuning();
    }

    // Notes longer than a slice are read on a worker (the window answers
    // while it reads: the editor is read-only and empty meanwhile) and go in
    // slice by slice; they then show as the notes read at once show, and can
    // be edited.
    void longNotesComeInSlices_data()
    {
        QTest::addColumn<QByteArray>("notes");
        QTest::addColumn<QString>("text");
        QTest::newRow("word processor notes")
            << RichNotes()
            << u"First paragraph\nSecond with bold words\nItem one\nItem two\n\ncell one\ncell two\nLast"_qs;
        QTest::newRow("text of a very old map") << QByteArray("plain line one\nplain line two\nthree")
                                                << u"plain line one\nplain line two\nthree"_qs;
    }
    void longNotesComeInSlices()
    {
        QFETCH(QByteArray, notes);
        QFETCH(QString, text);
        // At once first, as notes of a few bytes come in.
        FA->AddExtraNotes(notes, text);
        Select(FA);
        QVERIFY(!Ed()->Loader()->Loading());
        QCOMPARE(Ed()->toPlainText(), text);
        const QByteArray atOnce = Ed()->SaveRtf();
        Select(FB);

        TNotesTuning tuning;
        tuning->WholeBytes = 0;
        tuning->PieceCharacters = 1;
        tuning->SliceMs = 0;
        TWorkerHold hold;
        tuning->BeforeReading = [&hold] { hold.Wait(); };
        int slices = 0;
        tuning->AfterSlice = [&slices] { ++slices; };
        Select(FA);
        // The worker is held: the window answers, the editor waits read-only.
        QVERIFY(Ed()->Loader()->Loading());
        QVERIFY(Ed()->isReadOnly());
        QCOMPARE(Ed()->toPlainText(), QString());
        hold.Release();
        QVERIFY(WaitLoaded());
        QVERIFY2(slices > 2, qPrintable(QString::number(slices)));
        QCOMPARE(Ed()->toPlainText(), text);
        QCOMPARE(Ed()->SaveRtf(), atOnce);
        QVERIFY(!Ed()->isReadOnly());
        QVERIFY(!Ed()->document()->isModified());
        QCOMPARE(Side()->ContentMessage(), QString());
        QCOMPARE(Ed()->textCursor().position(), 0);

        // Edited as any notes are.
        Ed()->setFocus();
        QTest::keyClicks(Ed(), QStringLiteral("New "));
        Select(FB);
        QCOMPARE(FA->GetExtraNotesText(), QStringLiteral("New ") + text);
    }

    // What is beyond the editor's limits shows in pieces (a paragraph longer
    // than it takes) or as grey boxes (pictures past its budget), read-only
    // and with a message; the topic keeps its notes as stored, whatever the
    // person does in the panel.
    void beyondTheLimitsIsShownReadOnly_data()
    {
        QTest::addColumn<QByteArray>("notes");
        QTest::addColumn<int>("limit"); // 0 characters, 1 runs, 2 pixels
        QTest::addColumn<QStringList>("paragraphs");
        QTest::addColumn<QString>("message");
        const QString kept = QStringLiteral(" They are kept unchanged in the map and shown read-only.");
        QTest::newRow("a paragraph of 50 characters, 20 taken")
            << Rtf("Short\\par abcdefghij0123456789ABCDEFGHIJ0123456789abcdefghij\\par End") << 0
            << QStringList { u"Short"_qs, u"abcdefghij0123456789"_qs, u"ABCDEFGHIJ0123456789"_qs,
                   u"abcdefghij"_qs, u"End"_qs }
            << u"These notes hold a paragraph longer than the notes editor can edit (over 20 characters or "
               "2,000 pieces of formatting)."_qs
                + kept;
        QTest::newRow("a paragraph of 5 runs, 2 taken")
            << Rtf("one {\\b two} three {\\i four} five") << 1
            << QStringList { u"one two"_qs, u" three four"_qs, u" five"_qs }
            << u"These notes hold a paragraph longer than the notes editor can edit (over 40,000 characters "
               u"or "
               "2 pieces of formatting)."_qs
                + kept;
        QTest::newRow("two pictures, one past 100 pixels")
            << Rtf("a " + RtfPicture(8) + " b " + RtfPicture(8)) << 2
            << QStringList { QString::fromUtf16(u"a \uFFFC b \uFFFC") }
            << u"These notes hold pictures of more than 0 million pixels "
               "together; those past that show as grey boxes."_qs
                + kept;
    }
    void beyondTheLimitsIsShownReadOnly()
    {
        QFETCH(QByteArray, notes);
        QFETCH(int, limit);
        QFETCH(QStringList, paragraphs);
        QFETCH(QString, message);
        TNotesTuning tuning;
        if (limit == 0)
            tuning->ParagraphCharacters = 20;
        else if (limit == 1)
            tuning->ParagraphRuns = 2;
        else
            tuning->PicturePixels = 100;
        FA->AddExtraNotes(notes, QStringLiteral("as stored"));
        const quint64 changes = FMap->GetChangeCount();
        Select(FA);
        QVERIFY(WaitLoaded());
        QStringList shown;
        for (QTextBlock b = Ed()->document()->begin(); b.isValid(); b = b.next())
            shown << b.text();
        QCOMPARE(shown, paragraphs);
        QVERIFY(Ed()->isReadOnly());
        QCOMPARE(Side()->ContentMessage(), message);
        if (limit == 2) {
            // The first picture is there, the second stands as a grey box.
            const QTextDocument* doc = Ed()->document();
            QList<QImage> pictures;
            for (auto it = doc->begin().begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    pictures << doc->resource(QTextDocument::ImageResource,
                                       QUrl(it.fragment().charFormat().toImageFormat().name()))
                                    .value<QImage>();
            QCOMPARE(pictures.size(), 2);
            QCOMPARE(pictures.at(0).pixelColor(4, 4), QColor(0, 128, 255));
            QVERIFY(pictures.at(1).pixelColor(4, 4) != QColor(0, 128, 255));
        }

        // Keys change nothing; a save, another topic and an appended inbox
        // note write nothing.
        Ed()->setFocus();
        QTest::keyClicks(Ed(), QStringLiteral("typed"));
        QTest::keyClick(Ed(), Qt::Key_Delete);
        QVERIFY(!Ed()->document()->isModified());
        FMap->NotifyAboutToSave();
        Side()->AppendStringToNotes(QStringLiteral("inbox note"));
        QCOMPARE(FUi.Toasts.size(), 1);
        QCOMPARE(FUi.Toasts.first().Msg, message);
        Select(FB);
        QCOMPARE(*FA->GetExtraNotes(), notes);
        QCOMPARE(FA->GetExtraNotesText(), QStringLiteral("as stored"));
        QCOMPARE(FMap->GetChangeCount(), changes);
        QCOMPARE(Side()->ContentMessage(), QString());
        QVERIFY(!Ed()->isReadOnly());
    }

    // A hidden panel reads nothing for the topic selected; it reads the
    // notes when it shows, or when a command needs them.
    void hiddenPanelReadsNothing()
    {
        FA->AddExtraNotes(Rtf("Alpha's notes"), QStringLiteral("Alpha's notes"));
        FPanel->hide();
        Select(FA);
        QCOMPARE(Side()->Topic(), FA);
        QVERIFY(!Side()->NotesRead());
        QVERIFY(!Ed()->toPlainText().contains(QStringLiteral("Alpha")));
        Side()->ReadNotesFromSelectedTopic(true);
        QVERIFY(!Side()->NotesRead());

        FPanel->show();
        QVERIFY(Side()->NotesRead());
        QCOMPARE(Ed()->toPlainText(), QStringLiteral("Alpha's notes"));

        // Hidden again, a command that needs the notes reads them.
        FPanel->hide();
        Select(FB);
        FB->AddExtraNotes(Rtf("Beta's notes"), QStringLiteral("Beta's notes"));
        Select(FA);
        Select(FB);
        QVERIFY(!Side()->NotesRead());
        Side()->AppendStringToNotes(QStringLiteral("appended"));
        QCOMPARE(FB->GetExtraNotesText(), QStringLiteral("Beta's notes\nappended"));
    }

    // A key pressed while long notes come in waits for the rest of them and
    // then goes where the caret is.
    void keyWaitsForTheRest()
    {
        TNotesTuning tuning;
        tuning->WholeBytes = 0;
        tuning->PieceCharacters = 1;
        tuning->SliceMs = 0;
        TWorkerHold hold;
        tuning->BeforeReading = [&hold] { hold.Wait(); };
        FA->AddExtraNotes(Rtf("one\\par two\\par three"), QStringLiteral("one\ntwo\nthree"));
        Select(FA);
        QVERIFY(Ed()->Loader()->Loading());
        Ed()->setFocus();
        // The worker goes on once the key waits for it.
        QTimer::singleShot(0, [&hold] { hold.Release(); });
        QTest::keyClick(Ed(), Qt::Key_X);
        QVERIFY(!Ed()->Loader()->Loading());
        QCOMPARE(Ed()->toPlainText(), QStringLiteral("xone\ntwo\nthree"));
        Select(FB);
        QCOMPARE(FA->GetExtraNotesText(), QStringLiteral("xone\ntwo\nthree"));
    }

    // Another topic selected while notes come in: they stop, the other
    // topic's notes show, and nothing is written.
    void anotherTopicStopsTheLoad()
    {
        TNotesTuning tuning;
        tuning->WholeBytes = 0;
        TWorkerHold hold;
        tuning->BeforeReading = [&hold] { hold.Wait(); };
        const QByteArray notes = Rtf("Alpha's long notes");
        FA->AddExtraNotes(notes, QStringLiteral("Alpha's long notes"));
        const quint64 changes = FMap->GetChangeCount();
        Select(FA);
        QVERIFY(Ed()->Loader()->Loading());
        Select(FB);
        QVERIFY(!Ed()->Loader()->Loading());
        hold.Release();
        // The reading left behind ends and comes back to nobody.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(Side()->Topic(), FB);
        QCOMPARE(Ed()->toPlainText(), QString());
        QVERIFY(!Ed()->isReadOnly());
        QCOMPARE(*FA->GetExtraNotes(), notes);
        QCOMPARE(FMap->GetChangeCount(), changes);
    }
};

BRC_TEST_MAIN_WIDGETS(TestNotesStored)
#include "tst_NotesStored.moc"
