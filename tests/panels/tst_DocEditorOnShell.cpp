// The topic document editor inside the real shell: find and replace, a
// document with a footnote, a page-number field, a merged table cell and a
// bookmark through save, reopen and the Word export (read back by
// LibreOffice), and the spelling dialog.

#include "DocEditorShellSupport.h"

#include "kz/widgets/KzProgressWindowU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/docedit/mtDocNoteEditorU.h"
#include "panels/notes/NotesFindDialog.h"
#include "view/base/mtSpellCheckerU.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace DocShell;

namespace {

QByteArray OneParagraph(const QString& aText)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><t>") + aText
        + QStringLiteral("</t></p></rvxml>"))
        .toUtf8();
}

QCheckBox* CheckBoxNamed(QWidget* aParent, const QString& aText)
{
    for (QCheckBox* b : aParent->findChildren<QCheckBox*>())
        if (b->text().remove(QLatin1Char('&')) == aText)
            return b;
    return nullptr;
}

// What LibreOffice reads of aFile, as its flat OpenDocument XML; a null
// string without LibreOffice.
QString ByLibreOffice(const QString& aFile, const QString& aWork)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return QString();
    const QString out = aWork + QStringLiteral("/lo-out");
    QProcess p;
    p.start(soffice,
        { QStringLiteral("-env:UserInstallation=file://") + aWork + QStringLiteral("/lo-profile"),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("fodt"),
            QStringLiteral("--outdir"), out, aFile });
    if (!p.waitForFinished(240000))
        return QStringLiteral("<LibreOffice did not finish>");
    QFile f(out + u'/' + QFileInfo(aFile).completeBaseName() + QStringLiteral(".fodt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<no output>");
}

} // namespace

class TestDocEditorOnShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Ctrl+H, "a" replaced with "b" by Replace All: the matches the options
    // allow, all in one step of the undo.
    void replaceAll_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        QTest::newRow("case and whole word") << true << true << 3 << QStringLiteral("b b b A ab b.");
        QTest::newRow("whole word") << false << true << 4 << QStringLiteral("b b b b ab b.");
        QTest::newRow("case") << true << false << 4 << QStringLiteral("b b b A bb b.");
    }
    void replaceAll()
    {
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(int, count);
        QFETCH(QString, result);
        TEditorHost h;
        h.Load(OneParagraph(QStringLiteral("a b a A ab a.")));
        const QByteArray before = h.Saved();
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_H));
        auto* dlg = h.Editor()->findChild<TfrmNotesFindDialog*>();
        QVERIFY(dlg);
        QTRY_VERIFY(dlg->isVisible());
        QVERIFY(dlg->ReplaceAllButton()->isVisible());
        QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("edtFind")), QStringLiteral("a"));
        QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("edtReplace")), QStringLiteral("b"));
        QCheckBox* caseBox = CheckBoxNamed(dlg, QStringLiteral("Match case"));
        QCheckBox* wordBox = CheckBoxNamed(dlg, QStringLiteral("Whole word"));
        QVERIFY(caseBox && wordBox);
        if (matchCase)
            QTest::mouseClick(caseBox, Qt::LeftButton);
        if (wholeWord)
            QTest::mouseClick(wordBox, Qt::LeftButton);
        QSignalSpy replaced(dlg, &TfrmNotesFindDialog::Replaced);
        dlg->grab().save(ArtifactPath(QStringLiteral("docedit_replace.png")));
        QTest::mouseClick(dlg->ReplaceAllButton(), Qt::LeftButton);
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced.first().first().toInt(), count);
        QCOMPARE(h.Doc()->toPlainText(), result);
        dlg->close();
        h.Focus();
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Doc()->toPlainText(), QStringLiteral("a b a A ab a."));
        QCOMPARE(h.Saved(), before);
    }

    // Replace All of a long document goes in slices with a progress window,
    // the window's thread answering between them: all of it is one step of
    // the undo, and Cancel leaves the document as it was, with nothing to redo.
    void replaceAllInSlices_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("whole") << false;
        QTest::newRow("cancelled") << true;
    }
    void replaceAllInSlices()
    {
        QFETCH(bool, cancel);
        const TmtDocLoadTuning wasLoad = TfrmDocEditor::LoadTuning();
        const TmtDocImportTuning wasImport = MtDocImportTuning();
        const auto restore = qScopeGuard([&] {
            TfrmDocEditor::LoadTuning() = wasLoad;
            MtDocImportTuning() = wasImport;
        });
        TEditorHost h;
        QByteArray xml = "<rvxml version=\"1\">";
        for (int i = 0; i < 300; ++i)
            xml += "<p><t>cat and dog</t></p>";
        h.Load(xml + "</rvxml>");
        QTRY_VERIFY(!h.Editor()->IsLoading());
        const QString before = h.Doc()->toPlainText();
        // One replacement a slice; the progress window at once.
        TfrmDocEditor::LoadTuning().SliceMs = 0;
        MtDocImportTuning().ShowProgressAfterMs = 0;
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_H));
        auto* dlg = h.Editor()->findChild<TfrmNotesFindDialog*>();
        QTRY_VERIFY(dlg && dlg->isVisible());
        QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("edtFind")), QStringLiteral("dog"));
        QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("edtReplace")), QStringLiteral("bird"));
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(0);
        bool shown = false;
        QTimer watch;
        BrcTest::Watch(
            watch, BrcTest::TWatchMode::Once, [] { return BrcTest::ActiveModal<TKzProgressWindow>(); },
            [&](QWidget* w) {
                shown = true;
                if (cancel)
                    QTest::mouseClick(static_cast<TKzProgressWindow*>(w)->btnCancel, Qt::LeftButton);
            });
        QSignalSpy replaced(dlg, &TfrmNotesFindDialog::Replaced);
        QTest::mouseClick(dlg->ReplaceAllButton(), Qt::LeftButton);
        QVERIFY(shown);
        if (cancel) {
            QCOMPARE(replaced.size(), 0);
            QCOMPARE(h.Doc()->toPlainText(), before);
            QVERIFY(!h.Doc()->isRedoAvailable());
            return;
        }
        // The window's thread turned between the slices.
        QVERIFY2(ticks > 10, qPrintable(QString::number(ticks)));
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced.first().first().toInt(), 300);
        QVERIFY(!h.Doc()->toPlainText().contains(QStringLiteral("dog")));
        QCOMPARE(h.Doc()->toPlainText().count(QStringLiteral("cat and bird")), 300);
        dlg->close();
        h.Focus();
        // Undone and redone whole, in slices too.
        ticks = 0;
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Doc()->toPlainText(), before);
        QVERIFY2(ticks > 10, qPrintable(QString::number(ticks)));
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Y));
        QCOMPARE(h.Doc()->toPlainText().count(QStringLiteral("cat and bird")), 300);
        QVERIFY(!h.Doc()->toPlainText().contains(QStringLiteral("dog")));
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Doc()->toPlainText(), before);
        QCOMPARE(QApplication::focusWidget(), h.Edit());
        const QByteArray saved = h.Saved();
        QCOMPARE(saved.count("cat and dog"), 300);
        QVERIFY(!saved.contains("bird"));
    }

    // A key that takes out a long selection (Delete, Backspace, a letter
    // typed over it) takes it out in slices, the window answering; one
    // Ctrl+Z brings all of it back, one Ctrl+Y takes it out again; an Undo
    // from Qt's own menu of the editor brings all of it back too.
    void longSelectionOutAndBack_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("menuUndo");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << QString() << false;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << QString() << false;
        QTest::newRow("typed over") << int(Qt::Key_Q) << QStringLiteral("q") << false;
        QTest::newRow("Undo of the editor's menu") << int(Qt::Key_Delete) << QString() << true;
    }
    void longSelectionOutAndBack()
    {
        QFETCH(int, key);
        QFETCH(QString, after);
        QFETCH(bool, menuUndo);
        const TmtDocLoadTuning wasLoad = TfrmDocEditor::LoadTuning();
        const auto restore = qScopeGuard([&] { TfrmDocEditor::LoadTuning() = wasLoad; });
        TEditorHost h;
        QByteArray xml = "<rvxml version=\"1\">";
        for (int i = 1; i <= 200; ++i)
            xml += "<p><t>Line " + QByteArray::number(i) + " of the report</t></p>";
        h.Load(xml + "</rvxml>");
        QTRY_VERIFY(!h.Editor()->IsLoading());
        QCOMPARE(h.Doc()->blockCount(), 200);
        // Long from 100 characters on, taken out 50 at a time, each piece a
        // step of the undo.
        TfrmDocEditor::LoadTuning().WholeBytes = 100;
        TfrmDocEditor::LoadTuning().PieceCharacters = 50;
        TfrmDocEditor::LoadTuning().SliceMs = 0;
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_A));
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(0);
        QTest::keyClick(h.Edit(), Qt::Key(key));
        QCOMPARE(h.Doc()->toPlainText(), after);
        QVERIFY2(ticks > 10, qPrintable(QString::number(ticks)));
        QCOMPARE(QApplication::focusWidget(), h.Edit());

        const auto isWhole = [&h] {
            return h.Doc()->blockCount() == 200
                && h.Doc()->firstBlock().text() == QLatin1String("Line 1 of the report")
                && h.Doc()->lastBlock().text() == QLatin1String("Line 200 of the report")
                && !h.Doc()->toPlainText().contains(u'q');
        };
        ticks = 0;
        if (menuUndo) {
            // (what the Undo of the editor's own context menu calls)
            h.Edit()->undo();
            QTRY_VERIFY(isWhole());
        } else {
            h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
            QVERIFY(isWhole());
        }
        QVERIFY2(ticks > 10, qPrintable(QString::number(ticks)));
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Y));
        QCOMPARE(h.Doc()->toPlainText(), after);
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY(isWhole());
        QVERIFY(!h.Doc()->isUndoAvailable());
        QCOMPARE(QApplication::focusWidget(), h.Edit());
        const QByteArray saved = h.Saved();
        QVERIFY(saved.contains("Line 1 of the report"));
        QVERIFY(saved.contains("Line 200 of the report"));
        QCOMPARE(saved.count("of the report"), 200);
    }

    // Ctrl+F finds, F3 finds the next match, and the search goes on past the caret.
    void findAndFindNext()
    {
        TEditorHost h;
        h.Load(OneParagraph(QStringLiteral("one page, two page, three page")));
        h.Caret(0);
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_F));
        auto* dlg = h.Editor()->findChild<TfrmNotesFindDialog*>();
        QTRY_VERIFY(dlg && dlg->isVisible());
        QVERIFY(!dlg->ReplaceAllButton()->isVisible());
        QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("edtFind")), QStringLiteral("page"));
        QTest::keyClick(dlg->findChild<QLineEdit*>(QStringLiteral("edtFind")), Qt::Key_Return);
        QCOMPARE(h.Edit()->textCursor().selectionStart(), 4);
        dlg->close();
        h.Focus();
        h.Key(QKeySequence(Qt::Key_F3));
        QCOMPARE(h.Edit()->textCursor().selectionStart(), 14);
        h.Key(QKeySequence(Qt::Key_F3));
        QCOMPARE(h.Edit()->textCursor().selectionStart(), 26);
        QCOMPARE(h.Edit()->textCursor().selectedText(), QStringLiteral("page"));
    }

    // A footnote, a page-number field, a merged table cell and a bookmark,
    // made with the editor's commands, are still there after the map is
    // saved and opened again, and in the Word export as LibreOffice reads it.
    void notesFieldsMergedCellsAndBookmarksTravel()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            TEditorHost h;
            h.Load(OneParagraph(QStringLiteral("Intro text")));
            h.Caret(5);
            TDialogAnswer bookmark([](QWidget* d) {
                d->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("Start"));
                d->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
            });
            h.Act(QStringLiteral("actInsertBookmark"))->trigger();
            QCOMPARE(bookmark.Seen, QStringLiteral("dlgDocBookmark"));
            h.Focus();
            h.Caret(10);
            h.Act(QStringLiteral("actInsertFootnote"))->trigger();
            TmtDocNoteEditor* notes = h.Editor()->NoteEditor();
            QTRY_VERIFY(notes->Editor()->hasFocus());
            QTest::keyClicks(notes->Editor(), QStringLiteral("Footnote words"));
            QTest::keyClick(notes->Editor(), Qt::Key_Escape);
            h.Focus();
            QTest::keyClick(h.Edit(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(h.Edit(), QStringLiteral(" Page "));
            h.Act(QStringLiteral("actInsertPageNumber"))->trigger();
            TDialogAnswer size([](QWidget* d) {
                d->findChild<QSpinBox*>(QStringLiteral("edtRows"))->setValue(2);
                d->findChild<QSpinBox*>(QStringLiteral("edtColumns"))->setValue(2);
                static_cast<QDialog*>(d)->accept();
            });
            h.Key(QKeySequence(Qt::Key_End | Qt::CTRL));
            QTest::keyClick(h.Edit(), Qt::Key_Return);
            h.Act(QStringLiteral("actInsertTable"))->trigger();
            QTextTable* t = h.Table();
            QVERIFY(t);
            t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Wide cell"));
            t->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("Left"));
            h.SelectRange(t->cellAt(0, 0).firstPosition(), t->cellAt(0, 1).lastPosition());
            h.Act(QStringLiteral("actMergeCells"))->trigger();
            QCOMPARE(t->cellAt(0, 0).columnSpan(), 2);
            h.Editor()->grab().save(ArtifactPath(QStringLiteral("docedit_objects.png")));

            h.H.Ui.FileAnswers << dir.filePath(QStringLiteral("objects.vbrk"));
            QVERIFY(h.H.Actions->ExecuteAction(QStringLiteral("actFileSaveAs")));
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("objects.vbrk"))));
            h.H.Act("actFileCloseAll")->trigger();
            ShellTest::TShellHost::Idle();
        }
        TEditorHost h; // a fresh shell opens the file
        h.H.Ui.FileAnswers << dir.filePath(QStringLiteral("objects.vbrk"));
        QVERIFY(h.H.Actions->ExecuteAction(QStringLiteral("actFileOpen")));
        ShellTest::TShellHost::Idle();
        TMindMap* map = h.H.Map();
        QVERIFY(map && map->GetFileName().endsWith(QLatin1String("objects.vbrk")));
        TmmTopic* b = nullptr;
        for (TmmTopic* t = map->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling())
            if (ShellTest::Caption(t) == QLatin1String("B"))
                b = t;
        QVERIFY(b);
        h.Map = map;
        h.B = b;
        h.H.Cntr()->ShowDocEditor(true);
        h.Select(b);
        ShellTest::TShellHost::Idle();
        const QString text = h.Doc()->toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("Intro")), qPrintable(text));
        const QByteArray stored = h.Saved();
        QVERIFY2(
            stored.contains("<note kind=\"f\"") && stored.contains("Footnote words"), stored.constData());
        QVERIFY2(stored.contains("<field kind=\"page\""), stored.constData());
        QVERIFY2(stored.contains("bm=\"Start\""), stored.constData());
        QVERIFY2(stored.contains("cs=\"2\""), stored.constData());
        // The note's text shows in the note editor.
        QTextCursor afterNote(h.Doc());
        afterNote.setPosition(h.Find(QString(QChar::ObjectReplacementCharacter)) + 1);
        h.Edit()->setTextCursor(afterNote);
        QVERIFY(h.Editor()->EditNoteAtCaret());
        QCOMPARE(h.Editor()->NoteEditor()->Editor()->toPlainText(), QStringLiteral("Footnote words"));
        h.Editor()->NoteEditor()->CloseEditor();

        const QString docx = dir.filePath(QStringLiteral("objects.docx"));
        h.H.Ui.FileAnswers << docx;
        {
            TmtUpdateScope scope(map);
            map->ClearSelection();
        }
        ShellTest::TModalAnswerer modals; // the finish dialog
        modals.Accept = true;
        QVERIFY(h.H.Actions->ExecuteAction(QStringLiteral("actExportToWordDocx")));
        ShellTest::TShellHost::Idle();
        QVERIFY(QFile::exists(docx));
        const QString odt = ByLibreOffice(docx, dir.path());
        if (odt.isNull())
            QSKIP("LibreOffice (soffice) is not installed");
        QVERIFY2(odt.contains(QStringLiteral("text:note-class=\"footnote\"")), qPrintable(odt.left(4000)));
        const qsizetype note = odt.indexOf(QStringLiteral("<text:note-body>"));
        QVERIFY(note > 0 && odt.indexOf(QStringLiteral("Footnote words"), note) > note);
        QVERIFY(odt.contains(QStringLiteral("<text:page-number")));
        QVERIFY(odt.contains(QStringLiteral("table:number-columns-spanned=\"2\"")));
        QVERIFY(odt.contains(QStringLiteral("text:name=\"Start\"")));
        QVERIFY(odt.contains(QStringLiteral("Wide cell")));
    }

    // Ctrl+C and Ctrl+V in the editor keep what only this editor knows: a
    // copied footnote comes with its text, a field with its kind; a bookmark,
    // which names one place, stays where it was.
    void copyAndPasteKeepNotesFieldsAndBookmarks()
    {
        TEditorHost h;
        h.Load(QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml version=\"1\"><p><t>One</t>"
            "<note kind=\"f\"><p><t>Note body</t></p></note><t> page </t><field kind=\"page\"/>"
            "<t bm=\"Spot\"> two</t></p><p><t>Target:</t></p></rvxml>"));
        h.SelectRange(0, h.Find(QStringLiteral(" two")) + 4);
        h.Key(QKeySequence::Copy);
        QTest::keyClick(h.Edit(), Qt::Key_End, Qt::ControlModifier);
        h.Key(QKeySequence::Paste);
        const QByteArray stored = h.Saved();
        QCOMPARE(stored.count("<note kind=\"f\"><p><t>Note body</t></p></note>"), 2);
        QCOMPARE(stored.count("<field kind=\"page\""), 2);
        QCOMPARE(stored.count("bm=\"Spot\""), 1);
        QCOMPARE(h.Doc()->toPlainText(),
            QStringLiteral("One\uFFFC page \uFFFC two\nTarget:One\uFFFC page \uFFFC two"));
        // One Ctrl+Z takes the paste back.
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Saved().count("<note kind=\"f\""), 1);
    }

    // "Check Spelling Now" (F7): the word, Hunspell's suggestions, Ignore
    // All, Add and Change All (one undo step).
    void spellingDialog()
    {
        if (TmtSpellChecker::DictionaryFile(QStringLiteral("en_US")).isEmpty())
            QSKIP("the en_US dictionary (hunspell-en-us) is not installed");
        TEditorHost h;
        h.Load(OneParagraph(QStringLiteral("Teh cat saw teh dog. Qwzx here, Brindlecovia there, teh end.")));
        h.Caret(0);
        const QByteArray before = h.Saved();
        QStringList seen;
        QStringList suggestions;
        TDialogAnswer answer([&](QWidget* d) {
            const auto word = [d] { return d->findChild<QLabel*>(QStringLiteral("lblWord"))->text(); };
            auto* list = d->findChild<QListWidget*>(QStringLiteral("lstSuggestions"));
            seen << word();
            for (int i = 0; i < list->count(); ++i)
                suggestions << list->item(i)->text();
            // "Teh" is changed where it is; "teh" everywhere at once.
            d->findChild<QPushButton*>(QStringLiteral("btnChange"))->click();
            seen << word();
            d->findChild<QLineEdit*>(QStringLiteral("edtReplacement"))->setText(QStringLiteral("the"));
            d->findChild<QPushButton*>(QStringLiteral("btnChangeAll"))->click();
            seen << word();
            d->findChild<QPushButton*>(QStringLiteral("btnIgnoreAll"))->click();
            seen << word();
            d->findChild<QPushButton*>(QStringLiteral("btnIgnore"))->click();
        });
        h.Key(QKeySequence(Qt::Key_F7));
        QCOMPARE(answer.Seen, QStringLiteral("dlgDocSpelling"));
        QCOMPARE(seen.size(), 4);
        QVERIFY(seen[0].contains(QStringLiteral("\"Teh\"")));
        QVERIFY(suggestions.contains(QStringLiteral("The")) || suggestions.contains(QStringLiteral("the")));
        QVERIFY(seen[1].contains(QStringLiteral("\"teh\"")));
        QVERIFY(seen[2].contains(QStringLiteral("\"Qwzx\"")));
        QVERIFY(seen[3].contains(QStringLiteral("\"Brindlecovia\"")));
        QCOMPARE(h.Doc()->toPlainText().count(QStringLiteral("teh")), 0);
        QVERIFY(h.Doc()->toPlainText().contains(QStringLiteral("Qwzx here")));
        // Change All was one step: one Ctrl+Z brings every "teh" back.
        h.Focus();
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Doc()->toPlainText().count(QStringLiteral("teh")), 2);
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Saved(), before);
    }

    // The note editor follows the document's undo: a note whose insertion is
    // undone closes its editor (what is typed then goes into the document),
    // and a note whose text change is undone shows its earlier text.
    void noteEditorFollowsUndo()
    {
        TEditorHost h;
        h.Load(OneParagraph(QStringLiteral("Intro text")));
        h.Caret(5);
        h.Act(QStringLiteral("actInsertFootnote"))->trigger();
        TmtDocNoteEditor* notes = h.Editor()->NoteEditor();
        QTRY_VERIFY(notes->Editor()->hasFocus());
        QTest::keyClicks(notes->Editor(), QStringLiteral("First words"));
        QTest::keyClick(notes->Editor(), Qt::Key_Escape);
        QVERIFY(!notes->isVisible());

        // The note's text changed again, then that change undone in the document.
        h.Caret(6); // just after the note's mark
        h.Act(QStringLiteral("actEditNote"))->trigger();
        QTRY_VERIFY(notes->Editor()->hasFocus());
        QCOMPARE(notes->Editor()->toPlainText(), QStringLiteral("First words"));
        QTest::keyClicks(notes->Editor(), QStringLiteral(" and more"));
        h.Focus();
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY(notes->isVisible());
        QCOMPARE(notes->Editor()->toPlainText(), QStringLiteral("First words"));

        // Undone back to before the note: its editor closes.
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        h.Key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(h.Doc()->toPlainText(), QStringLiteral("Intro text"));
        QVERIFY(!notes->isVisible());
        QVERIFY(!notes->IsOpen());
        h.Focus();
        h.Caret(5);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
        QCOMPARE(h.Doc()->toPlainText(), QStringLiteral("Intro! text"));
        QVERIFY(!h.Saved().contains("First words"));
    }

    // A blank line typed after an aligned paragraph (Enter twice, as between
    // paragraphs), then words: three paragraphs, the blank one and the new
    // one aligned as the first, and drawn so: Distribute spreads "one two"
    // to the right edge as it does "alpha beta", Center centres it; so they
    // are saved. (Qt's own Enter on a blank paragraph took the blank line
    // away and left the words aligned left.)
    void blankLineKeepsTheParagraphFormat_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("Distribute") << QStringLiteral("actAlignDistribute") << QByteArray("align=\"d\"");
        QTest::newRow("Center") << QStringLiteral("actAlignCenter") << QByteArray("align=\"c\"");
        QTest::newRow("Align Right") << QStringLiteral("actAlignRight") << QByteArray("align=\"r\"");
    }

    void blankLineKeepsTheParagraphFormat()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, stored);
        TEditorHost h;
        h.Load(QByteArrayLiteral("<rvxml version=\"1\"><p/></rvxml>"));
        QTest::keyClicks(h.Edit(), QStringLiteral("alpha beta"));
        h.Act(command)->trigger();
        h.Key(QKeySequence(Qt::Key_End));
        h.Key(QKeySequence(Qt::Key_Return));
        h.Key(QKeySequence(Qt::Key_Return));
        QTest::keyClicks(h.Edit(), QStringLiteral("one two"));
        ShellTest::TShellHost::Idle();

        QTextDocument* doc = h.Doc();
        QCOMPARE(doc->blockCount(), 3);
        QCOMPARE(doc->findBlockByNumber(1).text(), QString());
        QCOMPARE(doc->lastBlock().text(), QStringLiteral("one two"));
        const QTextBlockFormat first = doc->begin().blockFormat();
        for (QTextBlock b = doc->begin().next(); b.isValid(); b = b.next()) {
            QCOMPARE(b.blockFormat().alignment(), first.alignment());
            QCOMPARE(b.blockFormat().boolProperty(TmmDocXml::kDistributeProperty),
                first.boolProperty(TmmDocXml::kDistributeProperty));
        }
        // Where the words stand in the window: the ends of both lines at
        // the right edge, or their middles at the middle.
        const auto span = [&h](const QString& aText) {
            const int at = h.Find(aText);
            QTextCursor c(h.Doc());
            c.setPosition(at);
            const int left = h.Edit()->cursorRect(c).left();
            c.setPosition(at + int(aText.size()));
            return QPair<int, int>(left, h.Edit()->cursorRect(c).left());
        };
        const auto [firstLeft, firstRight] = span(QStringLiteral("alpha beta"));
        const auto [newLeft, newRight] = span(QStringLiteral("one two"));
        h.Edit()->viewport()->grab().save(ArtifactPath(QStringLiteral("docedit_blank_line_")
            + QString(command).remove(QStringLiteral("act")) + QStringLiteral(".png")));
        if (command == QLatin1String("actAlignCenter"))
            QVERIFY2(std::abs((newLeft + newRight) - (firstLeft + firstRight)) <= 4,
                qPrintable(QStringLiteral("%1-%2 under %3-%4")
                               .arg(newLeft)
                               .arg(newRight)
                               .arg(firstLeft)
                               .arg(firstRight)));
        else
            QVERIFY2(std::abs(newRight - firstRight) <= 2,
                qPrintable(QStringLiteral("ends at %1, not %2").arg(newRight).arg(firstRight)));
        QCOMPARE(h.Saved().count(stored), 3);
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorOnShell)
#include "tst_DocEditorOnShell.moc"
