#pragma once

// Test start-up shared by every test executable: offscreen platform, test-mode
// standard paths, a fixed DPI and a bundled font so text metrics are stable.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

namespace BrcTest {
// Before the application object exists.
void PrepareProcess();
// After the application object exists: font, DPI (96 unless a test asks).
void InitApp();
// Switch the process-wide DPI used for inch/pixel conversions (96 or 130 in tests).
void SetDpi(int dpi);
// Absolute path of a file under tests/data.
QString DataPath(const QString& relative);
// Family of the bundled test font.
QString TestFontFamily();
}

// The tests of one layer share one executable (tests/brc_tests_<layer>); every
// test class registers itself under its class name and CTest runs the
// executable once per class: "brc_tests_model TestTmmTopic [QtTest options]".
// Helper types and functions of a test file belong in an anonymous namespace,
// since all files of a layer are linked together.
namespace BrcTest {
enum class TAppKind { Gui, Widgets };
using TTestFactory = QObject* (*)();
// Runs after PrepareProcess and before the application object exists, with the arguments after the class
// name; a result >= 0 ends the process with that code (for child-process modes).
using TEarlyMain = int (*)(int argc, char** argv);
struct TRegistration {
    const char* Name;
    TAppKind Kind;
    TTestFactory Factory;
    const char* SourceFile;
    TEarlyMain Early;
};
bool RegisterTest(const TRegistration& aReg);
// The arguments that start this same test class again in a child process
// (QCoreApplication::applicationFilePath() is the program).
QStringList SelfArguments();
}

#define BRC_TEST_REGISTER(TestObject, Kind, Early)                                                           \
    namespace {                                                                                              \
        const bool brcTestRegistered_##TestObject = BrcTest::RegisterTest(                                   \
            { #TestObject, Kind, []() -> QObject* { return new TestObject; }, __FILE__, Early });            \
    }

// For tests of layers without widgets (a QGuiApplication).
#define BRC_TEST_MAIN(TestObject) BRC_TEST_REGISTER(TestObject, BrcTest::TAppKind::Gui, nullptr)
// For tests of widget layers (a QApplication).
#define BRC_TEST_MAIN_WIDGETS(TestObject) BRC_TEST_REGISTER(TestObject, BrcTest::TAppKind::Widgets, nullptr)
// A test class with an early entry point (see TEarlyMain).
#define BRC_TEST_MAIN_EARLY(TestObject, Early) BRC_TEST_REGISTER(TestObject, BrcTest::TAppKind::Gui, Early)
