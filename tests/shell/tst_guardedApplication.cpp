// The program's application object: an exception that leaves the handler of
// a click or a key reaches the issue report window ("Software Error
// Report") with its message, and "Ignore Error" lets the program go on: the
// next click is handled, and a second fault opens the window again; EAbort,
// the silent exception, opens nothing. A command of the map that fails
// halfway is taken back, and its report shows the stack of the throw. The
// test runs in the program's own application object (not the test's usual
// one).

#include "BrcModalWatch.h"
#include "BrcShellHost.h"
#include "BrcTest.h"

#include "model/commands/mtCommandU.h"
#include "model/commands/mtShapeCommands.h"

#include "platform/mtExceptions.h"
#include "shell/support/IssueUploadCommonsU.h"
#include "shell/support/IssueUploadFormU.h"
#include "shell/support/mtGuardedApplicationU.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The exception passes Qt's own frames before the program catches it, and
// those are built without clean-ups: the copy of the click or key that they
// held is never freed (a few bytes per reported error). What a throwing
// delivery allocates is left out of the leak check.
struct TThrowThroughQt {
    TThrowThroughQt()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~TThrowThroughQt()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    TThrowThroughQt(const TThrowThroughQt&) = delete;
    TThrowThroughQt& operator=(const TThrowThroughQt&) = delete;
};

enum class TGuardThrow { Assertion, Runtime, NotAnException, Abort };

// A panel whose click or key handler throws what it is told to.
class TThrowingPanel : public QWidget {
public:
    TGuardThrow What = TGuardThrow::Assertion;

protected:
    void mousePressEvent(QMouseEvent*) override { Throw(); }
    void keyPressEvent(QKeyEvent*) override { Throw(); }

private:
    void Throw() const
    {
        switch (What) {
        case TGuardThrow::Assertion:
            mtAssert(false, "src/model/mtGlyphU", 519);
            break;
        case TGuardThrow::Runtime:
            throw std::runtime_error("a key went wrong");
        case TGuardThrow::NotAnException:
            throw 42;
        case TGuardThrow::Abort:
            throw EAbort(QStringLiteral("stopped"));
        }
    }
};

// A window of a throwing panel and a button that counts its clicks.
struct TGuardWindow {
    QWidget Window;
    TThrowingPanel* Panel = new TThrowingPanel;
    QPushButton* Button = new QPushButton(QStringLiteral("Go on"));
    int Clicked = 0;

    explicit TGuardWindow(TGuardThrow aWhat)
    {
        auto* layout = new QVBoxLayout(&Window);
        Panel->What = aWhat;
        Panel->setFocusPolicy(Qt::StrongFocus);
        Panel->setMinimumSize(200, 100);
        layout->addWidget(Panel);
        layout->addWidget(Button);
        QObject::connect(Button, &QPushButton::clicked, &Window, [this] { ++Clicked; });
        // Those copies hold weak references to the window's widgets, made here.
        TThrowThroughQt referenced;
        Window.show();
    }
};

} // namespace

namespace GuardedCommand {

// A step of a command that fails before it changes anything.
class TFailingStep : public TmtCommand {
public:
    bool Execute() override;
};

// A panel whose key runs, through the controller, a command that renames
// aTopic and then fails.
class TCommandPanel : public QWidget {
public:
    TmmTopic* Topic = nullptr;

protected:
    void keyPressEvent(QKeyEvent*) override
    {
        auto group = std::make_unique<TmtCommandGroup>();
        group->Add(std::make_unique<TmtShapeTextCmd>(Topic, QStringLiteral("Renamed")));
        group->Add(std::make_unique<TFailingStep>());
        TmtApp::Instance().ExecuteCommand(std::move(group));
    }
};

// Keeps the change kinds and glyphs of every notification of a map.
struct TSeenChanges : IMindMapViewObserver {
    QList<TUpdateStatusTypes> Kinds;
    QList<QList<TmtGlyph*>> Glyphs;
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* aGlyphs, TmtDrawingDoc*) override
    {
        Kinds << aStatus;
        QList<TmtGlyph*> glyphs;
        for (qsizetype i = 0; aGlyphs && i < aGlyphs->Count(); ++i)
            glyphs << aGlyphs->Items(i);
        Glyphs << glyphs;
    }
};

} // namespace GuardedCommand

bool GuardedCommand::TFailingStep::Execute() { throw std::runtime_error("the step went wrong"); }

class TestGuardedApplication : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        TIssueUploadGlobalSettings::Init();
        TIssueUploadGlobalSettings::SetIssueServerUrl(QStringLiteral("http://127.0.0.1:9/api"));
        RegisterIssueReportExceptionHandler();
    }
    void cleanup() { UnregisterIssueReportExceptionHandler(); }

    void escapedExceptionShowsTheReportAndIgnoreGoesOn_data()
    {
        QTest::addColumn<int>("what");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("where");
        QTest::newRow("assertion on a click")
            << int(TGuardThrow::Assertion) << false
            << QStringLiteral("Assertion failure (src/model/mtGlyphU, line 519)")
            << QStringLiteral("Where: MouseButtonPress event of QWidget");
        QTest::newRow("runtime error on a key")
            << int(TGuardThrow::Runtime) << true << QStringLiteral("a key went wrong")
            << QStringLiteral("Where: KeyPress event of QWidget");
        QTest::newRow("not an exception, on a click")
            << int(TGuardThrow::NotAnException) << false << QStringLiteral("Unknown exception")
            << QStringLiteral("Where: MouseButtonPress event of QWidget");
    }

    void escapedExceptionShowsTheReportAndIgnoreGoesOn()
    {
        QFETCH(int, what);
        QFETCH(bool, byKey);
        QFETCH(QString, message);
        QFETCH(QString, where);
        TGuardWindow win { TGuardThrow(what) };
        QVERIFY(QTest::qWaitForWindowExposed(&win.Window));

        QStringList seen;
        QString details;
        QTimer poll;
        BrcTest::Watch(
            poll, BrcTest::TWatchMode::Every,
            []() -> QWidget* {
                TfrmIssueUpload* w = TfrmIssueUpload::Current();
                return w && w->isVisible() ? w : nullptr;
            },
            [&](QWidget* aWindow) {
                auto* w = static_cast<TfrmIssueUpload*>(aWindow);
                seen << w->lblErrorMsg->text();
                details = w->memDetails->toPlainText();
                QTest::mouseClick(w->btnIgnore, Qt::LeftButton);
            });
        for (int round = 1; round <= 2; ++round) {
            win.Panel->setFocus();
            {
                TThrowThroughQt throwing;
                if (byKey)
                    QTest::keyClick(win.Panel, Qt::Key_A);
                else
                    QTest::mouseClick(win.Panel, Qt::LeftButton);
            }
            QTRY_COMPARE_WITH_TIMEOUT(seen.size(), round, 10000);
            QCOMPARE(seen.last(), message);
            QVERIFY2(details.contains(where), qPrintable(details));
            QTRY_VERIFY(!TfrmIssueUpload::Current());
            // The program goes on: the next click is handled as usual.
            QTest::mouseClick(win.Button, Qt::LeftButton);
            QCOMPARE(win.Clicked, round);
        }
    }

    // A command that fails halfway, inside the update bracket of the map:
    // after "Ignore Error" the map is as it was before the command (its
    // first step taken back, the undo list as before), its views heard of
    // it and go on hearing of the person's edits; the report names the
    // function that threw and says what was taken back.
    void failedCommandIsTakenBackAndReported()
    {
        using namespace GuardedCommand;
        ShellTest::TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        QVERIFY(map);
        TmmTopic* a = ShellTest::TopicNamed(map->GetRootTopic(), QStringLiteral("A"));
        QVERIFY(a);
        const qsizetype undoSteps = map->GetExecutedCommands()->Count();
        TSeenChanges seen;
        map->RegisterObserver(&seen);
        seen.Kinds.clear();
        seen.Glyphs.clear();

        QString message;
        QString details;
        QTimer poll;
        BrcTest::WhenShown<TfrmIssueUpload>(poll, &TfrmIssueUpload::Current, [&](TfrmIssueUpload* w) {
            message = w->lblErrorMsg->text();
            details = w->memDetails->toPlainText();
            QTest::mouseClick(w->btnIgnore, Qt::LeftButton);
        });
        TCommandPanel panel;
        panel.Topic = a;
        panel.setFocusPolicy(Qt::StrongFocus);
        {
            TThrowThroughQt referenced;
            panel.show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setFocus();
        {
            TThrowThroughQt throwing;
            QTest::keyClick(&panel, Qt::Key_R);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!message.isEmpty(), 10000);
        QTRY_VERIFY(!TfrmIssueUpload::Current());
        QCOMPARE(message, QStringLiteral("the step went wrong"));
        const QString stack = details.mid(details.indexOf(QStringLiteral("Call stack:\n")));
        QVERIFY2(
            stack.section(u'\n', 1, 1).startsWith(QStringLiteral("GuardedCommand::TFailingStep::Execute()")),
            qPrintable(details));
        QVERIFY2(details.contains(QStringLiteral("Note: The command TmtCommandGroup failed at its step "
                                                 "GuardedCommand::TFailingStep: its steps before were taken "
                                                 "back")),
            qPrintable(details));

        // The map as before the command; its views heard of the rename
        // taken back.
        QCOMPARE(ShellTest::Caption(a), QStringLiteral("A"));
        QCOMPARE(ShellTest::Tree(map->GetRootTopic()), QStringLiteral("Root(A,B)"));
        QCOMPARE(map->GetExecutedCommands()->Count(), undoSteps);
        QCOMPARE(map->GetUpdateCount(), 0);
        QVERIFY(!seen.Glyphs.isEmpty());
        QVERIFY(seen.Glyphs.last().contains(a));

        // The person goes on: a sub-topic inserted on the map's canvas is
        // heard of, and one Ctrl+Z takes it back.
        seen.Kinds.clear();
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(a);
        }
        h.Main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Insert);
        h.Key(Qt::Key_Escape); // leaves the new topic's caption editor
        QVERIFY(a->GetFirstChild());
        QVERIFY(!seen.Kinds.isEmpty());
        QCOMPARE(QApplication::focusWidget(), h.Canvas());
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ShellTest::Tree(map->GetRootTopic()), QStringLiteral("Root(A,B)"));
        map->UnregisterObserver(&seen);
    }

    // EAbort, the silent exception, stops what the click started and no more:
    // no report window, and the next click is handled.
    void silentExceptionShowsNothing()
    {
        TGuardWindow win(TGuardThrow::Abort);
        QVERIFY(QTest::qWaitForWindowExposed(&win.Window));
        int reports = 0;
        QTimer poll;
        BrcTest::Watch(
            poll, BrcTest::TWatchMode::Every,
            []() -> QWidget* {
                TfrmIssueUpload* w = TfrmIssueUpload::Current();
                return w && w->isVisible() ? w : nullptr;
            },
            [&reports](QWidget* aWindow) {
                ++reports;
                QTest::mouseClick(static_cast<TfrmIssueUpload*>(aWindow)->btnIgnore, Qt::LeftButton);
            });
        {
            TThrowThroughQt throwing;
            QTest::mouseClick(win.Panel, Qt::LeftButton);
        }
        QTest::mouseClick(win.Button, Qt::LeftButton);
        // A report would be on its way by now (it is queued from the catch).
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(reports, 0);
        QCOMPARE(win.Clicked, 1);
    }
};

namespace {

// The test runs in the program's application object.
int GuardedMain(int argc, char** argv)
{
    TmtGuardedApplication app(argc, argv);
    BrcTest::InitApp();
    TestGuardedApplication test;
    QTest::setMainSourcePath(__FILE__, QT_TESTCASE_BUILDDIR);
    return QTest::qExec(&test, argc, argv);
}

} // namespace

#define BRC_TEST_MAIN_IN_GUARDED_APP(TestObject, Early)                                                      \
    BRC_TEST_REGISTER(TestObject, BrcTest::TAppKind::Widgets, Early)
BRC_TEST_MAIN_IN_GUARDED_APP(TestGuardedApplication, &GuardedMain)
#include "tst_guardedApplication.moc"
