// Fuzz target of the check of a saved window layout (the bytes of
// QMainWindow::saveState in desktop.ini) before it goes to restoreState
// (shell/chrome/mtWindowStateCheckU.h). An input is the layout's bytes; the
// version asked for is the one the layout names, so that every input is
// read past its version.
//
// Beyond "no crash, no leak, no sanitizer report" in the check itself, on
// every input: a damaged layout is said to be so in words, and a layout the
// check calls sound goes to the restoreState of a main window holding the
// program's panels and tool bars by name, which must take it (the check
// promises what Qt's restore relies on) without a crash, a sanitizer report
// or a window larger than the screens.

#include "shell/chrome/mtWindowStateCheckU.h"

#include <QApplication>
#include <QByteArray>
#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>
#include <QtEndian>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The screens the check measures floating windows against.
const QSize kScreens(3840, 2160);

void Check(bool ok, const char* what, const QString& a = QString())
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz_windowstate: %s\n%s\n", what, qPrintable(a));
    std::abort();
}

// A main window with the program's panels and tool bars, by the names its
// layouts use.
void Restore(const QByteArray& aState, int aVersion)
{
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    for (const char* name : { "pnlNotes", "pnlInbox", "pnlHyperlinks", "pnlAttach", "pnlFilter",
             "pnlIconGroups", "pnlImages", "pnlOldIcons", "pnlDocProperties", "pnlProjectFolder" }) {
        auto* dock = new QDockWidget(QString::fromLatin1(name), &window);
        dock->setObjectName(QString::fromLatin1(name));
        dock->setWidget(new QWidget);
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    }
    for (const char* name : { "ToolbarStandard", "ToolbarFormatting", "ToolbarTools" }) {
        auto* bar = new QToolBar(QString::fromLatin1(name), &window);
        bar->setObjectName(QString::fromLatin1(name));
        bar->addAction(QStringLiteral("a"));
        window.addToolBar(bar);
    }
    window.resize(800, 600);
    Check(window.restoreState(aState, aVersion), "restoreState refuses a layout the check calls sound",
        QString::fromLatin1(aState.toHex()));
    // Laid out as it would be shown: no floating window beyond the screens.
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->isWindow() && w != &window)
            Check(w->width() <= kScreens.width() && w->height() <= kScreens.height(),
                "a floating window larger than the screens", QString::fromLatin1(aState.toHex()));
}

void RunOne(const QByteArray& aInput)
{
    const int version = aInput.size() >= 8 ? qFromBigEndian<qint32>(aInput.constData() + 4) : 0;
    QString why;
    const TmtWindowStateVerdict verdict = MtCheckMainWindowState(aInput, version, &why, kScreens);
    Check(verdict != TmtWindowStateVerdict::OtherVersion || aInput.size() < 8,
        "a layout of the version asked for called another version", QString::fromLatin1(aInput.toHex()));
    if (verdict == TmtWindowStateVerdict::Damaged) {
        Check(!why.isEmpty(), "a damaged layout without a word of why", QString::fromLatin1(aInput.toHex()));
        return;
    }
    // The check answers the same each time.
    QString again;
    Check(MtCheckMainWindowState(aInput, version, &again, kScreens) == verdict && again.isEmpty(),
        "the check answers differently the second time", QString::fromLatin1(aInput.toHex()));
    if (verdict == TmtWindowStateVerdict::Sound)
        Restore(aInput, version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_windowstate";
        static char* argv[] = { name, nullptr };
        new QApplication(argc, argv); // lives for the whole process
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qPrintable(msg));
                std::abort();
            }
        });
        // A restore before the first input keeps Qt's first-use caches (the
        // style, fonts) out of the per-input leak check.
        QMainWindow window;
        (void)window.restoreState(window.saveState(1), 1);
        return true;
    }();
    (void)ready;
    RunOne(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
