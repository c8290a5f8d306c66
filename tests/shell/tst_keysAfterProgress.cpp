// A dialog and then a short piece of work under the progress window, one right
// after the other (as File > Import > Split and Import Word Outline runs: the
// file dialog, then the import's progress): afterwards the main window has
// the keys again, its shortcuts included (Insert adds a topic).
//
// Under a window manager the window system may hand the keyboard back to the
// main window while the progress window still shows; these tests run there
// too (e2e_focus_wm.sh), many times in a row.

#include "BrcShellHost.h"

#include "kz/KzProgressU.h"
#include "kz/widgets/KzProgressWindowU.h"
#include "shell/chrome/mtKeyHandoverU.h"

#include <QAbstractNativeEventFilter>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <xcb/xcb.h>

using namespace ShellTest;

namespace {

// Runs aOnFocusIn when the X server reports that aWindow got the keyboard
// (before Qt handles that report).
class TFocusInWatch : public QAbstractNativeEventFilter {
public:
    TFocusInWatch(QWidget* aWindow, std::function<void()> aOnFocusIn)
        : FWindow(xcb_window_t(aWindow->windowHandle()->winId()))
        , FOnFocusIn(std::move(aOnFocusIn))
    {
        qApp->installNativeEventFilter(this);
    }
    ~TFocusInWatch() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& aType, void* aMessage, qintptr*) override
    {
        if (aType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(aMessage);
        if ((event->response_type & 0x7F) == XCB_FOCUS_IN
            && reinterpret_cast<const xcb_focus_in_event_t*>(event)->event == FWindow && FOnFocusIn)
            FOnFocusIn();
        return false;
    }

private:
    xcb_window_t FWindow;
    std::function<void()> FOnFocusIn;
};

} // namespace

class TestKeysAfterProgress : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    // The main window has the keys again, the canvas among its controls, and
    // Insert (a shortcut of the map) adds a topic under the central one.
    static void KeysActOnTheMap(TShellHost& h, TMindMap* map, int round)
    {
        const auto keys = [] {
            const QWindow* w = QGuiApplication::focusWindow();
            return w ? w->title() : QStringLiteral("no window");
        };
        QTRY_VERIFY2_WITH_TIMEOUT(QApplication::activeWindow() == h.Main
                && QGuiApplication::focusWindow() == h.Main->windowHandle(),
            qPrintable(QStringLiteral("round %1: the keys are with %2").arg(round).arg(keys())), 3000);
        QTRY_VERIFY(QApplication::focusWidget() == h.Canvas());
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        const int before = map->GetRootTopic()->GetChildCount(false);
        h.Key(Qt::Key_Insert);
        QVERIFY2(map->GetRootTopic()->GetChildCount(false) == before + 1,
            qPrintable(QStringLiteral("round %1: Insert added no topic").arg(round)));
        h.Key(Qt::Key_Escape); // leaves the new topic's caption editor
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk"));
    }

    void keysComeBackAfterADialogAndAShortProgress()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), {});
        for (int round = 0; round < 4; ++round) {
            {
                QDialog dialog(h.Main);
                dialog.setWindowTitle(QStringLiteral("Open"));
                dialog.resize(320, 200);
                QTimer::singleShot(150, &dialog, &QDialog::accept);
                dialog.exec();
            }
            {
                // From a few milliseconds to some tenths of a second.
                TKzProgressRun run(QStringLiteral("Importing outline.docx"));
                int slices = 0;
                const int wanted = 1 + round * 8;
                run.InSlices([&](TKzProgress&) {
                    QThread::msleep(10);
                    return ++slices >= wanted;
                });
            }
            KeysActOnTheMap(h, map, round);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Work that ends before the progress window's activation has come
    // through (the main window still has the keys when the window closes):
    // the main window keeps them.
    void keysStayWhenTheWorkEndsBeforeTheWindowIsActive()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), {});
        KeysActOnTheMap(h, map, 0);
        {
            TKzProgressRun run(QStringLiteral("Importing outline.docx"));
            // One slice, done at once: no event is handled before the end.
            run.InSlices([](TKzProgress&) { return true; });
        }
        // What the window system said meanwhile comes through.
        TShellHost::Idle();
        KeysActOnTheMap(h, map, 1);
    }

    // The keyboard comes back to the main window while a modal window of the
    // program still shows (Qt passes the activation on to that window), and
    // that window closes at once, before the window manager could give it the
    // keyboard: the main window has the keys (its shortcuts act).
    void keysComeBackWhenAModalWindowClosesAsTheMainWindowGetsThem()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11)
            QSKIP("needs an X server with a window manager (e2e_focus_wm.sh)");
        xcb_connection_t* conn = x11->connection();
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), {});
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        for (int round = 0; round < 6; ++round) {
            QTRY_VERIFY(TmtKeysBackWatch::HasInputFocus(h.Main));
            // A modal window, shown without taking the keyboard.
            QDialog modal(h.Main);
            modal.setWindowTitle(QStringLiteral("Importing outline.docx"));
            modal.setAttribute(Qt::WA_ShowWithoutActivating);
            modal.setWindowModality(Qt::ApplicationModal);
            modal.resize(320, 100);
            modal.show();
            QVERIFY(QTest::qWaitForWindowExposed(&modal));
            bool closed = false;
            TFocusInWatch focusIn(h.Main, [&] {
                if (!closed)
                    QMetaObject::invokeMethod(
                        qApp,
                        [&] {
                            modal.hide();
                            closed = true;
                        },
                        Qt::QueuedConnection);
            });
            // The keyboard leaves the main window and comes back to it.
            xcb_set_input_focus(conn, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_NONE, XCB_CURRENT_TIME);
            xcb_set_input_focus(conn, XCB_INPUT_FOCUS_PARENT, xcb_window_t(h.Main->windowHandle()->winId()),
                XCB_CURRENT_TIME);
            xcb_flush(conn);
            QTRY_VERIFY_WITH_TIMEOUT(closed, 5000);
            KeysActOnTheMap(h, map, round);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

BRC_TEST_MAIN_WIDGETS(TestKeysAfterProgress)

#include "tst_keysAfterProgress.moc"
