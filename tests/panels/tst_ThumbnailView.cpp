/*
 * Checks how a thumbnail view lists files, loads their pictures on worker threads and answers the
 * mouse and the keyboard. Before each test init() rebuilds one shared folder with four pictures
 * and a text file; the test then gives the view a loader from Logging() and points it at the
 * folder or at a list of files. That loader notes its thread and file in a TLoaderLog, which is
 * shared between threads and guarded by its mutex. Loading runs on its own time, so tests that
 * depend on it wait until the view is idle before they look at the results.
 */
#include "BrcImageLibFixture.h"
#include "BrcTest.h"

#include "panels/imagelib/mtThumbnailViewU.h"

#include <QApplication>
#include <QMenu>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

using BrcImageLib::Strs;

namespace {

// A loader that notes the threads it ran on.
struct TLoaderLog {
    // Guards both lists: loader threads append to them while the test's thread may read.
    QMutex Lock;
    QList<QThread*> Threads;
    QStringList Files;
};

// The loader keeps the bare pointer, so the log must outlive the view. Tests declare the log
// first, and the view is then destroyed before it.
TmtThumbnailView::TLoader Logging(TLoaderLog* aLog)
{
    return [aLog](const QString& aFile, const QSize& aMax) {
        {
            // The lock covers only the two notes and is released before the picture is decoded, so
            // loads on several threads do not wait for each other.
            QMutexLocker lock(&aLog->Lock);
            aLog->Threads << QThread::currentThread();
            aLog->Files << QFileInfo(aFile).fileName();
        }
        QImage img(aFile);
        // A file that cannot be decoded gives a null image, which goes back unscaled as the sign
        // of failure. Otherwise the shape is kept: the 200 x 100 picture limited to a width of 48
        // becomes 48 x 24.
        return img.isNull() ? img : img.scaled(aMax, Qt::KeepAspectRatio);
    };
}

// In viewport coordinates, so the mouse events that use it are sent to the viewport.
QPoint CellCentre(TmtThumbnailView& aView, int aRow)
{
    return aView.visualRect(aView.model()->index(aRow, 0)).center();
}

} // namespace

class TestThumbnailView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function.
    void init()
    {
        QVERIFY(FDir.isValid());
        // Empties the folder by deleting it, so the 300 copies or the broken file of one test do
        // not change the counts in another; the folder itself must then be made again.
        QDir(FDir.path()).removeRecursively();
        QDir().mkpath(FDir.path());
        QVERIFY(BrcImageLib::MakePicture(FDir.filePath(QStringLiteral("b.png")), Qt::blue, QSize(200, 100)));
        QVERIFY(BrcImageLib::MakePicture(FDir.filePath(QStringLiteral("A.png")), Qt::red));
        QVERIFY(BrcImageLib::MakePicture(FDir.filePath(QStringLiteral("c10.png")), Qt::green));
        QVERIFY(BrcImageLib::MakePicture(FDir.filePath(QStringLiteral("c9.png")), Qt::green));
        // Does not match the *.png filter, so a count of four shows that the filter works.
        QFile txt(FDir.filePath(QStringLiteral("A.txt")));
        QVERIFY(txt.open(QIODevice::WriteOnly));
        txt.write("hint");
    }

    void showsAFolderSortedAndMakesThumbnailsOffTheGuiThread()
    {
        TLoaderLog log;
        TmtThumbnailView view(50, Logging(&log));
        view.SetNameFilters({ QStringLiteral("*.png") });
        view.resize(300, 200);
        view.show();
        view.SetFolder(FDir.path());
        QCOMPARE(view.Count(), 4);
        QStringList names;
        for (const QString& f : view.Files())
            names << QFileInfo(f).fileName();
        // Names compare character by character, not by number: "c10" comes before "c9" because 1
        // sorts before 9.
        QCOMPARE(names, Strs({ "A.png", "b.png", "c10.png", "c9.png" }));
        // Row 3 is the last of the four; being idle alone would not show that its thumbnail was
        // made.
        QTRY_VERIFY(view.ThumbnailsIdle() && view.ThumbnailDone(3));
        // Each cell's picture fits the cell less its padding.
        QCOMPARE(view.Thumbnail(1).size(), QSize(48, 24));
        QCOMPARE(QColor(view.Thumbnail(0).pixel(5, 10)), QColor(Qt::red));
        QMutexLocker lock(&log.Lock);
        QVERIFY(!log.Threads.isEmpty());
        for (QThread* t : log.Threads)
            QVERIFY(t != QApplication::instance()->thread());
    }

    void aLongFolderMakesOnlyTheCellsOnScreen()
    {
        for (int i = 0; i < 300; ++i)
            QFile::copy(
                FDir.filePath(QStringLiteral("A.png")), FDir.filePath(QStringLiteral("x%1.png").arg(i)));
        TLoaderLog log;
        TmtThumbnailView view(50, Logging(&log));
        view.SetNameFilters({ QStringLiteral("*.png") });
        view.resize(160, 120);
        view.show();
        view.SetFolder(FDir.path());
        // The 300 copies and the four pictures from init().
        QCOMPARE(view.Count(), 304);
        QTRY_VERIFY(view.ThumbnailsIdle());
        // Gives loads queued late a chance to run before they are counted.
        QApplication::processEvents();
        QMutexLocker lock(&log.Lock);
        // A view of 160 x 120 has room for only a few cells of 50, so the limit of 50 files leaves
        // a margin for loading ahead yet is far below 304.
        QVERIFY2(log.Files.size() < 50, qPrintable(QString::number(log.Files.size())));
    }

    void reportsAnUnreadableFileOnce()
    {
        QFile bad(FDir.filePath(QStringLiteral("broken.png")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        // Closed before the view reads the folder, so the text is really on disk and not still in
        // the buffer.
        bad.close();
        TLoaderLog log;
        TmtThumbnailView view(50, Logging(&log));
        view.SetNameFilters({ QStringLiteral("*.png") });
        view.resize(300, 200);
        view.show();
        // Attached before the folder is set, so that an early report is not missed.
        QSignalSpy failed(&view, &TmtThumbnailView::LoadFailed);
        view.SetFolder(FDir.path());
        QTRY_VERIFY(view.ThumbnailsIdle() && view.ThumbnailDone(view.Count() - 1));
        // Painting the cell again must not try the broken file again and report it a second time.
        view.viewport()->repaint();
        QApplication::processEvents();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), FDir.filePath(QStringLiteral("broken.png")));
    }

    void filesKeepTheirOrderAndRepeats()
    {
        TLoaderLog log;
        TmtThumbnailView view(50, Logging(&log));
        const QString a = FDir.filePath(QStringLiteral("A.png"));
        const QString b = FDir.filePath(QStringLiteral("b.png"));
        view.SetFiles({ b, a, b });
        QCOMPARE(view.Files(), (QStringList { b, a, b }));
        QVERIFY(view.Folder().isEmpty());
        QFile::remove(a);
        // Reloading a list drops the entries whose file is gone and leaves the rest as they were:
        // b, a, b becomes b, b.
        view.Reload();
        QCOMPARE(view.Files(), (QStringList { b, b }));
    }

    void mouseSelectsAndTracksTheHotCell()
    {
        TLoaderLog log;
        TmtThumbnailView view(50, Logging(&log));
        view.SetNameFilters({ QStringLiteral("*.png") });
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetFolder(FDir.path());
        QApplication::processEvents();
        QSignalSpy released(&view, &TmtThumbnailView::CellReleased);

        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(view, 1));
        QCOMPARE(view.SelectedRow(), 1);
        QVERIFY(view.IsRowSelected(1));
        QCOMPARE(view.HotRow(), 1);
        QCOMPARE(released.size(), 1);
        QCOMPARE(released[0][0].toInt(), 1);
        QCOMPARE(released[0][1].value<Qt::MouseButton>(), Qt::LeftButton);

        // Ctrl adds row 3 to the selected row 1, which makes two files.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(view, 3));
        QCOMPARE(view.SelectedFiles().size(), 2);

        // A right click on a selected cell keeps the selection; on another
        // cell it selects that one alone.
        QMenu menu;
        menu.addAction(QStringLiteral("x"));
        view.SetPopupMenu(&menu);
        // No row has this number, so the check below fails if the timer never ran.
        int hotWhileOpen = -2;
        // Started before the event that opens the menu, since an open menu can hold the caller;
        // the hot row is read while the menu is still up, and closing it lets the test go on.
        QTimer::singleShot(50, &menu, [&] {
            hotWhileOpen = view.HotRow();
            menu.close();
        });
        QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(view, 3));
        // A simulated press sent straight to a widget brings no context menu event with it, so the
        // test sends one itself.
        QContextMenuEvent ctx(
            QContextMenuEvent::Mouse, CellCentre(view, 3), view.viewport()->mapToGlobal(CellCentre(view, 3)));
        QApplication::sendEvent(view.viewport(), &ctx);
        QCOMPARE(view.SelectedFiles().size(), 2);
        QCOMPARE(view.SelectedRow(), 3);
        QCOMPARE(hotWhileOpen, 3); // the clicked cell stays hot while its menu is open
        QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(view, 0));
        QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(view, 0));
        QCOMPARE(view.SelectedFiles(), QStringList { FDir.filePath(QStringLiteral("A.png")) });

        // Enter asks for the cell's action.
        QSignalSpy enter(&view, &TmtThumbnailView::EnterPressed);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(enter.size(), 1);
    }

private:
    // One folder for the whole class, kept between tests and refilled by init().
    QTemporaryDir FDir;
};

BRC_TEST_MAIN_WIDGETS(TestThumbnailView)
#include "tst_ThumbnailView.moc"
