#pragma once

// The real shell (TmtShell: main window, command table, dialog service,
// global data module, sidebars, every service registered with the lower
// layers), shown offscreen. User answers (message boxes, file dialogs, input
// boxes) come from a scripted user-interface service. Keys are sent as real
// key events to the widget that has the focus (the map view's canvas once a
// map is open), so the view sees every key before the window's shortcuts, as
// in the program.
//
// The tests of the sidebars and editors that need the running program (the
// panels' tests) reach the docks and the global data module through this
// host, which is why it includes them.

#include "BrcModalWatch.h"
#include "BrcTest.h"

#include "controller/mtAppEditsU.h"
#include "controller/mtControllerU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "shell/ActionsForm.h"
#include "shell/MMViewCntrU.h"
#include "shell/MainFormU.h"
#include "shell/chrome/mtDockAreasU.h"
#include "shell/globals/GlobalDM.h"
#include "shell/mtLanguageU.h"
#include "shell/mtShellU.h"
#include "view/canvas/MMViewForm.h"
#include "view/canvas/mtMapCanvas.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <memory>

namespace ShellTest {

inline QString Caption(const TmmTopic* aTopic)
{
    return aTopic ? aTopic->GetText().join(QLatin1Char(' ')).trimmed() : QStringLiteral("<none>");
}

// The topic tree below aTopic as "caption(child,child(...))".
inline QString Tree(const TmmTopic* aTopic)
{
    if (!aTopic)
        return QString();
    QString s = Caption(aTopic);
    QStringList kids;
    for (const TmmTopic* c = aTopic->GetFirstChild(); c; c = c->GetNextSibling())
        kids << Tree(c);
    if (!kids.isEmpty())
        s += QLatin1Char('(') + kids.join(QLatin1Char(',')) + QLatin1Char(')');
    return s;
}

// The first topic captioned aCaption at or below aFrom (pre-order), or nullptr.
inline TmmTopic* TopicNamed(TmmTopic* aFrom, const QString& aCaption)
{
    if (!aFrom)
        return nullptr;
    if (Caption(aFrom) == aCaption)
        return aFrom;
    for (TmmTopic* c = aFrom->GetFirstChild(); c; c = c->GetNextSibling())
        if (TmmTopic* t = TopicNamed(c, aCaption))
            return t;
    return nullptr;
}

// Cancels (or accepts) every modal window that becomes active.
using BrcTest::TModalAnswerer;

class TShellHost {
public:
    TmtScriptedUiService Ui;
    TmtShell Shell;
    TfrmMain* Main = nullptr;
    TfrmActions* Actions = nullptr;

    TShellHost()
        : FGuard(&Ui)
    {
        Shell.CreateShell(QString());
        Main = Shell.MainForm();
        Actions = Shell.Actions();
        // The test process goes on when the window closes.
        QObject::disconnect(Main, &TfrmMain::Closed, qApp, nullptr);
        Main->showNormal();
        Main->resize(900, 600);
        Main->show();
        Main->activateWindow();
        (void)QTest::qWaitForWindowExposed(Main);
        (void)QTest::qWaitForWindowActive(Main);
        Idle();
    }

    ~TShellHost() { Shell.DestroyShell(); } // frees the containers and their maps

    // The interface languages of the tests: the built-in English and a
    // translation that ships in dist/lang.
    static constexpr int EnglishLangId = TmtLanguages::DefaultLangId;
    static constexpr int ChineseLangId = TmtLanguages::SimplifiedChineseLangId;
    // Switches the interface as View > Language does, to a language whose
    // file lies in aFolder (or the built-in English).
    void ChooseLanguage(const QString& aFolder, int aLangId)
    {
        Shell.Languages()->ScanLanguageFiles(aFolder);
        Shell.ChooseLanguage(aLangId);
    }

    // Lets the queued work (the actions' update pass) run.
    static void Idle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // A key press and release on the focused widget (the window when none).
    void Key(Qt::Key aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != Main)
            target = Main;
        QTest::keyClick(target, aKey, aMods);
        Idle();
    }

    TfrmMMViewCntr* Cntr() const { return Main->ActiveViewCntr(); }
    TMindMap* Map() const { return Cntr() ? Cntr()->MindMapPtr() : nullptr; }
    TfrmMMView* View() const { return Cntr() ? Cntr()->GetMindMapView() : nullptr; }
    QWidget* Canvas() const { return View() ? View()->sbClient() : nullptr; }
    TmmTopic* Selected() const { return TmtApp::Instance().GetLastSelectedTopic(); }
    QAction* Act(const char* aName) const { return Actions->Action(QString::fromLatin1(aName)); }

    // A new blank map through Ctrl+N, focused on its canvas.
    TMindMap* NewMap()
    {
        Key(Qt::Key_N, Qt::ControlModifier);
        if (Canvas())
            Canvas()->setFocus();
        Idle();
        return Map();
    }

    // A modified map without the window: root "aRoot" with aChildren sub-topics.
    TMindMap* NewMapWith(const QString& aRoot, const QStringList& aChildren)
    {
        TMindMap* map = NewMap();
        {
            TmtUpdateScope scope(map);
            map->GetRootTopic()->SetShapeText(aRoot);
        }
        for (const QString& c : aChildren) {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
            AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false);
            TmtApp::Instance().GetLastSelectedTopic()->SetShapeText(c);
        }
        Idle();
        return map;
    }

private:
    TmtUiServiceGuard FGuard;
};

} // namespace ShellTest
