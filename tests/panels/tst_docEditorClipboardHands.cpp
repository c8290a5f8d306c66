// The document editor's copy and paste while the clipboard changes hands, on
// the real main window: Qt frees the clipboard's data object whenever another
// program takes the clipboard, also while the editor waits for its own copy
// or asks what the clipboard holds; and another program asking for the copy
// is answered at once, from what is made, while the rest is still being made.

#include "DocEditorShellSupport.h"

#include "kz/KzWaitU.h"
#include "panels/docedit/mtDocClipboardU.h"

#include <QSemaphore>
#include <atomic>
#include <thread>

using namespace DocShell;

namespace {

QString HandsFocusName()
{
    const QWidget* f = QApplication::focusWidget();
    return f ? QString::fromLatin1(f->metaObject()->className()) + QLatin1Char(' ') + f->objectName()
             : QStringLiteral("<none>");
}

const QByteArray kHandsDoc = "<rvxml version=\"1\"><p><t>Alpha beta gamma</t></p><p><t>Delta</t></p></rvxml>";

// The document of kHandsDoc in the editor, "beta" made bold by Ctrl+B.
void LoadWithBoldBeta(TEditorHost& h)
{
    h.Load(kHandsDoc);
    QTRY_VERIFY(!h.Editor()->IsLoading());
    h.SelectRange(6, 10);
    h.Key(QKeySequence(Qt::CTRL | Qt::Key_B));
    QTextCursor beta(h.Doc());
    beta.setPosition(8);
    QCOMPARE(beta.charFormat().fontWeight(), int(QFont::Bold));
}

// Holds the worker that makes the forms of a copy once it has made the plain
// text, until Release (or, so that a test that waits for it cannot hang, a
// bound of a minute: Bounded then tells).
class TClipFormsHold {
public:
    TClipFormsHold()
    {
        TmtDocClipData::OnPlainTextMade() = [this] {
            if (!FGate.tryAcquire(1, 60000))
                Bounded = true;
        };
    }
    ~TClipFormsHold()
    {
        TmtDocClipData::OnPlainTextMade() = nullptr;
        Release();
    }
    void Release() { FGate.release(100); }
    std::atomic<bool> Bounded { false };

private:
    QSemaphore FGate;
};

// Clipboard data as another program's: the first question it is asked
// (Qt's question to the X server, which handles what the server sent
// meanwhile) finds the clipboard taken by yet another program, and Qt frees
// this object on the spot.
class TClipTakenWhileAsked : public QMimeData {
public:
    explicit TClipTakenWhileAsked(std::atomic<bool>* aArmed)
        : FArmed(aArmed)
    {
        setText(QStringLiteral("offered"));
    }
    QStringList formats() const override
    {
        const QStringList f = QMimeData::formats();
        if (FArmed->exchange(false)) {
            auto* next = new QMimeData;
            next->setText(QStringLiteral("taken over"));
            QApplication::clipboard()->setMimeData(next); // frees this
        }
        return f;
    }

private:
    std::atomic<bool>* FArmed;
};

} // namespace

class TestDocEditorClipboardHands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Ctrl+A, Ctrl+C, Ctrl+V: the paste waits for its stored form, and
    // meanwhile another program takes the clipboard. The program lives; the
    // paste puts in what the person copied, bold kept; the editor keeps the
    // keys; what the topic holds has it twice.
    void pasteWhileAnotherProgramTakesTheClipboard()
    {
        TEditorHost h;
        LoadWithBoldBeta(h);
        TClipFormsHold hold;
        h.Key(QKeySequence::SelectAll);
        h.Key(QKeySequence::Copy);
        QVERIFY(qobject_cast<const TmtDocClipData*>(QApplication::clipboard()->mimeData()));
        h.Caret(h.Doc()->characterCount() - 1);
        int depthWhenTaken = -1;
        QMetaObject::invokeMethod(
            h.Edit(),
            [&] {
                depthWhenTaken = TKzWait::Depth();
                QApplication::clipboard()->setText(QStringLiteral("another program's text"));
                hold.Release();
            },
            Qt::QueuedConnection);
        h.Key(QKeySequence::Paste);
        QVERIFY(!hold.Bounded);
        QCOMPARE(depthWhenTaken, 1); // taken while the paste waited
        QTRY_COMPARE(
            h.Doc()->toPlainText(), QStringLiteral("Alpha beta gamma\nDeltaAlpha beta gamma\nDelta"));
        QTextCursor secondBeta(h.Doc());
        secondBeta.setPosition(h.Doc()->toPlainText().lastIndexOf(QStringLiteral("beta")) + 2);
        QCOMPARE(secondBeta.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("another program's text"));
        QVERIFY2(h.Edit()->hasFocus(), qPrintable(HandsFocusName()));
        const QByteArray saved = h.Saved();
        QCOMPARE(saved.count("Delta"), 2);
        QCOMPARE(saved.count("beta"), 2);
    }

    // The editor asks what the clipboard holds after every step it takes
    // (to enable Paste); another program takes the clipboard while it asks.
    // The program lives, the step is taken, Paste follows what the clipboard
    // holds now.
    void clipboardTakenWhileTheEditorAsks_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("redo") << QKeySequence(QKeySequence::Redo)
                              << QStringLiteral("Alpha beta gamma\nDeltax");
        QTest::newRow("undo") << QKeySequence(QKeySequence::Undo)
                              << QStringLiteral("Alpha beta gamma\nDelta");
        QTest::newRow("caret moved") << QKeySequence(Qt::CTRL | Qt::Key_Home)
                                     << QStringLiteral("Alpha beta gamma\nDelta");
    }
    void clipboardTakenWhileTheEditorAsks()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, text);
        TEditorHost h;
        h.Load(kHandsDoc);
        QTRY_VERIFY(!h.Editor()->IsLoading());
        h.Caret(h.Doc()->characterCount() - 1);
        QTest::keyClicks(h.Edit(), QStringLiteral("x"));
        ShellTest::TShellHost::Idle();
        if (key != QKeySequence(QKeySequence::Undo)) {
            h.Key(QKeySequence::Undo);
            QCOMPARE(h.Doc()->toPlainText(), QStringLiteral("Alpha beta gamma\nDelta"));
        }
        std::atomic<bool> armed { false };
        QApplication::clipboard()->setMimeData(new TClipTakenWhileAsked(&armed));
        ShellTest::TShellHost::Idle();
        armed = true;
        h.Key(key);
        QVERIFY(!armed); // asked, and taken
        QCOMPARE(h.Doc()->toPlainText(), text);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("taken over"));
        ShellTest::TShellHost::Idle();
        QVERIFY(h.Act(QStringLiteral("actPaste"))->isEnabled());
        QVERIFY2(h.Edit()->hasFocus(), qPrintable(HandsFocusName()));
    }

    // Right after Ctrl+C, while the worker still makes the rich forms,
    // another program asks for them (on the window's thread, as the X server
    // hands its request over): it is answered at once, the plain text as it
    // is, HTML made of the plain text, what is not made yet refused; once all
    // is made, the HTML is the copy's own, bold kept.
    void anotherProgramAskingIsAnsweredAtOnce()
    {
        TEditorHost h;
        LoadWithBoldBeta(h);
        TClipFormsHold hold;
        h.Key(QKeySequence::SelectAll);
        h.Key(QKeySequence::Copy);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(qobject_cast<const TmtDocClipData*>(data));
        QCOMPARE(data->text(), QStringLiteral("Alpha beta gamma\nDelta"));
        QTextDocument asHtml;
        asHtml.setHtml(data->html());
        QCOMPARE(asHtml.toPlainText(), QStringLiteral("Alpha beta gamma\nDelta"));
        QVERIFY(data->data(TmtDocClipData::DocXmlMimeType()).isEmpty());
        QVERIFY(!hold.Bounded); // none of it waited for the worker
        hold.Release();
        const auto* own = qobject_cast<const TmtDocClipData*>(data);
        QCOMPARE(TKzWait().Bound(60000).Until([own] { return own->IsReady(); }), TKzWaitEnd::Done);
        QVERIFY(data->html().contains(QStringLiteral("font-weight:700")));
        QVERIFY(data->data(TmtDocClipData::DocXmlMimeType()).contains("Delta"));
    }
};

BRC_TEST_MAIN_WIDGETS(TestDocEditorClipboardHands)

#include "tst_docEditorClipboardHands.moc"
