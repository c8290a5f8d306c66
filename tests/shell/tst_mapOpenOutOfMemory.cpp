// Memory that runs out while a map opens, on the real shell: the map whose
// views and document were being made is not opened and the person is told so
// with its name; the maps already open stay as they were, and the program
// goes on (the same map opens once memory is there).

#include "BrcShellHost.h"

#include "controller/mtAppDocsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/notes/NotesSidebar.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/mmXmlStorerU.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <new>

using namespace ShellTest;

namespace {

// A map whose central topic has notes and a document, saved with the
// document editor open: opening it shows both.
QString WriteDocumentMap(const QString& aFile)
{
    TMindMap map(true, true);
    {
        TmtUpdateScope scope(&map);
        TmmTopic* root = map.AddRootTopic();
        root->SetShapeText(QStringLiteral("Second map"));
        QTextDocument doc;
        QTextCursor(&doc).insertText(QStringLiteral("The document of the second map"));
        root->Document().EnsureDocContentObjectIsCreated();
        *root->Document().GetDocContent() = TmmDocXml::Write(&doc);
        root->AddExtraNotes("{\\rtf1 Notes of the second map}", QStringLiteral("Notes of the second map"));
        map.SelectSingleGlyph(root);
        map.SetWasDocEditorOpen(true);
    }
    return TmmXmlStorer().SaveToFile(&map, aFile, 3) ? aFile : QString();
}

} // namespace

class TestMapOpenOutOfMemory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { TfrmMMViewCntr::ConstructionProbe() = nullptr; }

    void mapNotOpenedOthersKept()
    {
        QTemporaryDir dir;
        const QString second = WriteDocumentMap(dir.filePath(QStringLiteral("second.vbrk")));
        QVERIFY(!second.isEmpty());
        TShellHost h;
        TMindMap* first = h.NewMapWith(QStringLiteral("First map"), { QStringLiteral("Kept topic") });
        QVERIFY(first->GetIsDirty());
        // The notes panel shown: it follows the map that opens.
        h.Act("actTopicNotes")->trigger();
        TShellHost::Idle();

        // Memory runs out once the second map's views and document are made.
        int probes = 0;
        TfrmMMViewCntr::ConstructionProbe() = [&probes] {
            ++probes;
            throw std::bad_alloc();
        };
        QVERIFY(!AppDocs().LoadDocFromFile(second, true, true));
        QCOMPARE(probes, 1);
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages.first().Text,
            QStringLiteral("The map \"%1\" cannot be opened: memory ran out while it was opened. It was not "
                           "opened; the maps already open are as they were.")
                .arg(second));
        // The first map is the one open, as it was, with its panels.
        QCOMPARE(TmtApp::Instance().GetViewCntrCount(), 1);
        QCOMPARE(h.Map(), first);
        QCOMPARE(Tree(first->GetRootTopic()), QStringLiteral("First map(Kept topic)"));
        QVERIFY(first->GetIsDirty());
        TfrmNotesSidebar* notes = h.Main->findChild<TfrmNotesSidebar*>();
        QVERIFY(!notes || !notes->Topic() || notes->Topic()->GetDoc() == first);
        QCOMPARE(h.Main->windowTitle().contains(QStringLiteral("second")), false);

        // Keys go on working in the first map.
        h.Main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        {
            TmtUpdateScope scope(first);
            first->SelectSingleGlyph(first->GetRootTopic());
        }
        h.Canvas()->setFocus();
        TShellHost::Idle();
        h.Key(Qt::Key_Insert);
        h.Key(Qt::Key_Escape);
        QCOMPARE(first->GetRootTopic()->GetChildCount(false), 2);

        // With memory there again the same map opens, its document shown.
        TfrmMMViewCntr::ConstructionProbe() = nullptr;
        QVERIFY(AppDocs().LoadDocFromFile(second, true, true));
        QCOMPARE(TmtApp::Instance().GetViewCntrCount(), 2);
        QCOMPARE(h.Map()->GetRootTopic()->GetText().join(QString()), QStringLiteral("Second map"));
        TfrmDocEditor* editor = h.Cntr()->findChild<TfrmDocEditor*>();
        QVERIFY(editor);
        QVERIFY(QTest::qWaitFor([editor] { return !editor->IsLoading(); }, 20000));
        QCOMPARE(editor->Editor()->toPlainText(), QStringLiteral("The document of the second map"));
    }
};

BRC_TEST_MAIN_WIDGETS(TestMapOpenOutOfMemory)
#include "tst_mapOpenOutOfMemory.moc"
