// The ordered glyph sequence behind the glyph lists, checked against a plain
// vector under long deterministic runs of mixed operations, so that holes,
// compaction, duplicates and the position tree are all exercised.

#include "BrcTest.h"

#include "model/glyphs/mtGlyphSeqU.h"

#include <algorithm>
#include <random>

namespace {
// The sequence only stores and compares pointers: fake glyph addresses do.
TmtGlyph* Fake(int i) { return reinterpret_cast<TmtGlyph*>(quintptr(0x1000 + 16 * i)); }

// Reads the sequence in three ways, by index, as a vector and through its iterators, because each
// of them has to skip holes and agree on the order.
void CheckSame(const TmtGlyphSeq& seq, const std::vector<TmtGlyph*>& ref)
{
    QCOMPARE(seq.Count(), qsizetype(ref.size()));
    for (size_t i = 0; i < ref.size(); ++i)
        QCOMPARE(seq.At(qsizetype(i)), ref[i]);
    QCOMPARE(seq.ToVector(), ref);
    std::vector<TmtGlyph*> iterated;
    for (TmtGlyph* g : seq)
        iterated.push_back(g);
    QCOMPARE(iterated, ref);
}
}

class TestGlyphSeq : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesVectorUnderMixedOperations_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("universe"); // small universe = many duplicates
        // With only 8 addresses, repeats turn up almost at once, so the rule that the first
        // occurrence counts is tested constantly.
        QTest::newRow("few distinct, many duplicates") << 1 << 8;
        QTest::newRow("mostly distinct") << 2 << 5000;
        QTest::newRow("medium") << 3 << 200;
    }
    void matchesVectorUnderMixedOperations()
    {
        QFETCH(int, seed);
        QFETCH(int, universe);
        // The standard fixes the output of mt19937 for a given seed, so a failing row fails in the
        // same way on every run.
        std::mt19937 rng(seed);
        TmtGlyphSeq seq;
        std::vector<TmtGlyph*> ref;
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        // The first 3000 steps draw from all ten operations. Later steps draw 5 to 9, where three
        // of the five values remove, one replaces and one only looks up.
        for (int step = 0; step < 6000; ++step) {
            // Growth first, then mostly removals (holes pile up and get squeezed out).
            const int op = step < 3000 ? pick(10) : 5 + pick(5);
            // An empty reference forces an append whatever was drawn, because the branches that
            // pick an existing index would otherwise take a remainder by zero.
            if (op <= 2 || ref.empty()) {
                TmtGlyph* g = Fake(pick(universe));
                QCOMPARE(seq.Append(g), qsizetype(ref.size()));
                ref.push_back(g);
            } else if (op == 3) {
                TmtGlyph* g = Fake(pick(universe));
                const bool absent = std::find(ref.begin(), ref.end(), g) == ref.end();
                QCOMPARE(seq.AppendIfAbsent(g), absent);
                if (absent)
                    ref.push_back(g);
            } else if (op == 4) {
                // The extra one allows an insertion at the end: with 4 items the index runs from 0
                // to 4.
                const int i = pick(int(ref.size()) + 1);
                TmtGlyph* g = Fake(pick(universe));
                seq.Insert(i, g);
                ref.insert(ref.begin() + i, g);
            } else if (op == 5 || op == 6) {
                const int i = pick(int(ref.size()));
                QCOMPARE(seq.RemoveAt(i), ref[size_t(i)]);
                ref.erase(ref.begin() + i);
            } else if (op == 7) {
                TmtGlyph* g = Fake(pick(universe));
                // Finds the first occurrence, so Remove has to take the earliest of several
                // duplicates and return the index it had, or -1 if there is none.
                auto it = std::find(ref.begin(), ref.end(), g);
                const qsizetype expected = it == ref.end() ? -1 : qsizetype(it - ref.begin());
                QCOMPARE(seq.Remove(g), expected);
                if (it != ref.end())
                    ref.erase(it);
            } else if (op == 8) {
                const int i = pick(int(ref.size()));
                TmtGlyph* g = Fake(pick(universe));
                // Replacing can take away the first occurrence of one glyph and create an earlier
                // one of another, so later lookups must follow both changes.
                seq.Set(i, g);
                ref[size_t(i)] = g;
            } else {
                TmtGlyph* g = Fake(pick(universe));
                auto it = std::find(ref.begin(), ref.end(), g);
                QCOMPARE(seq.IndexOf(g), it == ref.end() ? qsizetype(-1) : qsizetype(it - ref.begin()));
                QCOMPARE(seq.Contains(g), it != ref.end());
            }
            // The full comparison walks the whole sequence, so it runs only now and then; the
            // check after the loop covers the steps since the last one.
            if (step % 97 == 0)
                CheckSame(seq, ref);
        }
        CheckSame(seq, ref);
    }

    void removingFromTheFrontOfALargeSequenceKeepsOrderAndPositions()
    {
        TmtGlyphSeq seq;
        const int n = 20000;
        for (int i = 0; i < n; ++i)
            seq.Append(Fake(i));
        // Each pass removes the item that is first by then, so the returned index stays 0 while i
        // grows: positions count the items still present, not the slots they were stored in.
        for (int i = 0; i < n / 2; ++i)
            QCOMPARE(seq.Remove(Fake(i)), qsizetype(0));
        QCOMPARE(seq.Count(), qsizetype(n / 2));
        QCOMPARE(seq.At(0), Fake(n / 2));
        // Item 19999 moves to index 9999 once the 10000 items before it are gone.
        QCOMPARE(seq.IndexOf(Fake(n - 1)), qsizetype(n / 2 - 1));
    }

    void removeIfAndReverseKeepTheRestInOrder()
    {
        TmtGlyphSeq seq;
        for (int i = 0; i < 10; ++i)
            seq.Append(Fake(i));
        seq.RemoveAt(3); // a hole before the pass
        // The predicate turns the address back into the number given to Fake and picks the even
        // ones. They come back in their order; 1, 5, 7 and 9 remain, as 3 is already gone.
        const std::vector<TmtGlyph*> removed
            = seq.RemoveIf([](TmtGlyph* g) { return (quintptr(g) - 0x1000) / 16 % 2 == 0; });
        QCOMPARE(removed, (std::vector<TmtGlyph*> { Fake(0), Fake(2), Fake(4), Fake(6), Fake(8) }));
        seq.Reverse();
        CheckSame(seq, { Fake(9), Fake(7), Fake(5), Fake(1) });
    }
};

BRC_TEST_MAIN(TestGlyphSeq)
#include "tst_mtGlyphSeq.moc"
