#pragma once

// Test start-up shared by every test executable: offscreen platform, test-mode
// standard paths, a fixed DPI and a bundled font so text metrics are stable.

#include <QString>
#include <QtTest>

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

#define BRC_TEST_MAIN_IMPL(AppClass, TestObject)                                                             \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        BrcTest::PrepareProcess();                                                                           \
        AppClass app(argc, argv);                                                                            \
        BrcTest::InitApp();                                                                                  \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

// For tests of layers without widgets.
#define BRC_TEST_MAIN(TestObject) BRC_TEST_MAIN_IMPL(QGuiApplication, TestObject)
// For tests of widget layers (include <QApplication> first).
#define BRC_TEST_MAIN_WIDGETS(TestObject) BRC_TEST_MAIN_IMPL(QApplication, TestObject)
