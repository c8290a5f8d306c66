// The inbox sidebar over an Inbox.db of 100,000 notes (in a temporary per-user
// folder): the time to open it (the load on its worker thread, then the list
// shown and its first page painted) and to find a note by typed text (the
// list's incremental search, over every note when none matches; a match far
// down makes the list measure every card above it once). Targets: open under
// 500 ms, search under 100 ms.

#include "BenchMain.h"

#include "panels/inbox/InboxDbTypesU.h"
#include "panels/inbox/InboxNotesViewU.h"
#include "panels/inbox/InboxSidebarFormU.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int Notes = 100000;

// Inbox.db with Notes notes of a few words each, written once.
void FillInbox()
{
    TInboxDb& db = GetInboxDb();
    if (db.RowCount(TSQLInboxNote::Class()) >= Notes)
        return;
    TKzBatch batch(db);
    TSQLInboxNote rec;
    const TDateTime start = 45000.0;
    for (int i = 0; i < Notes; ++i) {
        rec.Notes = QStringLiteral("Note %1: call the supplier about order %2 and check the delivery date")
                        .arg(i)
                        .arg(i * 7);
        rec.DateCreated = start + i / 1440.0;
        rec.TagsCsv = i % 10 == 0 ? QStringLiteral("Work") : QString();
        batch.Add(rec);
    }
    QList<TID> ids;
    if (batch.Send(ids) != 200)
        std::fprintf(stderr, "could not fill the inbox: %s\n", qPrintable(db.LastErrorMessage()));
}

void PaintFirstPage(TfrmInboxSidebar* aSide)
{
    QWidget* vp = aSide->NotesTree()->viewport();
    QImage frame(vp->size(), QImage::Format_ARGB32_Premultiplied);
    vp->render(&frame);
}

void BM_OpenInbox(benchmark::State& state)
{
    FillInbox();
    double takeOverMs = 0;
    for (auto _ : state) {
        TfrmInboxSidebar::FreeInst();
        TfrmInboxSidebar::WaitForBackgroundLoad();
        FreeInboxDb();
        QElapsedTimer t;
        t.start();
        TfrmInboxSidebar* side = TfrmInboxSidebar::GetInst();
        side->resize(320, 900);
        side->show();
        TfrmInboxSidebar::WaitForBackgroundLoad();
        const qint64 loaded = t.nsecsElapsed();
        PaintFirstPage(side);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        takeOverMs = double(t.nsecsElapsed() - loaded) / 1e6;
        if (side->NotesModel()->rowCount() != Notes)
            state.SkipWithError("not every note was loaded");
    }
    state.counters["notes"] = Notes;
    state.counters["show_and_paint_ms"] = takeOverMs;
}

// The load alone, on the calling thread: the query and the notes made from its rows.
void BM_LoadNoteList(benchmark::State& state)
{
    FillInbox();
    for (auto _ : state) {
        TInboxNoteList list;
        GetInboxDb().LoadNoteList(list);
        benchmark::DoNotOptimize(list.Count());
    }
    state.counters["notes"] = Notes;
}

void BM_FindByText(benchmark::State& state)
{
    FillInbox();
    TfrmInboxSidebar* side = TfrmInboxSidebar::GetInst();
    side->resize(320, 900);
    side->show();
    TfrmInboxSidebar::WaitForBackgroundLoad();
    TInboxNotesTree* tree = side->NotesTree();
    // Newest first: note 12345 is row Notes - 1 - 12345; "Note 99" matches at
    // once, "Nothing" nowhere (every row is compared).
    const QString text = state.range(0) ? QStringLiteral("Nothing like this") : QStringLiteral("Note 12345:");
    for (auto _ : state) {
        tree->setCurrentIndex(side->NotesModel()->index(0, 0));
        tree->keyboardSearch(QString());
        tree->keyboardSearch(text);
        PaintFirstPage(side);
    }
    state.counters["row"] = tree->currentIndex().row();
}

} // namespace

BENCHMARK(BM_OpenInbox)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadNoteList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Inbox.db goes into a per-user data folder of the run's own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TfrmInboxSidebar::FreeInst();
    TfrmInboxSidebar::WaitForBackgroundLoad();
    FreeInboxDb();
    std::printf("peak memory: %ld MiB\n", BrcPeakRssMiB());
    return 0;
}
