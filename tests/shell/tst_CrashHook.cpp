// The crash hook: child processes of this test crash on purpose (a segfault,
// an uncaught exception, std::terminate, qFatal) with the hook installed; the
// report file must hold the fault's description, and the next start shows
// the report window for it once. "Terminate" in the window ends a child at
// once with exit code 0.
//
// Under AddressSanitizer the children keep the test's ASAN_OPTIONS: the hook
// is installed after the sanitizer's own SEGV handler, records the fault and
// hands it back to that handler, which then prints its report and ends the
// child; the file is written either way.

#include "BrcModalWatch.h"
#include "BrcTest.h"

#include "kz/KzUIScaleHelperU.h"
#include "shell/support/IssueCrashHookU.h"
#include "shell/support/IssueUploadCommonsU.h"
#include "shell/support/IssueUploadFormU.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void ThrowFromNoexcept() noexcept(false) { throw std::runtime_error("child exception"); }

// Child modes: "--crash-child <mode> <report file>".
int CrashChildMain(int argc, char** argv)
{
    if (argc < 4 || std::strcmp(argv[1], "--crash-child") != 0)
        return -1;
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString file = QString::fromLocal8Bit(argv[3]);
    if (mode == QLatin1String("terminate-button")) {
        QApplication app(argc, argv);
        TfrmIssueUpload w(std::make_unique<TEndUserBug>(
            QStringLiteral("subject"), QStringLiteral("raw"), QStringLiteral("1.2.3.4")));
        QTimer::singleShot(100, &w, [&w] { w.btnTerminate->click(); });
        w.exec();
        std::printf("returned from the window\n");
        return 3;
    }
    InstallFatalCrashHook(file, QStringLiteral("Brindlecove 1.2.3.4"));
    if (mode == QLatin1String("segv")) {
        // The pointer itself is volatile: an optimising compiler cannot see
        // where it points (and refuse the build for writing out of bounds).
        volatile int* volatile p = reinterpret_cast<volatile int*>(uintptr_t(16));
        *p = 1;
    } else if (mode == QLatin1String("throw")) {
        ThrowFromNoexcept();
    } else if (mode == QLatin1String("terminate")) {
        std::terminate();
    } else if (mode == QLatin1String("qfatal")) {
        qFatal("child fatal %d", 7);
    }
    return 4; // not reached
}

// Runs a child mode; true when it ended (crashed or not) within the time.
bool RunChild(const QString& aMode, const QString& aFile, QProcess& aChild)
{
    QStringList args = BrcTest::SelfArguments();
    args << QStringLiteral("--crash-child") << aMode << aFile;
    aChild.start(QCoreApplication::applicationFilePath(), args);
    return aChild.waitForFinished(60000);
}

} // namespace

class TestCrashHook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void crashWritesReport_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("message");
        QTest::newRow("segmentation fault")
            << "segv"
            << "SIGSEGV"
            << "Access violation (segmentation fault, signal 11) at address 0x10";
        QTest::newRow("uncaught exception") << "throw"
                                            << "std::runtime_error"
                                            << "Uncaught exception: child exception";
        QTest::newRow("std::terminate") << "terminate"
                                        << "std::terminate"
                                        << "std::terminate was called without an active exception";
        QTest::newRow("qFatal") << "qfatal"
                                << "qFatal"
                                << "child fatal 7";
    }
    void crashWritesReport()
    {
        QFETCH(QString, mode);
        QFETCH(QString, className);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("CrashReport.txt"));
        QProcess child;
        QVERIFY(RunChild(mode, file, child));
        // The child did not end normally.
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY2(QFile::exists(file), child.readAllStandardError().left(2000).constData());
        QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        TPendingCrashReport report;
        QVERIFY(TakePendingCrashReport(file, report));
        QCOMPARE(report.ClassName, className);
        QCOMPARE(report.Message, message);
        QVERIFY(report.RawText.contains(QStringLiteral("\nProduct: Brindlecove 1.2.3.4\n")));
        QVERIFY(report.CrashTime.isValid());
        QVERIFY(qAbs(report.CrashTime.secsTo(QDateTime::currentDateTimeUtc())) < 300);
        QVERIFY(!report.CallStack.isEmpty());
        // Shown once: the file is gone.
        QVERIFY(!QFile::exists(file));
        QVERIFY(!TakePendingCrashReport(file, report));
    }

    void nextStartShowsWindowOnce()
    {
        TIssueUploadGlobalSettings::Init();
        TIssueUploadGlobalSettings::SetSupportEmail(QStringLiteral("support@example.org"));
        TIssueUploadGlobalSettings::SetIssueServerUrl(QStringLiteral("https://issues.example.org/api"));
        QFile::remove(IssueCrashReportFileName());
        QProcess child;
        QVERIFY(RunChild(QStringLiteral("segv"), IssueCrashReportFileName(), child));
        QVERIFY(QFile::exists(IssueCrashReportFileName()));

        QString seenMsg, seenDetails;
        bool screenshotOffered = true;
        QTimer poll;
        BrcTest::WhenShown<TfrmIssueUpload>(poll, &TfrmIssueUpload::Current, [&](TfrmIssueUpload* w) {
            seenMsg = w->lblErrorMsg->text();
            seenDetails = w->memDetails->toPlainText();
            screenshotOffered = w->chkIncludeScreenshot->isEnabled() || w->lblScreenshot->isVisible();
            w->grab().save(BrcTest::ShotPath(QStringLiteral("issue_report_after_crash.png")));
            QTest::mouseClick(w->btnIgnore, Qt::LeftButton);
        });
        QVERIFY(ShowPendingCrashReport());
        QTRY_VERIFY(!seenMsg.isEmpty());
        QTRY_VERIFY(!TfrmIssueUpload::Current());
        QCOMPARE(seenMsg, QStringLiteral("Access violation (segmentation fault, signal 11) at address 0x10"));
        QVERIFY(seenDetails.startsWith(QStringLiteral("Exception class: SIGSEGV\n")));
        QVERIFY(seenDetails.contains(QStringLiteral("Call stack:\n")));
        // No screenshot can be taken in a crashing process.
        QVERIFY(!screenshotOffered);
        // The next start has nothing to show.
        QVERIFY(!ShowPendingCrashReport());
    }

    void terminateEndsAtOnce()
    {
        QProcess child;
        QVERIFY(RunChild(QStringLiteral("terminate-button"), QString(QStringLiteral("-")), child));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(!child.readAllStandardOutput().contains("returned from the window"));
    }
};

// A widget test with an early entry point for the child modes.
#define BRC_TEST_MAIN_WIDGETS_EARLY(TestObject, Early)                                                       \
    BRC_TEST_REGISTER(TestObject, BrcTest::TAppKind::Widgets, Early)
BRC_TEST_MAIN_WIDGETS_EARLY(TestCrashHook, &CrashChildMain)
#include "tst_CrashHook.moc"
