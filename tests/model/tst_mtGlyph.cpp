// Glyphs, glyph lists and the selection list: construction, setters and their
// reports, rectangles, undoable removal, list rectangles and selection rules.

#include "BrcTest.h"
#include "mtTestObserver.h"

#include "model/map/mtDrawingDocU.h"
#include "platform/mtExceptions.h"

#include <memory>

namespace {
// Adds nothing to the base class but a distinct dynamic type, so that listQueriesAndReordering can
// tell an exact type match from one that also accepts derived classes.
class TOtherGlyph : public TmtGlyph {
public:
    using TmtGlyph::TmtGlyph;
};

// The constructor already puts the glyph into the document, so callers get a plain pointer and
// must not delete it themselves. The setters then run one by one on a live glyph, which is why
// tests that count reports clear their observer only after calling this.
TmtGlyph* Placed(TmtDrawingDoc* doc, float l, float t, float w, float h)
{
    auto* g = new TmtGlyph(doc);
    g->SetLeft(l);
    g->SetTop(t);
    g->SetWidth(w);
    g->SetHeight(h);
    return g;
}
}

// Each slot builds its own document on the stack, so nothing carries over from one slot to the
// next. An observer is declared after the document and therefore destroyed before it, so it has to
// be unregistered by the end of the slot.
class TestGlyph : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newGlyph()
    {
        TmtDrawingDoc doc;
        auto* g = new TmtGlyph(&doc);
        QVERIFY(doc.Contains(g));
        QVERIFY(g->IsPositionOrSizeEmpty());
        // A glyph that was never placed gets no minimum width: Right stays 0, whereas the
        // zero-width glyph at left 1 in rectangles() is widened by 0.02.
        QCOMPARE(g->GetRectF().Right, 0.0f);
        QCOMPARE(g->GetTag(), -1);
        QCOMPARE(g->GetObjId().size(), 22);
        QVERIFY(g->GetIsVisible());
        QVERIFY(!g->IsExtracted());
        TmtGlyph loose(nullptr, true, false);
        QVERIFY(loose.GetObjId().isEmpty());
    }

    void settingTheCurrentValueReportsNothing()
    {
        TmtDrawingDoc doc;
        // The page is given a size that holds the glyph, which spans 1 to 2 on both axes, so going
        // off the page plays no part in the reports counted below.
        doc.SetPageWidth(10);
        doc.SetPageHeight(10);
        TmtGlyph* g = Placed(&doc, 1, 1, 1, 1);
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        o.Calls.clear();
        g->SetLeft(1);
        g->SetWidth(1);
        g->SetIsVisible(true);
        // Zero is the Z order a new glyph starts with, so this is a repeat like the three calls
        // before it.
        g->SetZOrder(0);
        QVERIFY(o.Calls.empty());
        g->SetZOrder(2);
        QCOMPARE(o.Calls.size(), size_t(1));
        QCOMPARE(o.Calls[0].Glyphs, std::vector<TmtGlyph*> { g });
        doc.UnregisterObserver(&o);
    }

    void outOfPageChecksOnlyMarkThePage()
    {
        TmtDrawingDoc doc;
        doc.SetPageWidth(10);
        doc.SetPageHeight(10);
        TmtGlyph* g = Placed(&doc, 1, 1, 1, 1);
        // Holding the update open lets the changed types be read before EndUpdate closes it.
        doc.BeginUpdate();
        g->SetLeft(-1);
        QVERIFY(doc.GetChangedTypes().Contains(ustNeedRecalcPageSize));
        doc.EndUpdate();
        doc.SetEnableCheckNeedRecalcPageSize(false);
        doc.BeginUpdate();
        g->SetTop(-2);
        // Growing asks for no page fitting either while the check is off.
        g->SetWidth(30);
        // With left at -1 and top at -2 the glyph now reaches 29 to the right and 28 down, far
        // past the 10 by 10 page. The missing mark also shows that the one from the first update
        // was not carried over.
        g->SetHeight(30);
        QVERIFY(!doc.GetChangedTypes().Contains(ustNeedRecalcPageSize));
        doc.EndUpdate();
        doc.SetEnableCheckNeedRecalcPageSize(true);
        doc.BeginUpdate();
        // The height must really change here. Setting 30 again would be a repeat of the current
        // value and would prove nothing about the check being back on.
        g->SetHeight(31);
        QVERIFY(doc.GetChangedTypes().Contains(ustNeedRecalcPageSize));
        doc.EndUpdate();
    }

    void rectangles()
    {
        TmtDrawingDoc doc;
        TmtGlyph* g = Placed(&doc, 1, 2, 0, 0.5f);
        const TFloatRect r = g->GetRectF();
        // A width of zero is replaced by 0.02 in the rectangle, while the height of 0.5 is used as
        // it is: 2 + 0.5 = 2.5.
        QCOMPARE(r.Right, 1.0f + 0.02f);
        QCOMPARE(r.Bottom, 2.5f);
        // Narrower than a pixel at 96 DPI: still one pixel wide.
        TmtGlyph* thin = Placed(&doc, 1, 1, 0.001f, 1);
        // At 96 DPI the width comes to 0.001 * 96 = 0.096 pixels, which would vanish without the
        // minimum; the height of 1 gives the full 96.
        const TRect px = thin->GetRect(96, 96);
        QCOMPARE(px.Right - px.Left, 1);
        QCOMPARE(px.Bottom - px.Top, 96);
        const TFloatRect frame = thin->GetFrameRectF();
        QCOMPARE(frame.Left, 1.0f + SelectionFrameWidth());
    }

    void hidingTheMouseOverGlyphClearsItFirst()
    {
        TmtDrawingDoc doc;
        doc.SetPageWidth(10);
        doc.SetPageHeight(10);
        TmtGlyph* g = Placed(&doc, 1, 1, 1, 1);
        doc.SetMouseOverGlyph(g);
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        o.Calls.clear();
        g->SetIsVisible(false);
        QVERIFY(!doc.GetMouseOverGlyph());
        // Two separate reports in a fixed order: by the time observers hear of the visibility
        // change, the document no longer names the hidden glyph as the one under the mouse.
        QCOMPARE(o.Calls.size(), size_t(2));
        QVERIFY(o.Calls[0].Status.Contains(ustMouseOverTopicChanged));
        QVERIFY(o.Calls[1].Status.Contains(ustGlyphVisualPropModified));
        doc.UnregisterObserver(&o);
    }

    void glyphWithoutNotificationStaysQuiet()
    {
        TmtDrawingDoc doc;
        auto* g = new TmtGlyph(&doc, false);
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        o.Calls.clear();
        g->SetLeft(3);
        // Passing false to the constructor silences only the reports. The removal itself still
        // happens and the glyph still ends up extracted.
        g->Remove(true);
        QVERIFY(o.Calls.empty());
        QVERIFY(g->IsExtracted());
        doc.UnregisterObserver(&o);
    }

    void undoableRemovalParksAndReAddingTakesBack()
    {
        TmtDrawingDoc doc;
        TmtGlyph* g = Placed(&doc, 1, 1, 1, 1);
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        o.Calls.clear();
        // Resets the status so that the dsModified seen below can come only from the removal. The
        // reset may itself be reported, hence the check on the last call rather than on the number
        // of calls.
        doc.SetStatus(dsUnmodified);
        QVERIFY(g->Remove(true));
        QVERIFY(!doc.Contains(g));
        QVERIFY(g->IsExtracted());
        // What a save writes lost the glyph: the document is modified.
        QCOMPARE(o.Calls.back().Status, (TUpdateStatusTypes { ustGlyphRemoved, ustDocModified }));
        QCOMPARE(doc.GetStatus(), dsModified);
        // Adding must also take the glyph out of the extracted list. Both lists free what they
        // hold, so a glyph left in both would be freed twice.
        doc.GetGlyphList()->Add(g);
        QVERIFY(doc.GetExtractedGlyphList()->IsEmpty());
        QVERIFY(doc.Contains(g));
        g->SetLeft(4); // alive
        // Removed for good: freed by the owning list (AddressSanitizer watches).
        g->Remove(false);
        QCOMPARE(doc.GetGlyphList()->Count(), qsizetype(0));
        // One parked and never taken back: freed with the document.
        Placed(&doc, 0, 0, 1, 1)->Remove(true);
        doc.UnregisterObserver(&o);
    }

    void extractFromAListThatDoesNotOwnParksNothing()
    {
        TmtDrawingDoc doc;
        TmtGlyph* g = Placed(&doc, 1, 1, 1, 1);
        // The false makes this a list that only refers to glyphs; the document's own list stays
        // the owner.
        TmtGlyphList query(&doc, false);
        query.Add(g);
        QCOMPARE(query.Extract(g), g);
        QVERIFY(doc.GetExtractedGlyphList()->IsEmpty());
        QVERIFY(doc.Contains(g));
        // Extract hands back the glyph it took out, or nullptr when the list does not hold it, as
        // on this second call.
        QCOMPARE(query.Extract(g), nullptr);
    }

    void listRectangles()
    {
        TmtDrawingDoc doc;
        TmtGlyph* hidden = Placed(&doc, 0, 0, 10, 10);
        hidden->SetIsVisible(false);
        Placed(&doc, 1, 1, 1, 1);
        Placed(&doc, 3, 2, 1, 1);
        // With true, hidden glyphs are left out, so the rectangle spans only the two small ones:
        // from 1 to 3 + 1 = 4 across and down to 2 + 1 = 3.
        const TFloatRect vis = doc.GetGlyphList()->GetRect(true);
        QCOMPARE(vis.Left, 1.0f);
        QCOMPARE(vis.Right, 4.0f);
        QCOMPARE(vis.Bottom, 3.0f);
        QCOMPARE(doc.GetAllGlyphRect().Right, 10.0f);
        TmtGlyphList onlyHidden(&doc, false);
        onlyHidden.Add(hidden);
        // When no glyph in the list qualifies, the result is a zero rectangle.
        QCOMPARE(onlyHidden.GetRect(true).Right, 0.0f);
        const TFloatRect frames = doc.GetGlyphList()->GetFrameRect();
        // The hidden glyph counts here: the left edge is 0 plus one frame width, which only the
        // glyph at left 0 can give.
        QCOMPARE(frames.Left, SelectionFrameWidth());
    }

    void listQueriesAndReordering()
    {
        TmtDrawingDoc doc;
        TmtGlyph* a = Placed(&doc, 0, 0, 1, 1);
        auto* b = new TOtherGlyph(&doc);
        TmtGlyph* c = Placed(&doc, 0, 0, 1, 1);
        TmtGlyphList* list = doc.GetGlyphList();
        QCOMPARE(list->FindGlyph(b->GetObjId()), b);
        // The added letter makes the id longer than b's own, so the lookup has to fail however it
        // treats case.
        QCOMPARE(list->FindGlyph(b->GetObjId().toLower() + QStringLiteral("x")), nullptr);
        // True counts exact matches only, a and c; false also admits the derived b, which makes
        // three.
        QCOMPARE(list->GetCountOfType<TmtGlyph>(true), 2);
        QCOMPARE(list->GetCountOfType<TmtGlyph>(false), 3);
        QVERIFY(list->ContainsObjectOfType<TOtherGlyph>());

        list->ReverseOrder();
        QCOMPARE(list->ToVector(), (std::vector<TmtGlyph*> { c, b, a }));
        // Reordering must not go through removal, which would have parked the glyphs in the
        // extracted list.
        QVERIFY(doc.GetExtractedGlyphList()->IsEmpty());

        TmtGlyphList copy(&doc, false);
        copy.ShadowCopy(list);
        TmtGlyphList drop(&doc, false);
        drop.Add(b);
        copy.Exclude(&drop);
        QCOMPARE(copy.ToVector(), (std::vector<TmtGlyph*> { c, a }));
        QVERIFY(doc.Contains(b)); // a list that does not own frees nothing
    }

    void selectionBookkeeping()
    {
        TmtDrawingDoc doc;
        TmtGlyph* a = Placed(&doc, 0, 0, 1, 1);
        TmtGlyph* b = Placed(&doc, 2, 0, 1, 1);
        TmtGlyph* c = Placed(&doc, 4, 0, 1, 1);
        TmtGlyphSelection* sel = doc.GetSelectedGlyphs();
        QCOMPARE(sel->Add(a), qsizetype(0));
        sel->Add(b);
        sel->Add(c);
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        o.Calls.clear();
        // A glyph can be selected only once: a second Add returns -1 instead of an index and stays
        // silent.
        QCOMPARE(sel->Add(b), qsizetype(-1));
        QVERIFY(o.Calls.empty());

        // Removing the last selected moves it to the item before it...
        QCOMPARE(doc.GetLastSelectedGlyph(), c);
        // Remove returns the index the glyph had, here 2 as the third one added.
        QCOMPARE(sel->Remove(c), qsizetype(2));
        QCOMPARE(doc.GetLastSelectedGlyph(), b);
        QVERIFY(!c->GetIsSelected());
        // ...and removing the first selected while it is the last selected leaves none.
        doc.SetLastSelectedGlyph(a);
        sel->Remove(a);
        QVERIFY(!doc.GetLastSelectedGlyph());
        QCOMPARE(sel->Count(), qsizetype(1));

        // Only b is left at index 0, so 5 is out of range and throws rather than being ignored.
        QVERIFY_THROWS_EXCEPTION(Exception, sel->Delete(5));
        doc.ClearSelection();
        QVERIFY(sel->IsEmpty());
        QVERIFY(!b->GetIsSelected());
        doc.UnregisterObserver(&o);
    }

    void selectionRefusesHiddenGlyphs()
    {
        TmtDrawingDoc doc;
        TmtGlyph* g = Placed(&doc, 0, 0, 1, 1);
        g->SetIsVisible(false);
        // Adding straight to the selection treats a hidden glyph as a caller's error, while the
        // document's own method below quietly does nothing.
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, doc.GetSelectedGlyphs()->Add(g));
        doc.SelectSingleGlyph(g); // cannot be selected: nothing happens
        QVERIFY(doc.GetSelectedGlyphs()->IsEmpty());
    }

    void removingASelectedGlyphDeselectsIt()
    {
        TmtDrawingDoc doc;
        TmtGlyph* a = Placed(&doc, 0, 0, 1, 1);
        TmtGlyph* b = Placed(&doc, 2, 0, 1, 1);
        doc.SelectSingleGlyph(a);
        doc.SelectOneMoreGlyph(b);
        // This frees b, so the selection has to let go of it as well or it would keep a dangling
        // pointer.
        b->Remove(false);
        QCOMPARE(doc.GetSelectedGlyphs()->ToVector(), std::vector<TmtGlyph*> { a });
        QCOMPARE(doc.GetLastSelectedGlyph(), a);
    }

    void assignCopiesGeometryNotIdentity()
    {
        TmtDrawingDoc doc;
        TmtGlyph* a = Placed(&doc, 1, 2, 3, 4);
        a->SetZOrder(7);
        a->SetPoints({ { 1, 1 }, { 2, 2 } });
        a->SetTag(5);
        TmtGlyph* b = new TmtGlyph(&doc);
        b->Assign(a);
        // The edges follow from the copied geometry: 1 + 3 = 4 and 2 + 4 = 6.
        QCOMPARE(b->GetRight(), 4.0f);
        QCOMPARE(b->GetBottom(), 6.0f);
        QCOMPARE(b->GetZOrder(), 7);
        QCOMPARE(b->GetPoints().size(), size_t(2));
        // The tag of 5 stays behind; b keeps the -1 that a new glyph starts with.
        QCOMPARE(b->GetTag(), -1);
        QVERIFY(b->GetObjId() != a->GetObjId());
        b->Shift(1, -1);
        QCOMPARE(b->GetLeft(), 2.0f);
        QCOMPARE(b->GetTop(), 1.0f);
    }
};

BRC_TEST_MAIN(TestGlyph)
#include "tst_mtGlyph.moc"
