// The drawing document: batched change notification, observers that come and
// go during a pass, glyphs freed while the document still points at them, page
// and paper settings, colours, status and the file lock.

#include "BrcTest.h"
#include "mtTestObserver.h"

#include "model/map/mtDrawingDocU.h"
#include "platform/mtExceptions.h"

#include <QTemporaryDir>
#include <memory>

namespace {
// A document with n positioned glyphs on a roomy page, created quietly.
std::unique_ptr<TmtDrawingDoc> MakeDoc(int n, std::vector<TmtGlyph*>& glyphs)
{
    auto doc = std::make_unique<TmtDrawingDoc>(true);
    // The scope works on the raw pointer. The document itself does not move when its unique_ptr is
    // handed to the caller, so the bracket can still be closed on the way out, before any test has
    // registered an observer.
    TmtUpdateScope scope(doc.get());
    // Leaves room for the positions that the tests move glyphs to, such as 51.
    doc->SetPageWidth(100);
    doc->SetPageHeight(100);
    for (int i = 0; i < n; ++i) {
        auto* g = new TmtGlyph(doc.get());
        // Glyph i covers i to i + 0.5, with a gap of 0.5 before the next one; glyph 2 covers 2 to
        // 2.5. The rubber band tests count on these numbers.
        g->SetLeft(float(i));
        g->SetTop(1);
        g->SetWidth(0.5f);
        g->SetHeight(0.5f);
        // The vector holds plain pointers in order of creation. It is not told when a glyph is
        // freed, so tests that delete one must not dereference its entry afterwards.
        glyphs.push_back(g);
    }
    return doc;
}
}

class TestDrawingDoc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tenChangesInOneBracketNotifyOncePerObserver()
    {
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(5, g);
        TRecordingObserver a, b;
        doc->RegisterObserver(&a);
        doc->RegisterObserver(&b);
        a.Calls.clear();
        b.Calls.clear();
        // Starting from 0 makes sure that the stamp checked at the end was written by this
        // bracket.
        doc->SetLastModifed(0);

        doc->BeginUpdate();
        for (int i = 0; i < 5; ++i) {
            g[size_t(i)]->SetLeft(10.0f + float(i));
            g[size_t(i)]->SetTop(20.0f + float(i));
        }
        // While the bracket is open the changes are only collected.
        QVERIFY(a.Calls.empty());
        doc->EndUpdate();

        for (TRecordingObserver* o : { &a, &b }) {
            QCOMPARE(o->Calls.size(), size_t(1));
            QCOMPARE(o->Calls[0].Status, (TUpdateStatusTypes { ustGlyphVisualPropModified, ustDocModified }));
            // Each glyph was changed twice but is listed once, in the order of its first change:
            // five entries, not ten.
            QCOMPARE(o->Calls[0].Glyphs, g);
        }
        // The collected kinds and glyphs are emptied after the pass; otherwise the next one would
        // report them again.
        QVERIFY(doc->GetChangedTypes().IsEmpty());
        QVERIFY(doc->GetChangedGlyphs()->IsEmpty());
        QVERIFY(doc->GetLastModifed() > 25569.0); // stamped when the bracket closed
        // An observer has to be unregistered before it is destroyed. The observers here are
        // declared after the document and so die first, which would leave it with dangling
        // pointers.
        doc->UnregisterObserver(&a);
        doc->UnregisterObserver(&b);
    }

    void nestedBracketsNotifyAtTheOutermostEnd()
    {
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(1, g);
        TRecordingObserver o;
        doc->RegisterObserver(&o);
        o.Calls.clear();
        doc->BeginUpdate();
        doc->BeginUpdate();
        g[0]->SetLeft(7);
        doc->EndUpdate();
        QVERIFY(o.Calls.empty());
        // Two brackets were opened and one closed. The change stays pending until the count
        // reaches 0.
        QCOMPARE(doc->GetUpdateCount(), 1);
        doc->EndUpdate();
        QCOMPARE(o.Calls.size(), size_t(1));

        // An unmatched EndUpdate notifies what is pending at once.
        doc->AutoResizePageLaterWhenYouCan();
        // The request is only noted as pending. Unlike a moved glyph, it is not announced by
        // itself even though no bracket is open.
        QCOMPARE(o.Calls.size(), size_t(1));
        doc->EndUpdate();
        // The count stays at 0 and does not drop to -1, so the next BeginUpdate opens a proper
        // bracket.
        QCOMPARE(doc->GetUpdateCount(), 0);
        QCOMPARE(o.Calls.size(), size_t(2));
        QCOMPARE(o.Calls[1].Status, (TUpdateStatusTypes { ustNeedRecalcPageSize }));
        doc->UnregisterObserver(&o);
    }

    void updateScopeClosesTheBracketWhenAnExceptionLeaves()
    {
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(1, g);
        TRecordingObserver o;
        doc->RegisterObserver(&o);
        o.Calls.clear();
        try {
            // Its destructor runs while the exception unwinds the block, before the handler is
            // entered. A plain BeginUpdate and EndUpdate pair would leave the count at 1 here and
            // the document silent from then on.
            TmtUpdateScope scope(doc.get());
            g[0]->SetLeft(3);
            throw Exception(QStringLiteral("boom"));
        } catch (const Exception&) {
        }
        QCOMPARE(doc->GetUpdateCount(), 0);
        // The move made before the throw is still announced. Closing the bracket does not roll
        // anything back, so observers may see work that is half done.
        QCOMPARE(o.Calls.size(), size_t(1));
        doc->UnregisterObserver(&o);
    }

    // Registering sends ustObserverRegistered to the new observer at once, which is why other
    // tests clear Calls afterwards. A second registration of the same observer has no effect.
    void registeringTwiceAnnouncesOnce()
    {
        TmtDrawingDoc doc;
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        doc.RegisterObserver(&o);
        QCOMPARE(o.Calls.size(), size_t(1));
        QCOMPARE(o.Calls[0].Status, (TUpdateStatusTypes { ustObserverRegistered }));
        doc.UnregisterObserver(&o);
    }

    void beforeSelectionAnnouncementBypassesBrackets()
    {
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(1, g);
        TRecordingObserver o;
        doc->RegisterObserver(&o);
        o.Calls.clear();
        doc->BeginUpdate();
        doc->SelectOneMoreGlyph(g[0]);
        // This announcement is of use only while the old selection still stands, so it cannot wait
        // for the bracket to close. It carries no glyph list.
        QCOMPARE(o.Calls.size(), size_t(1));
        QCOMPARE(o.Calls[0].Status, (TUpdateStatusTypes { ustBeforeTopicSelectionChanged }));
        QVERIFY(!o.Calls[0].HadGlyphList);
        QVERIFY(doc->GetChangedTypes().Contains(ustTopicSelectionChangedAdded));
        doc->EndUpdate();
        QCOMPARE(o.Calls.size(), size_t(2));
        // The ordinary part of the news does wait, and names both the change as such and its
        // direction.
        QCOMPARE(o.Calls[1].Status,
            (TUpdateStatusTypes { ustTopicSelectionChanged, ustTopicSelectionChangedAdded }));
        doc->UnregisterObserver(&o);
    }

    // However many glyphs a selection change touches, the observers hear one
    // announcement before it and one pass after it; the next change is
    // announced again.
    void aSelectionChangeOfManyGlyphsIsAnnouncedOnce_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("one more glyph at a time, in a bracket") << 0 << 50;
        QTest::newRow("a list of glyphs") << 1 << 50;
        QTest::newRow("a rubber band") << 2 << 50;
        QTest::newRow("clearing without a bracket") << 3 << 0;
        QTest::newRow("unselecting one at a time, in a bracket") << 4 << 0;
    }
    void aSelectionChangeOfManyGlyphsIsAnnouncedOnce()
    {
        QFETCH(int, operation);
        QFETCH(int, selectedAfter);
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(50, g); // glyph i spans [i, i+0.5] x [1, 1.5]
        TRecordingObserver o;
        doc->RegisterObserver(&o);
        // Counts the calls that contain the given kind, whatever else they report in the same
        // pass.
        const auto count = [&o](TUpdateStatusType aKind) {
            int n = 0;
            for (const auto& c : o.Calls)
                n += c.Status.Contains(aKind) ? 1 : 0;
            return n;
        };
        // Twice from the same start: the second change is announced as well.
        for (int round = 1; round <= 2; ++round) {
            // The band is reset first, since that deselects nothing, and then the selection is
            // cleared. Both rounds thus start from nothing selected and no band.
            doc->SetSelectionRect({});
            doc->ClearSelection();
            // The last two operations take glyphs away, so all 50 have to be selected beforehand.
            if (operation >= 3) {
                TmtUpdateScope scope(doc.get());
                for (TmtGlyph* x : g)
                    doc->SelectOneMoreGlyph(x);
            }
            // Drops the calls caused by the preparation, so that only the operation under test is
            // counted.
            o.Calls.clear();
            switch (operation) {
            case 0: {
                TmtUpdateScope scope(doc.get());
                for (TmtGlyph* x : g)
                    doc->SelectOneMoreGlyph(x);
                break;
            }
            case 1: {
                // The list is gone at the end of this case, while the glyphs stay in the document
                // and are used again in the second round, so it must not own them.
                TmtGlyphList list(doc.get(), false);
                for (TmtGlyph* x : g)
                    list.Add(x);
                doc->SelectGlyphs(&list);
                break;
            }
            case 2:
                // The four numbers are left, top, right and bottom. The band reaches to 60 and so
                // covers the last glyph, which ends at 49.5.
                doc->SetSelectionRect({ -0.5f, 0.5f, 60, 2 });
                break;
            case 3:
                // Goes through the list itself and not through a method of the document. Even so,
                // 50 glyphs losing their selection outside a bracket give one announcement and one
                // pass.
                doc->GetSelectedGlyphs()->Clear();
                break;
            default: {
                TmtUpdateScope scope(doc.get());
                for (TmtGlyph* x : g)
                    doc->UnselectGlyph(x);
                break;
            }
            }
            QCOMPARE(doc->GetSelectedGlyphs()->Count(), qsizetype(selectedAfter));
            QCOMPARE(count(ustBeforeTopicSelectionChanged), 1);
            QCOMPARE(count(ustTopicSelectionChanged), 1);
            QVERIFY(o.Calls.front().Status.Contains(ustBeforeTopicSelectionChanged));
        }
        doc->UnregisterObserver(&o);
    }

    void observersMayLeaveDuringAPass()
    {
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(1, g);
        auto first = std::make_unique<TRecordingObserver>();
        auto second = std::make_unique<TRecordingObserver>();
        auto third = std::make_unique<TRecordingObserver>();
        TmtDrawingDoc* d = doc.get();
        doc->RegisterObserver(first.get());
        doc->RegisterObserver(second.get());
        // Observers are called in the order of registration, so the first one acts before the
        // other two have had their turn.
        doc->RegisterObserver(third.get());
        // The first leaves and frees the second; the second frees... nothing more:
        // it is gone before its turn.
        TRecordingObserver* secondRaw = second.get();
        first->OnCall = [&](TUpdateStatusTypes&) {
            d->UnregisterObserver(first.get());
            // Unregistering has to come before the reset, as the running pass would otherwise call
            // into freed memory.
            d->UnregisterObserver(secondRaw);
            second.reset();
        };
        third->Calls.clear();
        g[0]->SetLeft(9);
        QVERIFY(!second);
        QVERIFY(!doc->IsObserverRegistered(first.get()));
        // The third is called exactly once: the two removals ahead of it make the pass neither
        // skip it nor call it twice.
        QCOMPARE(third->Calls.size(), size_t(1));
        // A later pass reaches only the one still registered.
        first->Calls.clear();
        g[0]->SetLeft(10);
        QVERIFY(first->Calls.empty());
        QCOMPARE(third->Calls.size(), size_t(2));
        doc->UnregisterObserver(third.get());
    }

    void anObserverThatChangesTheDocumentStartsANestedPass()
    {
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(2, g);
        TRecordingObserver a, b;
        doc->RegisterObserver(&a);
        doc->RegisterObserver(&b);
        a.Calls.clear();
        b.Calls.clear();
        bool once = true;
        a.OnCall = [&](TUpdateStatusTypes&) {
            if (once) {
                // Cleared before the change is made, because the nested pass calls this same
                // observer again.
                once = false;
                g[1]->SetTop(5); // no bracket open: a nested pass to everyone
            }
        };
        g[0]->SetTop(4);
        // a: outer, nested; b: nested, then the outer pass continues with the
        // set the nested pass left (emptied).
        QCOMPARE(a.Calls.size(), size_t(2));
        QCOMPARE(b.Calls.size(), size_t(2));
        // The nested pass also names g[0]. The outer pass has not finished, so its glyph is still
        // among the collected ones.
        QCOMPARE(b.Calls[0].Glyphs, (std::vector<TmtGlyph*> { g[0], g[1] }));
        // Observers must therefore cope with a call that reports nothing.
        QVERIFY(b.Calls[1].Status.IsEmpty());
        QVERIFY(doc->GetChangedTypes().IsEmpty());
        doc->UnregisterObserver(&a);
        doc->UnregisterObserver(&b);
    }

    void aFreedGlyphIsForgottenEverywhere()
    {
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(3, g);
        TRecordingObserver o;
        doc->RegisterObserver(&o);
        // From here to the mouse button line, the glyphs are entered in every place where the
        // document remembers one by pointer, so that the deletions below have something to clean
        // up.
        doc->SelectSingleGlyph(g[1]);
        doc->SelectOneMoreGlyph(g[2]);
        doc->SetDragOverGlyph(g[1]);
        doc->SetGlyphAtCurrMousePos(g[1]);
        doc->SetLeftBtnDownGlyph(g[1]);
        QCOMPARE(doc->GetLastSelectedGlyph(), g[2]);
        o.Calls.clear();

        doc->BeginUpdate();
        g[1]->SetLeft(50); // pending in the changed-glyph list
        g[2]->SetLeft(51);
        // The last selected glyph goes first, while g[1] is still selected.
        delete g[2];
        delete g[1];
        QCOMPARE(doc->GetSelectedGlyphs()->Count(), qsizetype(0));
        // Only the address is compared; the freed glyph itself is not touched.
        QVERIFY(!doc->GetGlyphList()->Contains(g[1]));
        QCOMPARE(doc->GetGlyphList()->Count(), qsizetype(1));
        QVERIFY(!doc->GetLastSelectedGlyph());
        QVERIFY(!doc->GetDragOverGlyph());
        QVERIFY(!doc->GetGlyphAtCurrMousePos());
        QVERIFY(!doc->GetLeftBtnDownGlyph());
        doc->EndUpdate();
        // A single call also means that deleting a selected glyph does not send the announcement
        // that otherwise precedes a selection change.
        QCOMPARE(o.Calls.size(), size_t(1));
        // Both glyphs were pending as changed, but their pointers were withdrawn when they were
        // deleted, so no observer receives a dead one.
        QVERIFY(o.Calls[0].Glyphs.empty());

        // Also when the glyph is parked for undo, and for the mouse-over pointer.
        doc->SetMouseOverGlyph(g[0]);
        // Passing true parks the glyph in the extracted list instead of freeing it. It stays
        // valid, and deleting it later must take it off that list too.
        g[0]->Remove(true);
        QVERIFY(g[0]->IsExtracted());
        delete g[0];
        QVERIFY(doc->GetExtractedGlyphList()->IsEmpty());
        QVERIFY(!doc->GetMouseOverGlyph());
        doc->UnregisterObserver(&o);
    }

    // Glyphs that join or leave the document are named among the changed
    // glyphs, so observers can follow them one by one; a glyph removed for
    // good (freed) is not named.
    void insertedAndRemovedGlyphsAreNamed()
    {
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(3, g);
        TRecordingObserver o;
        doc->RegisterObserver(&o);
        o.Calls.clear();
        TmtGlyph* made = nullptr;
        {
            TmtUpdateScope scope(doc.get());
            // The constructor itself enters the glyph into the document, so no AddGlyph is needed
            // and the pass reports an insertion.
            made = new TmtGlyph(doc.get());
        }
        QCOMPARE(o.Passes().size(), size_t(1));
        QVERIFY(o.Passes()[0].Status.Contains(ustGlyphInserted));
        QCOMPARE(o.Passes()[0].Glyphs, std::vector<TmtGlyph*> { made });

        o.Calls.clear();
        g[1]->Remove(true);
        QCOMPARE(o.Passes().size(), size_t(1));
        QVERIFY(o.Passes()[0].Status.Contains(ustGlyphRemoved));
        QCOMPARE(o.Passes()[0].Glyphs, std::vector<TmtGlyph*> { g[1] });

        o.Calls.clear();
        // The same object returns, so pointers held since before the removal are good again.
        doc->AddGlyph(g[1]); // back from the parked list
        QCOMPARE(o.Passes().back().Glyphs, std::vector<TmtGlyph*> { g[1] });
        QVERIFY(o.Passes().back().Status.Contains(ustGlyphInserted));

        o.Calls.clear();
        // Observers still learn that something was removed, but not which glyph, since its pointer
        // is no longer valid. g[2] must not be used from here on.
        g[2]->Remove(false); // freed
        QCOMPARE(o.Passes().size(), size_t(1));
        QVERIFY(o.Passes()[0].Status.Contains(ustGlyphRemoved));
        QVERIFY(o.Passes()[0].Glyphs.empty());
        doc->UnregisterObserver(&o);
    }

    void loadingReportsNothing()
    {
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(1, g);
        // Set before the observer registers. While a document is loading, changes to it are
        // neither announced nor recorded as modifications, so filling it does not make it look
        // edited.
        doc->SetStatus(dsLoading);
        TRecordingObserver o;
        doc->RegisterObserver(&o);
        o.Calls.clear();
        g[0]->SetLeft(30);
        doc->Changed();
        doc->SetIsDirty(true);
        QVERIFY(o.Calls.empty());
        // SetIsDirty(true) would otherwise turn the status into dsModified, as
        // dirtyFlagFollowsTheStatus shows.
        QCOMPARE(doc->GetStatus(), dsLoading);
        doc->UnregisterObserver(&o);
    }

    void dirtyFlagFollowsTheStatus()
    {
        TmtDrawingDoc doc;
        // A document that was never saved counts as dirty from the start, even with nothing in it.
        QVERIFY(doc.GetIsDirty());
        QVERIFY(doc.IsNewDoc());
        doc.SetStatus(dsUnmodified);
        doc.SetFileName(QStringLiteral("/tmp/x.vbrk"));
        QVERIFY(!doc.GetIsDirty());
        QVERIFY(!doc.IsNewDoc());
        // Acts through the status and also stamps the time of the change.
        doc.SetIsDirty(true);
        QCOMPARE(doc.GetStatus(), dsModified);
        QVERIFY(doc.GetLastModifed() > 25569.0);
    }

    void pageSizeSetterReportsSizeThenModification()
    {
        TmtDrawingDoc doc;
        // Sets a known width before anyone listens, so that the same value given again below is
        // recognised as no change and stays silent.
        doc.SetPageWidth(5);
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        o.Calls.clear();
        doc.SetPageWidth(5);
        QVERIFY(o.Calls.empty());
        doc.SetPageWidth(6);
        // With no bracket open the setter causes two passes, first for the size and then for the
        // modification. Inside a bracket, changes are collected into one.
        QCOMPARE(o.Calls.size(), size_t(2));
        QCOMPARE(o.Calls[0].Status, (TUpdateStatusTypes { ustPageSizeChanged }));
        QCOMPARE(o.Calls[1].Status, (TUpdateStatusTypes { ustDocModified }));
        doc.UnregisterObserver(&o);
    }

    // Expected sizes are in inches: tenths of a millimetre divided by 254, so 2970 gives about
    // 11.69 and 2100 about 8.27. Landscape swaps the two sides, and 255 is taken as A4 just like
    // 9.
    void paperType_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::newRow("A4 by 255, landscape")
            << 255 << int(poLandscape) << float(2970 / 254.0) << float(2100 / 254.0);
        QTest::newRow("A4 portrait") << 9 << int(poPortrait) << float(2100 / 254.0) << float(2970 / 254.0);
        QTest::newRow("Letter portrait")
            << 1 << int(poPortrait) << float(2159 / 254.0) << float(2794 / 254.0);
        QTest::newRow("0 leaves the page") << 0 << int(poPortrait) << 3.0f << 4.0f;
    }
    void paperType()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        QFETCH(float, width);
        QFETCH(float, height);
        TmtDrawingDoc doc;
        // 3 by 4 matches none of the paper sizes used, so the row with code 0 proves that the page
        // was left as it was.
        doc.SetPageWidth(3);
        doc.SetPageHeight(4);
        // Comes before the paper type, which uses the orientation to decide which side of the
        // sheet becomes the width.
        doc.SetOrientation(TPrinterOrientation(orientation));
        doc.SetPaperType(uint8_t(code));
        QCOMPARE(doc.GetPageWidth(), width);
        QCOMPARE(doc.GetPageHeight(), height);
    }

    // Reading the colour lays it over white and always gives an opaque one. In the last row black
    // has alpha 128, so 255 - 128 = 127 of the white shows through, which is 7F in each channel.
    // With alpha 0 only the white is left.
    void backgroundColour_data()
    {
        QTest::addColumn<uint>("stored");
        QTest::addColumn<uint>("read");
        QTest::newRow("opaque unchanged") << 0xFF123456u << 0xFF123456u;
        QTest::newRow("transparent reads white") << 0x00123456u << 0xFFFFFFFFu;
        QTest::newRow("half over white") << 0x80000000u << 0xFF7F7F7Fu;
    }
    void backgroundColour()
    {
        QFETCH(uint, stored);
        QFETCH(uint, read);
        TmtDrawingDoc doc;
        doc.SetBgColor(stored);
        QCOMPARE(doc.GetBgColor(), TColor32(read));
        // The value as set, alpha included, is kept beside the blended one, so reading the colour
        // loses nothing.
        QCOMPARE(doc.GetStoredBgColor(), TColor32(stored));
    }

    void rubberBandSelection()
    {
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(4, g); // glyph i spans [i, i+0.5] x [1, 1.5]
        doc->SelectSingleGlyph(g[3]); // selected by clicking, outside every band
        // Overlap is enough: the band ends at 1.2, and glyph 1, which covers 1 to 1.5, is selected
        // though it lies only partly inside.
        doc->SetSelectionRect({ -0.5f, 0.5f, 1.2f, 2 });
        QCOMPARE(doc->GetSelectedGlyphs()->ToVector(), (std::vector<TmtGlyph*> { g[3], g[0], g[1] }));
        // Shrinking away from glyph 1 deselects it; glyph 3 stays.
        doc->SetSelectionRect({ -0.5f, 0.5f, 0.7f, 2 });
        // The band takes back only what it selected itself. Glyph 1 is dropped because the band
        // now ends at 0.7, while glyph 3, chosen by a click, was never part of it.
        QCOMPARE(doc->GetSelectedGlyphs()->ToVector(), (std::vector<TmtGlyph*> { g[3], g[0] }));
        QVERIFY(!g[1]->GetIsSelected());
        // Resetting the band deselects nothing.
        doc->SetSelectionRect({});
        QVERIFY(doc->IsSelectionRectEmpty());
        QCOMPARE(doc->GetSelectedGlyphs()->Count(), qsizetype(2));
    }

    void selectSingleGlyphKeepsASoleSelectionUnlessAsked()
    {
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(1, g);
        doc->SelectSingleGlyph(g[0]);
        TRecordingObserver o;
        doc->RegisterObserver(&o);
        o.Calls.clear();
        doc->SelectSingleGlyph(g[0]);
        // Selecting the glyph that is already the only one selected does nothing, not even the
        // announcement beforehand.
        QVERIFY(o.Calls.empty());
        // The second argument forces the selection to be made anew, so observers are told although
        // the outcome is the same.
        doc->SelectSingleGlyph(g[0], true);
        QVERIFY(!o.Passes().empty());
        QVERIFY(g[0]->GetIsSelected());
        doc->UnregisterObserver(&o);
    }

    void selectingAGlyphOfAnotherDocumentIsAnError()
    {
        std::vector<TmtGlyph*> g;
        auto doc = MakeDoc(1, g);
        TmtDrawingDoc other;
        // A glyph belongs to the document it was created for. Handing it to another one is a
        // programming error and raises an assertion instead of being ignored.
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, other.SelectSingleGlyph(g[0]));
    }

    void fileLock()
    {
        // Declared first and so removed last, after the documents are gone. b still holds its lock
        // at the end of the case.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("map.vbrk"));
        {
            // The inner block closes the file before anyone tries to lock it, so this handle
            // cannot get in the way.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        TmtDrawingDoc a, b;
        a.SetFileName(path);
        b.SetFileName(path);
        QVERIFY(a.LockDiskFile());
        // Locking again while holding the lock succeeds but is not counted: the single unlock
        // below releases it.
        QVERIFY(a.LockDiskFile()); // already held
        QVERIFY(a.IsDiskFileLocked());
        // The lock also keeps out a second document in the same process, not just other programs.
        QVERIFY(!b.LockDiskFile()); // another holder
        QVERIFY(a.UnlockDiskFile());
        QVERIFY(!a.IsDiskFileLocked());
        QVERIFY(b.LockDiskFile());

        TmtDrawingDoc missing;
        missing.SetFileName(dir.filePath(QStringLiteral("none.vbrk")));
        // Locking needs an existing file and reports failure if there is none.
        QVERIFY(!missing.LockDiskFile());
        TmtDrawingDoc readonlyDoc;
        readonlyDoc.SetFileName(path);
        readonlyDoc.SetIsOriginalFileReadonly(true);
        QVERIFY(!readonlyDoc.LockDiskFile());
    }

    void passwordIsTrimmed()
    {
        TmtDrawingDoc doc;
        doc.SetPW(QStringLiteral("  secret "));
        // Blanks are stripped at both ends when the password is set, so outer spaces make no
        // difference to it.
        QCOMPARE(doc.GetPW(), QStringLiteral("secret"));
    }
};

BRC_TEST_MAIN(TestDrawingDoc)
#include "tst_mtDrawingDoc.moc"
