// Entry point of every test executable: runs the one registered test class
// named by the first argument, then checks that no widget outlives the
// application object.

#include "BrcTest.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
std::map<std::string, BrcTest::TRegistration>& Registry()
{
    static std::map<std::string, BrcTest::TRegistration> reg;
    return reg;
}
QString gCurrent;
}

bool BrcTest::RegisterTest(const TRegistration& aReg)
{
    if (!Registry().emplace(aReg.Name, aReg).second) {
        std::fprintf(stderr, "test class %s registered twice\n", aReg.Name);
        std::abort();
    }
    return true;
}

QStringList BrcTest::SelfArguments() { return { gCurrent }; }

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s <TestClass> [QtTest options]\ntest classes:\n", argv[0]);
        for (const auto& [name, reg] : Registry())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    const auto it = Registry().find(argv[1]);
    if (it == Registry().end()) {
        std::fprintf(stderr, "no test class %s in %s\n", argv[1], argv[0]);
        return 2;
    }
    const BrcTest::TRegistration& reg = it->second;
    gCurrent = QString::fromUtf8(reg.Name);

    // QtTest sees the program name followed by the options after the class name.
    std::vector<char*> args { argv[0] };
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    int n = int(args.size()) - 1;
    BrcTest::PrepareProcess();
    if (reg.Early) {
        const int rc = reg.Early(n, args.data());
        if (rc >= 0)
            return rc;
    }
    std::unique_ptr<QGuiApplication> app;
    if (reg.Kind == BrcTest::TAppKind::Widgets)
        app = std::make_unique<QApplication>(n, args.data());
    else
        app = std::make_unique<QGuiApplication>(n, args.data());
    BrcTest::InitApp();
    std::unique_ptr<QObject> tc(reg.Factory());
    QTest::setMainSourcePath(reg.SourceFile, QT_TESTCASE_BUILDDIR);
    int rc = QTest::qExec(tc.get(), n, args.data());
    tc.reset();

    // Nothing with a widget may outlive the application object: a widget still
    // there when it goes is destroyed later by a static, or never, after the
    // objects it needs (a crash at exit in some runs of a release build). Such
    // widgets fail the test here, every run.
    std::vector<QPointer<QWidget>> widgets;
    if (reg.Kind == BrcTest::TAppKind::Widgets) {
        for (QWidget* w : QApplication::allWidgets())
            widgets.emplace_back(w);
    }
    app.reset();
    for (const QPointer<QWidget>& w : widgets) {
        if (!w || w->parentWidget())
            continue; // gone, or goes with its window
        std::fprintf(stderr, "FAIL: a window outlived the application object: %s \"%s\"\n",
            w->metaObject()->className(), qPrintable(w->objectName()));
        rc = rc ? rc : 1;
    }
    return rc;
}
