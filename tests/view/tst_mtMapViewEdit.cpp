// Caption editing and the view's keyboard and wheel policy, through real key
// and wheel events on the map view.

#include "ViewTestHost.h"

#include "controller/mtAppFormatU.h"
#include "model/commands/mtCommandU.h"
#include "model/settings/AppSettingU.h"
#include "view/canvas/mtCaptionEditor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

using ViewTest::FindTopic;
using ViewTest::THost;

namespace {

// Sends key, input method and wheel events to the map view and checks the caption editor, the
// stored captions, the zoom and the scroll bars. In the editing tests a topic is selected and the
// canvas focused, the first character opens the editor, and later keys follow the focus into it.
// Return or Down stores the text and Escape discards it. Tests with a _data partner run once for
// each row, with a new host each time.
std::unique_ptr<THost> MakeEditHost() { return THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(900, 650)); }

using ViewTest::T;

using ViewTest::Caption;

using ViewTest::Select;

// Where keys go now: the focused widget, else the canvas.
QWidget* KeyTarget(THost& aHost)
{
    // Qt reports no focus widget when no window of the program is active, hence the fallback to
    // the canvas.
    QWidget* w = QApplication::focusWidget();
    return w ? w : aHost.Canvas();
}

void KeyIntoEditor(THost& aHost, Qt::Key aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier)
{
    QTest::keyClick(KeyTarget(aHost), aKey, aMods);
}

void Type(THost& aHost, const QString& aText)
{
    // The target is looked up again for each character, because the first one opens the editor and
    // moves the focus there. The conversion to Latin-1 limits this helper to such characters;
    // TypeLetters takes the others.
    for (QChar c : aText)
        QTest::keyClick(KeyTarget(aHost), c.toLatin1());
}

// Keys of any letters (the key code of a letter is its upper case) into aWidget.
void TypeLetters(QWidget* aWidget, const QString& aText)
{
    for (const QChar c : aText)
        QTest::sendKeyEvent(
            QTest::Click, aWidget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

TmtCaptionEditor* Editor(THost& aHost) { return aHost.View->CaptionEditor(); }

bool Editing(THost& aHost) { return aHost.View->GetIsEditingText(); }

// The controller sets captions (its formatting operations may not be built yet).
bool ControllerSetsCaptions(THost& aHost, TmmTopic* aTopic)
{
    const QString old = Caption(aTopic);
    Select(aHost, aTopic);
    AppFormat().SetShapeText(QStringLiteral("probe"), ctSelected);
    // Nothing was changed in this case, so there is nothing to undo.
    if (Caption(aTopic) == old)
        return false;
    // The probe is taken back, and the answer is true only if the old caption returns. The topic
    // stays selected, so callers select again what they need.
    TmtApp::Instance().Undo();
    return Caption(aTopic) == old;
}

void Wheel(THost& aHost, int aDeltaY, Qt::KeyboardModifiers aMods)
{
    const QPoint pos(aHost.Viewport()->width() / 2, aHost.Viewport()->height() / 2);
    // The pixel delta is null and the movement is in the angle delta, where 120 is one notch of a
    // common wheel. The position is the centre of the viewport, in local and in global
    // coordinates.
    QWheelEvent ev(QPointF(pos), QPointF(aHost.Viewport()->mapToGlobal(pos)), QPoint(), QPoint(0, aDeltaY),
        Qt::NoButton, aMods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(aHost.Viewport(), &ev);
}

} // namespace

class TestMtMapViewEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typingOpensEditorWithTheCharacter_data();
    void typingOpensEditorWithTheCharacter();
    void capsLockTextGivesUpperCase();
    void anyLetterTypedStartsTheCaption_data();
    void anyLetterTypedStartsTheCaption();
    void inputMethodTextStartsTheCaption_data();
    void inputMethodTextStartsTheCaption();
    void editorLiesOverTheTopicText();
    void escKeepsTheOldCaption();
    void enterCommitsOneUndoStep();
    void downSavesAndSelectsTheTopicBelow();
    void tabBecomesASpace();
    void shortcutsDoNotFireWhileEditing();
    void keyZoom_data();
    void keyZoom();
    void wheel_data();
    void wheel();
};

void TestMtMapViewEdit::typingOpensEditorWithTheCharacter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << QStringLiteral("a");
    QTest::newRow("shift letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << QStringLiteral("A");
    QTest::newRow("digit") << int(Qt::Key_7) << int(Qt::NoModifier) << QStringLiteral("7");
    // Keypad keys carry KeypadModifier, which must not keep them from counting as text.
    QTest::newRow("keypad digit") << int(Qt::Key_5) << int(Qt::KeypadModifier) << QStringLiteral("5");
    QTest::newRow("keypad star") << int(Qt::Key_Asterisk) << int(Qt::KeypadModifier) << QStringLiteral("*");
    QTest::newRow("punctuation") << int(Qt::Key_Comma) << int(Qt::NoModifier) << QStringLiteral(",");
}

void TestMtMapViewEdit::typingOpensEditorWithTheCharacter()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, expected);
    auto host = MakeEditHost();
    TmmTopic* r1 = T(*host, "R1");
    Select(*host, r1);
    host->Canvas()->setFocus();
    QTest::keyClick(host->Canvas(), Qt::Key(key), Qt::KeyboardModifiers(mods));
    QVERIFY(Editing(*host));
    // The editor holds the typed character alone: typing replaces the caption and does not append
    // to it.
    QCOMPARE(Editor(*host)->toPlainText(), expected);
    QCOMPARE(host->View->EditingShape(), static_cast<TmtShape*>(r1));
    QVERIFY(r1->GetIsEditingText());
    // The topic keeps its stored caption while the editor is open; only a commit changes it.
    QCOMPARE(Caption(r1), QStringLiteral("R1"));
}

void TestMtMapViewEdit::capsLockTextGivesUpperCase()
{
    // With Caps Lock on, the key event carries "A" without Shift.
    auto host = MakeEditHost();
    Select(*host, T(*host, "R2"));
    // The event is built by hand so that its text and its modifiers disagree. The editor can get
    // its "A" only from the event's text, and it must open on the press, as no release is sent.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
    QApplication::sendEvent(host->Canvas(), &press);
    QVERIFY(Editing(*host));
    QCOMPARE(Editor(*host)->toPlainText(), QStringLiteral("A"));
}

// A key of a letter outside A to Z (its key code has no virtual-key code)
// typed onto the selected topic: the caption starts with the letter, the
// first one upper-cased at Enter when the setting says so.
void TestMtMapViewEdit::anyLetterTypedStartsTheCaption_data()
{
    QTest::addColumn<int>("key");
    // The letter opens the editor from the canvas, and the rest is typed into the editor
    // afterwards.
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<bool>("upperFirst");
    QTest::addColumn<QString>("caption");
    QTest::newRow("n with tilde") << int(Qt::Key_Ntilde) << QStringLiteral("\u00F1") << QStringLiteral("andu")
                                  << true << QStringLiteral("\u00D1andu");
    QTest::newRow("e acute") << int(Qt::Key_Eacute) << QStringLiteral("\u00E9")
                             << QStringLiteral("clair \u00FCnder") << true
                             << QStringLiteral("\u00C9clair \u00FCnder");
    QTest::newRow("sharp s") << int(Qt::Key_ssharp) << QStringLiteral("\u00DF") << QStringLiteral("tart")
                             << true << QStringLiteral("SStart");
    QTest::newRow("o umlaut") << int(Qt::Key_Odiaeresis) << QStringLiteral("\u00F6") << QStringLiteral("l")
                              << true << QStringLiteral("\u00D6l");
    QTest::newRow("Cyrillic") << 0x0416 << QStringLiteral("\u0436") << QStringLiteral("uk") << true
                              << QStringLiteral("\u0416uk");
    QTest::newRow("first letter kept as typed")
        << int(Qt::Key_Ntilde) << QStringLiteral("\u00F1") << QStringLiteral("andu") << false
        << QStringLiteral("\u00F1andu");
    // A sign without an upper case passes through the setting unchanged.
    QTest::newRow("sign of a third level") << int(Qt::Key_At) << QStringLiteral("@") << QStringLiteral("home")
                                           << true << QStringLiteral("@home");
}

void TestMtMapViewEdit::anyLetterTypedStartsTheCaption()
{
    QFETCH(int, key);
    QFETCH(QString, letter);
    QFETCH(QString, rest);
    QFETCH(bool, upperFirst);
    QFETCH(QString, caption);
    // The settings object outlives the test. The old value is saved before the next statement
    // overwrites it, and the destructor puts it back on every way out, including the early return
    // of a failed check.
    struct TFirstLetter {
        bool Saved = GetAppSetting().UpperCaseFirstLetter;
        ~TFirstLetter() { GetAppSetting().UpperCaseFirstLetter = Saved; }
    } restore;
    GetAppSetting().UpperCaseFirstLetter = upperFirst;
    auto host = MakeEditHost();
    TmmTopic* r1 = T(*host, "R1");
    Select(*host, r1);
    host->Canvas()->setFocus();
    QTest::sendKeyEvent(QTest::Click, host->Canvas(), Qt::Key(key), letter, Qt::NoModifier);
    QVERIFY(Editing(*host));
    // The focus must already be in the editor, since a user's next key goes wherever the focus is.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Editor(*host)));
    QCOMPARE(Editor(*host)->toPlainText(), letter);
    TypeLetters(Editor(*host), rest);
    KeyIntoEditor(*host, Qt::Key_Return);
    QVERIFY(!Editing(*host));
    // The focus returns to the canvas after the commit, so that typing can start on the next
    // topic.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(host->Canvas()));
    QCOMPARE(Caption(r1), caption);
    // A neighbour's caption is checked too, to show that the text went to the selected topic
    // alone.
    QCOMPARE(Caption(T(*host, "R2")), QStringLiteral("R2"));
}

// Text an input method delivers (a dead key's letter, a composition) onto
// the selected topic starts its caption the same way.
void TestMtMapViewEdit::inputMethodTextStartsTheCaption_data()
{
    // An empty preedit means that the text is committed at once, with no composition before it.
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("caption");
    QTest::newRow("dead key and e") << QString() << QStringLiteral("\u00E9") << QStringLiteral("\u00C9clair");
    QTest::newRow("composed") << QStringLiteral("zh") << QStringLiteral("\u4E2D")
                              << QStringLiteral("\u4E2Dclair");
}

void TestMtMapViewEdit::inputMethodTextStartsTheCaption()
{
    QFETCH(QString, preedit);
    QFETCH(QString, commit);
    QFETCH(QString, caption);
    auto host = MakeEditHost();
    TmmTopic* r2 = T(*host, "R2");
    Select(*host, r2);
    host->Canvas()->setFocus();
    if (!preedit.isEmpty()) {
        QInputMethodEvent composing(preedit, {});
        QApplication::sendEvent(host->Canvas(), &composing);
        QVERIFY(Editing(*host));
        // The composition opens the editor, but text still being composed is not part of the
        // document, so the plain text is empty.
        QCOMPARE(Editor(*host)->toPlainText(), QString());
    }
    QInputMethodEvent done;
    done.setCommitString(commit);
    // The commit goes to the focused widget: the canvas in the first row, the editor in the
    // second, where the composition has already opened it.
    QApplication::sendEvent(QApplication::focusWidget(), &done);
    QVERIFY(Editing(*host));
    QCOMPARE(Editor(*host)->toPlainText(), commit);
    QTest::keyClicks(Editor(*host), QStringLiteral("clair"));
    KeyIntoEditor(*host, Qt::Key_Return);
    QCOMPARE(Caption(r2), caption);
    QCOMPARE(Caption(T(*host, "R1")), QStringLiteral("R1"));
}

void TestMtMapViewEdit::editorLiesOverTheTopicText()
{
    auto host = MakeEditHost();
    TmmTopic* root = host->Map->GetRootTopic();
    Select(*host, root);
    // With an empty start text the editor takes over the existing caption.
    host->View->EditSelectedTopicCaption(QString(), false, false);
    QVERIFY(Editing(*host));
    // The whole caption, selected, so that typing replaces it.
    QCOMPARE(Editor(*host)->toPlainText(), Caption(root));
    QCOMPARE(Editor(*host)->textCursor().selectedText(), Caption(root));
    const QRect ed = Editor(*host)->geometry();
    QVERIFY(ed.contains(host->ViewportPointOf(root)));
    // The upper bounds show that the editor covers the caption and not a large part of the 900 by
    // 650 window.
    QVERIFY(ed.width() < 400 && ed.height() < 120);
    // The picture is saved beside the test program for viewing by eye; the result of saving is not
    // checked.
    host->Window->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("caption_editor.png")));
}

void TestMtMapViewEdit::escKeepsTheOldCaption()
{
    auto host = MakeEditHost();
    TmmTopic* r1 = T(*host, "R1");
    Select(*host, r1);
    host->Canvas()->setFocus();
    Type(*host, QStringLiteral("xyz"));
    QCOMPARE(Editor(*host)->toPlainText(), QStringLiteral("xyz"));
    KeyIntoEditor(*host, Qt::Key_Escape);
    QVERIFY(!Editing(*host));
    QCOMPARE(Caption(r1), QStringLiteral("R1"));
    QVERIFY(!r1->GetIsEditingText());
    // The view must let go of the topic as well as close the editor.
    QCOMPARE(host->View->EditingShape(), nullptr);
}

void TestMtMapViewEdit::enterCommitsOneUndoStep()
{
    auto host = MakeEditHost();
    TmmTopic* r2 = T(*host, "R2");
    // The probe leaves R2 with its old caption, so the undo check at the end still starts from
    // "R2".
    if (!ControllerSetsCaptions(*host, r2))
        QSKIP("the controller does not set captions in this build");
    Select(*host, r2);
    host->Canvas()->setFocus();
    Type(*host, QStringLiteral("Alpha"));
    KeyIntoEditor(*host, Qt::Key_Return);
    QVERIFY(!Editing(*host));
    QCOMPARE(Caption(r2), QStringLiteral("Alpha"));
    // Having no focus widget is accepted too, for runs in which the window is not active.
    QVERIFY(host->Canvas()->hasFocus() || QApplication::focusWidget() == nullptr);
    // Five letters were typed, yet one Undo brings "R2" back, so the whole edit is a single step.
    TmtApp::Instance().Undo();
    QCOMPARE(Caption(r2), QStringLiteral("R2"));
}

void TestMtMapViewEdit::downSavesAndSelectsTheTopicBelow()
{
    auto host = MakeEditHost();
    TmmTopic* r1 = T(*host, "R1");
    TmmTopic* r2 = T(*host, "R2");
    // The answer is kept instead of skipping the test, because the selection and the line-break
    // part can be checked without stored captions.
    const bool sets = ControllerSetsCaptions(*host, r1);
    Select(*host, r1);
    host->Canvas()->setFocus();
    Type(*host, QStringLiteral("q"));
    KeyIntoEditor(*host, Qt::Key_Down);
    QVERIFY(!Editing(*host));
    // Down closes the editor and also moves the selection, from R1 to R2.
    QCOMPARE(host->Map->LastSelectedTopic(), r2);
    if (sets)
        QCOMPARE(Caption(r1), QStringLiteral("Q")); // sentence case is on by default

    // A typed line break keeps Down inside the editor.
    Type(*host, QStringLiteral("a"));
    // Shift+Return adds a line and does not commit. R2 is the topic being edited now, as Down
    // selected it above.
    KeyIntoEditor(*host, Qt::Key_Return, Qt::ShiftModifier);
    Type(*host, QStringLiteral("b"));
    KeyIntoEditor(*host, Qt::Key_Down);
    // With two lines in the text, Down belongs to the caret: the editor stays open and its text is
    // unchanged.
    QVERIFY(Editing(*host));
    QCOMPARE(Editor(*host)->toPlainText(), QStringLiteral("a\nb"));
}

void TestMtMapViewEdit::tabBecomesASpace()
{
    auto host = MakeEditHost();
    Select(*host, T(*host, "L1"));
    host->Canvas()->setFocus();
    Type(*host, QStringLiteral("a"));
    // Tab must neither move the focus away nor end the edit; the "b" that follows has to reach the
    // same editor.
    KeyIntoEditor(*host, Qt::Key_Tab);
    Type(*host, QStringLiteral("b"));
    QVERIFY(Editing(*host));
    QCOMPARE(Editor(*host)->toPlainText(), QStringLiteral("a b"));
}

void TestMtMapViewEdit::shortcutsDoNotFireWhileEditing()
{
    auto host = MakeEditHost();
    int fired = 0;
    auto* action = new QAction(host->Window);
    action->setShortcut(QKeySequence(Qt::Key_B));
    // The application-wide context lets the shortcut match wherever the focus is, so focus in the
    // editor alone would not hold it back.
    action->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(action, &QAction::triggered, [&fired] { ++fired; });
    host->Window->addAction(action);
    Select(*host, T(*host, "R3"));
    host->Canvas()->setFocus();
    // This first letter opens the editor; only then is the shortcut's own letter typed.
    Type(*host, QStringLiteral("a"));
    QVERIFY(Editing(*host));
    Type(*host, QStringLiteral("b"));
    QCOMPARE(fired, 0);
    // The "b" has to arrive as text as well, not just fail to trigger the action.
    QCOMPARE(Editor(*host)->toPlainText(), QStringLiteral("ab"));
}

void TestMtMapViewEdit::keyZoom_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<float>("expected");
    // Each row starts from 1.5, so one step is 0.1 either way, while 0 and slash go to 1.0 from
    // any rate. With Shift added, minus leaves the rate at 1.5.
    QTest::newRow("ctrl minus") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << 1.4f;
    QTest::newRow("ctrl plus") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << 1.6f;
    QTest::newRow("ctrl 0") << int(Qt::Key_0) << int(Qt::ControlModifier) << 1.0f;
    QTest::newRow("ctrl slash") << int(Qt::Key_Slash) << int(Qt::ControlModifier) << 1.0f;
    QTest::newRow("ctrl keypad slash")
        << int(Qt::Key_Slash) << int(Qt::ControlModifier | Qt::KeypadModifier) << 1.0f;
    QTest::newRow("ctrl shift minus")
        << int(Qt::Key_Minus) << int(Qt::ControlModifier | Qt::ShiftModifier) << 1.5f;
}

void TestMtMapViewEdit::keyZoom()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(float, expected);
    auto host = MakeEditHost();
    host->View->SetZoomRate(1.5f);
    host->Canvas()->setFocus();
    QTest::keyClick(host->Canvas(), Qt::Key(key), Qt::KeyboardModifiers(mods));
    // Comparing whole percents avoids false failures from float steps such as 1.5 + 0.1.
    QCOMPARE(qRound(host->View->ZoomRate() * 100), qRound(expected * 100));
    QVERIFY(!Editing(*host));
}

void TestMtMapViewEdit::wheel_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("zoom"); // percent
    // dx and dy are the expected changes of the scroll bar values, so turning the wheel down gives
    // positive numbers.
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    // The start is 200 percent, and one notch with Ctrl changes it by 10.
    QTest::newRow("ctrl up") << 120 << int(Qt::ControlModifier) << 210 << 0 << 0;
    QTest::newRow("ctrl down") << -120 << int(Qt::ControlModifier) << 190 << 0 << 0;
    // Shift turns the vertical wheel movement into a horizontal scroll of 40; without it a notch
    // scrolls 20 vertically.
    QTest::newRow("shift down") << -120 << int(Qt::ShiftModifier) << 200 << 40 << 0;
    QTest::newRow("shift up") << 120 << int(Qt::ShiftModifier) << 200 << -40 << 0;
    QTest::newRow("down") << -120 << int(Qt::NoModifier) << 200 << 0 << 20;
    QTest::newRow("up") << 120 << int(Qt::NoModifier) << 200 << 0 << -20;
    // With Alt the wheel must neither zoom nor scroll.
    QTest::newRow("alt") << 120 << int(Qt::AltModifier) << 200 << 0 << 0;
}

void TestMtMapViewEdit::wheel()
{
    QFETCH(int, delta);
    QFETCH(int, mods);
    QFETCH(int, zoom);
    QFETCH(int, dx);
    QFETCH(int, dy);
    auto host = MakeEditHost();
    host->View->SetZoomRate(2.0f);
    // The new zoom has to reach the scroll bars before their maximum is read below.
    QApplication::processEvents();
    QScrollBar* h = host->Canvas()->horizontalScrollBar();
    QScrollBar* v = host->Canvas()->verticalScrollBar();
    // Both bars start in the middle, because a scroll bar clamps its value to its range and at an
    // end one direction would show no change.
    h->setValue(h->maximum() / 2);
    v->setValue(v->maximum() / 2);
    const int x0 = h->value();
    const int y0 = v->value();
    Wheel(*host, delta, Qt::KeyboardModifiers(mods));
    QCOMPARE(qRound(host->View->ZoomRate() * 100), zoom);
    // Offsets are compared only where the zoom stays at 200; the Ctrl rows end at 210 or 190, and
    // their dx and dy are not used.
    if (zoom == 200) {
        QCOMPARE(h->value() - x0, dx);
        QCOMPARE(v->value() - y0, dy);
    }
}

BRC_TEST_MAIN_WIDGETS(TestMtMapViewEdit)

#include "tst_mtMapViewEdit.moc"
