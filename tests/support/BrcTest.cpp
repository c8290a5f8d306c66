/*
 * Sets up a test process in two steps around the creation of the application object.
 * PrepareProcess fixes the environment and standard paths, which must be in place before Qt
 * starts; InitApp then loads the fonts, which needs the application object, and keeps the family
 * name in a file-level string that TestFontFamily returns. Until InitApp has run, that name is
 * empty.
 */
#include "BrcTest.h"

#include "platform/mtIconFont.h"
#include "platform/mtScreenDpi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdlib>
#include <stdlib.h>

namespace {
QString gFamily;
}

void BrcTest::PrepareProcess()
{
    // Each test process gets its own home folder, so tests that write per-user
    // files (settings, recent lists) can run in parallel without meeting.
    QByteArray tmpl = QDir::tempPath().toUtf8() + "/brc-test-home-XXXXXX";
    // mkdtemp fills in the X characters in place, so dir points into tmpl and dies with this
    // function; the exit handler needs the static copy.
    if (char* dir = mkdtemp(tmpl.data())) {
        qputenv("HOME", dir);
        // XDG folders, when set, would take precedence over HOME.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CACHE_HOME");
        static QByteArray home = dir;
        std::atexit([] { QDir(QString::fromUtf8(home)).removeRecursively(); });
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Brindlecove"));
    QCoreApplication::setApplicationName(QStringLiteral("Brindlecove"));
}

void BrcTest::InitApp()
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(BRC_TEST_FONT_PATH));
    if (id >= 0) {
        const QStringList fams = QFontDatabase::applicationFontFamilies(id);
        if (!fams.isEmpty())
            gFamily = fams.first();
    }
    if (gFamily.isEmpty())
        qWarning("bundled test font missing: %s", BRC_TEST_FONT_PATH);
    else
        QGuiApplication::setFont(QFont(gFamily, 9));
    TmtIconFont::Register();
    SetDpi(96);
}

void BrcTest::SetDpi(int dpi) { TmtScreenDpi::SetOverride(dpi, dpi); }

QString BrcTest::DataPath(const QString& relative)
{
    return QDir(QStringLiteral(BRC_TEST_DATA_DIR)).filePath(relative);
}

QString BrcTest::TestFontFamily() { return gFamily; }
