// The image library sidebar on a library of 10,000 pictures: 20 categories
// with 5 sub-categories each (100 folders of 100 pictures), three keywords a
// picture in the index (30,000 rows). The targets: the sidebar opens its
// category list in under 200 ms, a keyword search answers in under 50 ms.
//   - opening: the sidebar made and shown with its category tree and the
//     root's pictures (the index looked for), as the main window opens it;
//   - the category tree built again (Refresh of the tree);
//   - a category of 100 pictures chosen (its pictures listed; the thumbnails
//     come later, off the GUI thread, and are not part of the figure);
//   - a keyword search through the search box (index query, existence of each
//     file, the view filled) for a keyword of 100 pictures and one of 1,000;
//   - the index query alone.
// The library lives in a temporary data folder (XDG_DATA_HOME), never in the
// user's own.

#include "common/mtAppPathsU.h"
#include "panels/imagelib/ImageSidebarForm.h"
#include "panels/imagelib/ImgKeywordMgrU.h"
#include "panels/imagelib/mtThumbnailViewU.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kCategories = 20;
constexpr int kSubCategories = 5;
constexpr int kPerFolder = 100;

QString Root() { return TmtAppPaths::GetImagesFolder() + QLatin1Char('/'); }

// The library, made once: one small PNG copied 10,000 times, and the index.
void MakeLibrary()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(QColor(200, 120, 40));
    const QString master = Root() + QStringLiteral("master.bin");
    img.save(master, "PNG");
    const QString name = QStringLiteral("bench-index");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(Root() + QStringLiteral("clipartidx.db"));
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE filenames (fileName TEXT, keyword TEXT)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO filenames (fileName, keyword) VALUES (?, ?)"));
        int n = 0;
        for (int c = 0; c < kCategories; ++c)
            for (int s = 0; s < kSubCategories; ++s) {
                const QString folder = QStringLiteral("Category %1/Sub %2").arg(c).arg(s);
                QDir().mkpath(Root() + folder);
                for (int i = 0; i < kPerFolder; ++i, ++n) {
                    const QString rel = folder + QStringLiteral("/picture %1.png").arg(i);
                    QFile::copy(master, Root() + rel);
                    // Keywords: one of 100 pictures ("word<k>"), one of 1,000 ("group<g>"), a unique one.
                    for (const QString& k : { QStringLiteral("word%1").arg(n % 100),
                             QStringLiteral("group%1").arg(n % 10), QStringLiteral("unique%1").arg(n) }) {
                        q.bindValue(0, rel);
                        q.bindValue(1, k);
                        q.exec();
                    }
                }
            }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void BM_OpenCategoryList(benchmark::State& state)
{
    MakeLibrary();
    for (auto _ : state) {
        TfrmImageSidebar* bar = TfrmImageSidebar::Instance();
        bar->resize(275, 740);
        bar->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(bar->CategoryTree()->topLevelItemCount());
        state.PauseTiming();
        TfrmImageSidebar::ReleaseInstance();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenCategoryList)->Unit(benchmark::kMillisecond);

void BM_RebuildCategoryTree(benchmark::State& state)
{
    MakeLibrary();
    TfrmImageSidebar* bar = TfrmImageSidebar::Instance();
    for (auto _ : state)
        bar->BuildCategoryTree();
    state.counters["folders"] = double(kCategories * (kSubCategories + 1) + 1);
    TfrmImageSidebar::ReleaseInstance();
}
BENCHMARK(BM_RebuildCategoryTree)->Unit(benchmark::kMillisecond);

void BM_ChooseCategory(benchmark::State& state)
{
    MakeLibrary();
    TfrmImageSidebar* bar = TfrmImageSidebar::Instance();
    bar->resize(275, 740);
    bar->show();
    QTreeWidget* tree = bar->CategoryTree();
    QTreeWidgetItem* a = tree->topLevelItem(0)->child(3)->child(2);
    QTreeWidgetItem* b = tree->topLevelItem(0)->child(7)->child(4);
    bool flip = false;
    for (auto _ : state) {
        tree->setCurrentItem(flip ? a : b);
        QApplication::processEvents(); // the first cells paint and ask for their pictures
        flip = !flip;
    }
    state.counters["pictures"] = bar->Viewer()->Count();
    TfrmImageSidebar::ReleaseInstance();
}
BENCHMARK(BM_ChooseCategory)->Unit(benchmark::kMillisecond);

void BM_SearchBox(benchmark::State& state)
{
    MakeLibrary();
    TfrmImageSidebar* bar = TfrmImageSidebar::Instance();
    bar->resize(275, 740);
    bar->show();
    const QString keyword = state.range(0) == 100 ? QStringLiteral("word42") : QStringLiteral("group3");
    for (auto _ : state) {
        bar->SearchBox()->setText(keyword);
        bar->SearchImages();
        QApplication::processEvents();
    }
    state.counters["found"] = bar->Viewer()->Count();
    TfrmImageSidebar::ReleaseInstance();
}
BENCHMARK(BM_SearchBox)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_IndexQuery(benchmark::State& state)
{
    MakeLibrary();
    TImgKeywordMgr* mgr = TImgKeywordMgr::Instance();
    for (auto _ : state) {
        QStringList found;
        mgr->SearchKeyword(Root(), QStringLiteral("word42"), found);
        benchmark::DoNotOptimize(found.size());
    }
    TImgKeywordMgr::ReleaseInstance();
}
BENCHMARK(BM_IndexQuery)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A private data folder: the library is made there, never in the user's own.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brindlecove"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak memory: %ld MiB\n", ru.ru_maxrss / 1024);
    return 0;
}
