// The inbox sidebar over an Inbox.db of 100,000 notes (in a temporary per-user
// folder): the time to open it (the load on its worker thread, then the list
// shown and its first page painted) and to find a note by typed text (the
// list's incremental search, over every note when none matches). Each search
// starts from a list whose card heights were just reset (as after a note was
// added), so a jump far down measures what it lays out: only the page it lands
// on. Targets: open under 500 ms, search under 100 ms.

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

// The inbox sidebar and its database gone, as before the first show.
void CloseInbox()
{
    TfrmInboxSidebar::FreeInst();
    TfrmInboxSidebar::WaitForBackgroundLoad();
    FreeInboxDb();
}

// The sidebar made, shown at a fixed size and its notes loaded.
TfrmInboxSidebar* ShowInbox()
{
    TfrmInboxSidebar* side = TfrmInboxSidebar::GetInst();
    side->resize(320, 900);
    side->show();
    TfrmInboxSidebar::WaitForBackgroundLoad();
    return side;
}

void BM_OpenInbox(benchmark::State& state)
{
    FillInbox();
    double takeOverMs = 0;
    for (auto _ : state) {
        CloseInbox();
        QElapsedTimer t;
        t.start();
        TfrmInboxSidebar* side = ShowInbox();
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
    TfrmInboxSidebar* side = ShowInbox();
    TInboxNotesTree* tree = side->NotesTree();
    // Newest first: note 12345 is row Notes - 1 - 12345; "Note 99" matches at
    // once, "Nothing" nowhere (every row is compared).
    const QString text = state.range(0) ? QStringLiteral("Nothing like this") : QStringLiteral("Note 12345:");
    for (auto _ : state) {
        state.PauseTiming();
        side->NotesModel()->Refill(); // no card measured yet
        tree->setCurrentIndex(side->NotesModel()->index(0, 0));
        tree->keyboardSearch(QString());
        PaintFirstPage(side);
        state.ResumeTiming();
        tree->keyboardSearch(text);
        PaintFirstPage(side);
    }
    state.counters["row"] = tree->currentIndex().row();
}

// One note of 100 MB among the others (a pasted log, a file's text): the time
// to open the inbox until its first page is painted, and what the process
// holds afterwards. The note is removed again at the end.
void BM_OpenInboxWithHugeNote(benchmark::State& state)
{
    FillInbox();
    GetInboxDb().ExecuteSql(
        QStringLiteral("INSERT INTO InboxNote (Notes, NoteType, DateCreated, TagsCsv) "
                       "VALUES (printf('%.*c', 100000000, 'x'), 0, '2999-01-01T00:00:00', '')"));
    for (auto _ : state) {
        CloseInbox();
        QElapsedTimer t;
        t.start();
        TfrmInboxSidebar* side = ShowInbox();
        PaintFirstPage(side);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["rss_mib_after"] = double(BrcCurrentRssMiB());
    GetInboxDb().ExecuteSql(
        QStringLiteral("DELETE FROM InboxNote WHERE DateCreated = '2999-01-01T00:00:00'"));
}

} // namespace

BENCHMARK(BM_OpenInboxWithHugeNote)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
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
