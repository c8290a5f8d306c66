// A paragraph of the document editor and of the notes editor in the real
// shell takes at most the editors' paragraph limit from the person: of a
// paste (text or HTML) or an input method's text that would make the
// paragraph at the caret longer, the part that fits goes in and a notice
// says the rest did not; a key beyond is refused. What went in is what the
// topic keeps and shows again when it is selected anew.

#include "DocEditorShellSupport.h"
#include "NotesShellSupport.h"

#include "panels/docedit/mtDocImportU.h"
#include "panels/docedit/mtDocNoteEditorU.h"
#include "panels/notes/NotesFindDialog.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace DocShell;

namespace LongParagraphsTest {

// The editors' paragraph limit for one test; the program's own again after it.
struct TParagraphLimit {
    explicit TParagraphLimit(qint64 aMost) { MtDocImportTuning().Limits.MaxParagraphCharacters = aMost; }
    ~TParagraphLimit() { MtDocImportTuning() = TmtDocImportTuning(); }
    TParagraphLimit(const TParagraphLimit&) = delete;
    TParagraphLimit& operator=(const TParagraphLimit&) = delete;
};

const QString kNotice = u"A paragraph holds at most 20 characters: what would go beyond was not taken."_qs;

// One of the two editors holding "abcdef", the caret after "abc", focused.
class TParagraphEditor {
public:
    explicit TParagraphEditor(bool aNotes)
    {
        if (aNotes) {
            FNotes = std::make_unique<NotesShell::TNotesHost>();
            Host = &FNotes->H;
            Edit = FNotes->Notes();
            Host->H.Main->activateWindow();
            (void)QTest::qWaitForWindowActive(Host->H.Main);
            Edit->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(Edit, QStringLiteral("abcdef"));
        } else {
            FDoc = std::make_unique<TEditorHost>();
            Host = FDoc.get();
            Host->Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rvxml "
                       "version=\"1\"><p><t>abcdef</t></p></rvxml>");
            Edit = Host->Edit();
        }
        ShellTest::TShellHost::Idle();
        QTextCursor c = Edit->textCursor();
        c.setPosition(3);
        Edit->setTextCursor(c);
    }

    // What the topic keeps once the editor wrote it back (the notes' plain
    // text, the document's stored form), and the editor's text when the
    // topic is selected again.
    QPair<QString, QString> Kept()
    {
        QString kept;
        if (FNotes) {
            kept = FNotes->StoredNotes();
            Host->Select(Host->A);
        } else {
            kept = QString::fromUtf8(Host->Saved());
            Host->Select(Host->A);
            ShellTest::TShellHost::Idle();
            Host->Select(Host->B);
        }
        ShellTest::TShellHost::Idle();
        (void)QTest::qWaitFor([this] { return !Edit->isReadOnly(); });
        return { kept, Edit->toPlainText() };
    }

    QStringList Toasts() const
    {
        QStringList out;
        for (const auto& t : Host->H.Ui.Toasts)
            out << t.Msg;
        return out;
    }

    TEditorHost* Host = nullptr;
    QTextEdit* Edit = nullptr;

private:
    std::unique_ptr<TEditorHost> FDoc;
    std::unique_ptr<NotesShell::TNotesHost> FNotes;
};

} // namespace LongParagraphsTest

class TestLongParagraphsOnShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void partThatFitsIsTaken_data()
    {
        QTest::addColumn<bool>("notes");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // the editor's text afterwards
        // "abc" + what goes in + "def": 20 characters at most.
        const QString line = u"0123456789ABCDEFGHIJKLMN"_qs; // a line of 24
        for (const bool notes : { false, true }) {
            const char* editor = notes ? "notes" : "document";
            QTest::addRow("%s, text pasted", editor)
                << notes << u"text"_qs << line << u"abc0123456789ABCDdef"_qs;
            QTest::addRow("%s, two lines pasted", editor)
                << notes << u"text"_qs << u"XY\n"_qs + line << u"abcXY\n0123456789ABCDEFGdef"_qs;
            // Each paragraph of HTML within the limit; joined it is not.
            QTest::addRow("%s, HTML pasted", editor)
                << notes << u"html"_qs << u"0123456789ABCDEFG"_qs << u"abc0123456789ABCDdef"_qs;
            QTest::addRow("%s, input method", editor)
                << notes << u"input method"_qs << line << u"abc0123456789ABCDdef"_qs;
        }
    }
    void partThatFitsIsTaken()
    {
        QFETCH(bool, notes);
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const LongParagraphsTest::TParagraphLimit limit(20);
        LongParagraphsTest::TParagraphEditor e(notes);
        if (how == u"input method") {
            QInputMethodEvent im;
            im.setCommitString(text);
            QApplication::sendEvent(e.Edit, &im);
        } else {
            auto* mime = new QMimeData;
            if (how == u"html")
                mime->setHtml(u"<b>"_qs + text + u"</b>"_qs);
            mime->setText(text);
            QApplication::clipboard()->setMimeData(mime);
            ShellTest::TShellHost::Idle();
            QTest::keyClick(e.Edit, Qt::Key_V, Qt::ControlModifier);
        }
        QTRY_COMPARE(e.Edit->toPlainText(), shown);
        QCOMPARE(e.Host->H.Ui.Messages.size(), 0);
        // (Other notices, of the spelling say, may show meanwhile.)
        QCOMPARE(e.Toasts().count(LongParagraphsTest::kNotice), 1);

        // A key beyond is refused (the notice stays up); a line break is
        // taken, and the new paragraph takes keys.
        QTest::keyClick(e.Edit, Qt::Key_X);
        ShellTest::TShellHost::Idle();
        QCOMPARE(e.Edit->toPlainText(), shown);
        QCOMPARE(e.Toasts().last(), LongParagraphsTest::kNotice);
        const int at = e.Edit->textCursor().position();
        QTest::keyClick(e.Edit, Qt::Key_Return);
        QTest::keyClick(e.Edit, Qt::Key_Z);
        ShellTest::TShellHost::Idle();
        const QString expected = QString(shown).insert(at, u"\nz"_qs);
        QCOMPARE(e.Edit->toPlainText(), expected);

        const auto [kept, again] = e.Kept();
        QCOMPARE(again, expected);
        if (notes)
            QCOMPARE(QString(kept).replace(u"\r\n"_qs, u"\n"_qs), expected);
    }

    // Delete at the end of a paragraph, Backspace at the start of the next
    // and a typed key over a selection across both would join them into a
    // paragraph beyond the limit: refused, with the notice. Within the limit
    // they join.
    void joiningBeyondIsRefused_data()
    {
        QTest::addColumn<bool>("notes");
        QTest::addColumn<QString>("second"); // the second paragraph, after "0123456789"
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shown");
        const QString both = u"0123456789\nABCDEFGHIJK"_qs; // 10 + 11 characters
        for (const bool notes : { false, true }) {
            const char* editor = notes ? "notes" : "document";
            for (const QString& how : { u"delete"_qs, u"backspace"_qs, u"typed over"_qs })
                QTest::addRow("%s, %s", editor, qPrintable(how)) << notes << u"ABCDEFGHIJK"_qs << how << both;
            QTest::addRow("%s, delete within the limit", editor)
                << notes << u"ABCDEFGHIJ"_qs << u"delete"_qs << u"0123456789ABCDEFGHIJ"_qs;
        }
    }
    void joiningBeyondIsRefused()
    {
        QFETCH(bool, notes);
        QFETCH(QString, second);
        QFETCH(QString, how);
        QFETCH(QString, shown);
        const LongParagraphsTest::TParagraphLimit limit(20);
        LongParagraphsTest::TParagraphEditor e(notes);
        QTextCursor c(e.Edit->document());
        c.select(QTextCursor::Document);
        c.insertText(u"0123456789\n"_qs + second);
        c.setPosition(how == u"backspace" ? 11 : 10);
        if (how == u"typed over") {
            c.setPosition(10);
            c.setPosition(12, QTextCursor::KeepAnchor); // the break and "A"
        }
        e.Edit->setTextCursor(c);
        const int toasts = int(e.Host->H.Ui.Toasts.size());
        QTest::keyClick(e.Edit,
            how == u"delete"          ? Qt::Key_Delete
                : how == u"backspace" ? Qt::Key_Backspace
                                      : Qt::Key_X);
        ShellTest::TShellHost::Idle();
        QCOMPARE(e.Edit->toPlainText(), shown);
        if (shown.contains(u'\n')) {
            QCOMPARE(e.Host->H.Ui.Toasts.size(), toasts + 1);
            QCOMPARE(e.Toasts().last(), LongParagraphsTest::kNotice);
        }
    }

    // The note editor below the document takes no more in a paragraph than
    // the document does: of keys typed, a paste or an input method's text,
    // what fits, told once; the document keeps the note so.
    void noteEditorTakesTheLimit_data()
    {
        QTest::addColumn<QString>("how");
        for (const char* how : { "typed", "pasted", "input method" })
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void noteEditorTakesTheLimit()
    {
        QFETCH(QString, how);
        const LongParagraphsTest::TParagraphLimit limit(20);
        LongParagraphsTest::TParagraphEditor e(false);
        e.Host->Act(QStringLiteral("actInsertFootnote"))->trigger();
        TmtDocNoteEditor* note = e.Host->Editor()->NoteEditor();
        QTRY_VERIFY(note->Editor()->hasFocus());
        QTextEdit* edit = note->Editor();
        const QString line = u"0123456789ABCDEFGHIJKLMN"_qs; // 24
        if (how == u"typed") {
            QTest::keyClicks(edit, line);
        } else if (how == u"pasted") {
            QApplication::clipboard()->setText(line);
            ShellTest::TShellHost::Idle();
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QInputMethodEvent im;
            im.setCommitString(line);
            QApplication::sendEvent(edit, &im);
        }
        QTRY_COMPARE(edit->toPlainText(), u"0123456789ABCDEFGHIJ"_qs);
        QCOMPARE(e.Toasts().count(LongParagraphsTest::kNotice), 1);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Z);
        QCOMPARE(edit->toPlainText(), u"0123456789ABCDEFGHIJ\nz"_qs);
        QTest::keyClick(edit, Qt::Key_Escape);
        const QString saved = QString::fromUtf8(e.Host->Saved());
        QVERIFY2(saved.contains(u"0123456789ABCDEFGHIJ<"_qs), qPrintable(saved));
        QVERIFY2(!saved.contains(u"0123456789ABCDEFGHIJK"_qs), qPrintable(saved));
    }

    // Replace and Replace All of the find dialog (Ctrl+H) make no
    // replacement that would make its paragraph longer than the limit: those
    // that fit are made, the others are left as they are, told once.
    void replaceBeyondTheLimitIsNotMade_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Replace All") << u"Replace All"_qs << u"123456789b ab"_qs;
        // The first match is selected by Find Next, the first Replace makes it.
        QTest::newRow("Replace") << u"Replace"_qs << u"123456789b ab"_qs;
    }
    void replaceBeyondTheLimitIsNotMade()
    {
        QFETCH(QString, button);
        QFETCH(QString, shown);
        const LongParagraphsTest::TParagraphLimit limit(20);
        LongParagraphsTest::TParagraphEditor e(false);
        QTest::keyClick(e.Edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e.Edit, u"ab ab"_qs);
        QTest::keyClick(e.Edit, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(e.Edit, Qt::Key_H, Qt::ControlModifier);
        auto* dlg = e.Host->Editor()->findChild<TfrmNotesFindDialog*>();
        QVERIFY(dlg && dlg->isVisible());
        const auto type = [dlg](const char* aBox, const QString& aText) {
            auto* box = dlg->findChild<QLineEdit*>(QLatin1String(aBox));
            box->selectAll();
            QTest::keyClicks(box, aText);
        };
        type("edtFind", u"a"_qs);
        type("edtReplace", u"123456789"_qs); // "ab ab" and 8 more for each
        if (button == u"Replace All") {
            QTest::mouseClick(dlg->ReplaceAllButton(), Qt::LeftButton);
        } else {
            QTest::mouseClick(dlg->FindButton(), Qt::LeftButton);
            QTest::mouseClick(dlg->ReplaceButton(), Qt::LeftButton); // made: 13 characters
            QTest::mouseClick(dlg->ReplaceButton(), Qt::LeftButton); // 21: not made
        }
        ShellTest::TShellHost::Idle();
        QCOMPARE(e.Edit->toPlainText(), shown);
        QCOMPARE(e.Toasts().count(LongParagraphsTest::kNotice), 1);
        dlg->close();
        const auto [kept, again] = e.Kept();
        QCOMPARE(again, shown);
    }
};

BRC_TEST_MAIN_WIDGETS(TestLongParagraphsOnShell)
#include "tst_LongParagraphsOnShell.moc"
