// Shapes (text, measuring, colours, frame lines), fonts, glyph links and
// boundaries.

#include "BrcTest.h"
#include "mtTestObserver.h"

#include "model/glyphs/mtBoundaryU.h"
#include "model/glyphs/mtGlyphLinkU.h"
#include "model/glyphs/mtShapeU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/types/mtFont.h"

#include <QFontMetrics>

namespace {
// Gives each shape the same font, size and place, so that two shapes made here measure alike. The
// rectangle, 1 to 4 across and 1 to 2 down, is what frameLineRects and assignCopiesTheShape count
// on.
TmtShape* NewShape(TmtDrawingDoc* doc)
{
    auto* s = new TmtShape(doc);
    s->GetFont()->SetName(BrcTest::TestFontFamily());
    s->GetFont()->SetSize(12);
    s->SetLeft(1);
    s->SetTop(1);
    s->SetWidth(3);
    s->SetHeight(1);
    return s;
}

// A line whose end points come from elsewhere, like a parent link.
class TDerivedLink : public TmtGlyphLink {
public:
    using TmtGlyphLink::TmtGlyphLink;
    // Changing this moves both end points at once, which lets a test see whether a copy still
    // follows the link it came from.
    float X = 1;
    TFloatPoint GetSourcePoint() const override { return { X, 2 }; }
    TFloatPoint GetTargetPoint() const override { return { X + 1, 3 }; }
};
}

class TestShape : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newShape()
    {
        TmtDrawingDoc doc;
        auto* s = new TmtShape(&doc);
        QCOMPARE(s->GetCustomTextWidth(), -1.0f);
        QVERIFY(!s->IsCustomTextWidth());
        // With no custom width set, the text width is simply the unwrapped width.
        QCOMPARE(s->GetTextWidth(), s->GetTextWidth_NoAutoWordWrap());
        QCOMPARE(s->GetFont()->GetName(), DefaultFontName);
        QCOMPARE(s->GetFont()->GetCharset(), DEFAULT_CHARSET);
        QCOMPARE(s->GetFrameDashStyle(), DashStyleSolid);
        QVERIFY(!s->HasText());
    }

    void emptyShapeIsOneLineHigh()
    {
        TmtDrawingDoc doc;
        TmtShape* s = NewShape(&doc);
        s->CalcSize(true, true);
        QCOMPARE(s->GetTextWidth_NoAutoWordWrap(), 0.0f);
        const QFontMetrics fm(s->GetFont()->ToQFont());
        QVERIFY(s->GetTextHeight() > 0);
        // The height is held in inches, so it is multiplied by 96 to compare it with the pixel
        // height from the font metrics. Two pixels of difference are allowed for.
        QVERIFY(qAbs(s->GetTextHeight() * 96 - fm.height()) <= 2);
    }

    void fixedWrapWidthNeverExceedsTheLongestLine()
    {
        TmtDrawingDoc doc;
        TmtShape* s = NewShape(&doc);
        s->SetShapeText(QStringLiteral("A line about two inches wide.\nshort"));
        s->CalcSize(true, true);
        const float natural = s->GetTextWidth_NoAutoWordWrap();
        QVERIFY2(natural > 1.5f && natural < 2.6f, qPrintable(QString::number(natural)));
        // Despite the name, this is the height of the whole text with its two lines, taken before
        // a wrap width is set.
        const float oneLine = s->GetTextHeight();
        // Wider than the longest line, which was just found to be under 2.6, so CalcSize has to
        // bring it down to the natural width. It is set before the observer is registered, so the
        // single report below comes from CalcSize.
        s->SetCustomTextWidth(5);
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        o.Calls.clear();
        s->CalcSize(true, true);
        QCOMPARE(s->GetCustomTextWidth(), natural);
        QCOMPARE(s->GetTextWidth(), natural);
        QCOMPARE(o.Calls.size(), size_t(1)); // the width change is reported
        // Wrapped at its own natural width the text keeps its two lines.
        QVERIFY(qAbs(s->GetTextHeight() - oneLine) < 0.05f);
        // A narrower fixed width wraps the long line: taller.
        s->SetCustomTextWidth(1);
        s->CalcSize(true, true);
        // One inch is below the natural width of more than 1.5, so it is kept as given: CalcSize
        // lowers a wrap width but does not raise it.
        QCOMPARE(s->GetCustomTextWidth(), 1.0f);
        QVERIFY(s->GetTextHeight() > oneLine);
        doc.UnregisterObserver(&o);
    }

    // Sizes are measured again only when what they depend on changed: after
    // each change the shape measures like a fresh shape in the same state.
    void remeasuresAfterEveryInputChange_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("text") << 0;
        QTest::newRow("font size") << 1;
        QTest::newRow("bold") << 2;
        QTest::newRow("font face") << 3;
        QTest::newRow("wrap width") << 4;
        QTest::newRow("sizes set from outside") << 5;
    }

    void remeasuresAfterEveryInputChange()
    {
        QFETCH(int, change);
        TmtDrawingDoc doc;
        TmtShape* s = NewShape(&doc);
        s->SetShapeText(QStringLiteral("A caption of some length"));
        // This first measurement gives the shape something to remember. Without it the second
        // CalcSize would measure in any case, and a missed change would go unseen.
        s->CalcSize(true, true);
        switch (change) {
        case 0:
            s->SetShapeText(QStringLiteral("A much longer caption than it was before"));
            break;
        case 1:
            s->GetFont()->SetSize(24);
            break;
        case 2:
            s->GetFont()->SetStyle(fsBold);
            break;
        case 3:
            // The comparison does not depend on this face being installed, since the fresh shape
            // asks for the same font and gets the same substitute.
            s->GetFont()->SetName(QStringLiteral("DejaVu Serif"));
            break;
        case 4:
            s->SetCustomTextWidth(0.5f);
            break;
        case 5:
            // This case overwrites the results instead of an input. Nine inches is far more than
            // the caption needs, so the last check of the test fails if the values set here
            // survive.
            s->SetTextHeight(9);
            s->SetTextWidth_NoAutoWordWrap(9);
            break;
        }
        s->CalcSize(true, true);
        TmtShape* fresh = NewShape(&doc);
        fresh->SetShapeText(s->GetText().join(u'\n'));
        fresh->GetFont()->Assign(s->GetFont());
        // Read after CalcSize, which may have lowered it, so both shapes wrap at the same width.
        fresh->SetCustomTextWidth(s->GetCustomTextWidth());
        // Measured outright, past every remembered measurement.
        fresh->CalcTextWidth_NoAutoWordWrap();
        fresh->CalcTextHeight();
        QCOMPARE(s->GetTextWidth_NoAutoWordWrap(), fresh->GetTextWidth_NoAutoWordWrap());
        QCOMPARE(s->GetTextHeight(), fresh->GetTextHeight());
        QVERIFY(s->GetTextHeight() < 9);
    }

    void marginReportsEvenUnchangedFrameWidthDoesNot()
    {
        TmtDrawingDoc doc;
        TmtShape* s = NewShape(&doc);
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        o.Calls.clear();
        // The margin setter reports even when handed its current value. The two setters after it
        // do not, so the count stays at 1.
        s->SetMargin(s->GetMargin());
        QCOMPARE(o.Calls.size(), size_t(1));
        s->SetFrameWidth(s->GetFrameWidth());
        s->SetBgColor(s->GetBgColor());
        QCOMPARE(o.Calls.size(), size_t(1));
        doc.UnregisterObserver(&o);
    }

    void textLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb")
                               << QStringList { QStringLiteral("a"), QStringLiteral("b") };
        QTest::newRow("final break adds no line")
            << QStringLiteral("a\n") << QStringList { QStringLiteral("a") };
        // No text means no lines at all, unlike a lone break, which yields one empty line.
        QTest::newRow("empty") << QString() << QStringList {};
        QTest::newRow("lone CRs") << QStringLiteral("a\r\rb")
                                  << QStringList { QStringLiteral("a"), QString(), QStringLiteral("b") };
        QTest::newRow("only a break") << QStringLiteral("\r\n") << QStringList { QString() };
    }
    void textLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(StringsFromText(text), lines);
        // Writing the lines out and reading them back must lose nothing. The hard case is a list
        // with one empty line: if it were written as an empty text, it would come back as no
        // lines.
        QCOMPARE(StringsFromText(StringsText(lines)), lines);
    }

    void textWithoutLineBreaks()
    {
        TmtDrawingDoc doc;
        TmtShape* s = NewShape(&doc);
        s->SetText({ QStringLiteral("two  words"), QStringLiteral("three") });
        // No replacer after the last line (a trailing blank reached search and exports).
        QCOMPARE(s->GetTextNoLineBreak(QStringLiteral(" "), true), QStringLiteral("two words three"));
        QCOMPARE(s->GetTextNoLineBreak(QStringLiteral("|"), false), QStringLiteral("two  words|three"));
        // An empty last line is content: it still leaves its separator.
        s->SetText({ QStringLiteral("one"), QString() });
        QCOMPARE(s->GetTextNoLineBreak(QStringLiteral("|"), false), QStringLiteral("one|"));
    }

    void blendedColours()
    {
        TmtDrawingDoc doc;
        TmtShape* s = NewShape(&doc);
        s->SetBgColor(0x80000000u);
        // Black at alpha 128 over a white background leaves 255 - 128 = 127, or 7F, in each
        // channel, and the result is opaque.
        QCOMPARE(s->GetBgColor_Blended(), TColor32(0xFF7F7F7Fu));
        s->SetFrameColor(0xFF102030u);
        QCOMPARE(s->GetFrameColor_Blended(), TColor32(0xFF102030u));
        TmtShape loose(nullptr);
        loose.SetBgColor(0x80000000u);
        // Without a document there is no background to blend with, so the colour comes back
        // unchanged, alpha included.
        QCOMPARE(loose.GetBgColor_Blended(), TColor32(0x80000000u));
    }

    void frameLineRects_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QList<float>>("rect");
        // Shape at (1, 1), 3 x 1 inches; inner 96 px = 1 in, outer 48 px = 0.5 in.
        QTest::newRow("left") << 0 << QList<float> { 0.5f, 1, 2, 2 };
        // The right edge lies at 1 + 3 = 4: the inner inch reaches back to 3 and the outer half
        // inch out to 4.5, while top and bottom stay those of the shape.
        QTest::newRow("right") << 1 << QList<float> { 3, 1, 4.5f, 2 };
        QTest::newRow("top") << 2 << QList<float> { 1, 0.5f, 4, 2 };
        // Here the edge lies at 1 + 1 = 2, so the band runs from 2 - 1 = 1 to 2 + 0.5 = 2.5.
        QTest::newRow("bottom") << 3 << QList<float> { 1, 1, 4, 2.5f };
        // A number that names none of the four sides gives a zero rectangle.
        QTest::newRow("other") << 7 << QList<float> { 0, 0, 0, 0 };
    }
    void frameLineRects()
    {
        QFETCH(int, line);
        QFETCH(QList<float>, rect);
        TmtDrawingDoc doc;
        // The widths are passed in pixels, so the expected inches hold only at this resolution.
        doc.SetDpiX(96);
        TmtShape* s = NewShape(&doc);
        const TFloatRect r = s->GetFrameLineRectF(line, 96, 48);
        QCOMPARE((QList<float> { r.Left, r.Top, r.Right, r.Bottom }), rect);
    }

    void assignCopiesTheShape()
    {
        TmtDrawingDoc doc;
        TmtShape* a = NewShape(&doc);
        a->SetText({ QStringLiteral("x") });
        a->SetMargin(0.1f);
        a->SetBgColor(0xFF00FF00u);
        a->SetFrameWidth(2);
        a->SetCustomTextWidth(1.5f);
        a->GetFont()->SetStyle(fsBold | fsItalic);
        auto* b = new TmtShape(&doc);
        b->Assign(a);
        QCOMPARE(b->GetText(), a->GetText());
        QCOMPARE(b->GetMargin(), 0.1f);
        QCOMPARE(b->GetBgColor(), TColor32(0xFF00FF00u));
        QCOMPARE(b->GetFrameWidth(), 2.0f);
        QCOMPARE(b->GetCustomTextWidth(), 1.5f);
        QVERIFY(b->GetFont()->SameAs(a->GetFont(), true));
        // The values are copied into b's own font object. A shared one would let a later change to
        // either shape's font alter both.
        QVERIFY(b->GetFont() != a->GetFont());
        QCOMPARE(b->GetRight(), 4.0f);
    }

    void fontToQFont()
    {
        TmtFont f;
        f.SetName(BrcTest::TestFontFamily());
        f.SetSize(14);
        f.SetStyle(fsBold | fsUnderline);
        f.SetColor(0x0000FF); // red in Windows order
        const QFont q = f.ToQFont();
        QCOMPARE(q.pointSize(), 14);
        QVERIFY(q.bold() && q.underline() && !q.italic());
        // The lowest byte of a Windows colour is red, so 0x0000FF must become 255, 0, 0 and not
        // blue.
        QCOMPARE(WinColorToQColor(f.GetColor()), QColor(255, 0, 0));
        TmtFont g;
        g.Assign(&f);
        QVERIFY(g.SameAs(&f, true));
        QCOMPARE(g.GetColor(), TColor(0x0000FF));
    }

    void newLink()
    {
        TmtDrawingDoc doc;
        TmtGlyphLink link(&doc);
        QCOMPARE(link.GetColor(), TColor32(0xFF000000u));
        QCOMPARE(link.GetDashStyle(), DashStyleSolid);
        QCOMPARE(link.GetStartCap(), 0);
        QCOMPARE(link.GetEndCap(), 0);
        QCOMPARE(link.GetLineWidth(), 0.0f);
        QCOMPARE(link.GetWidth(), 0.0f);
        QCOMPARE(link.GetHeight(), 0.0f);
    }

    void linkPointsReportOnlyRealChanges()
    {
        TmtDrawingDoc doc;
        TmtGlyphLink link(&doc);
        // Set before the observer is registered, so that the next identical call is a true repeat.
        link.SetSourcePoint({ 1, 2 });
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        o.Calls.clear();
        link.SetSourcePoint({ 1, 2 });
        QVERIFY(o.Calls.empty());
        // A change in one coordinate is enough to count as a new point.
        link.SetSourcePoint({ 1, 3 });
        QCOMPARE(o.Calls.size(), size_t(1));
        doc.UnregisterObserver(&o);
    }

    void assigningALinkFixesDerivedPoints()
    {
        TmtDrawingDoc doc;
        // Declared after the document, these are destroyed before it, while the document they
        // point to still exists.
        TmtGlyph a(&doc), b(&doc);
        TDerivedLink derived(&doc);
        derived.SetSourceGlyph(&a);
        derived.SetTargetGlyph(&b);
        derived.SetEndCap(LineCapArrowAnchor);
        TmtGlyphLink copy(&doc);
        // Assign asks the source link for its points through the virtual getters and stores the
        // answers, here (1, 2) and (2, 3).
        copy.Assign(&derived);
        // A copy that still followed the source would now give 10 as its X.
        derived.X = 10;
        QCOMPARE(copy.GetSourcePoint().X, 1.0f);
        QCOMPARE(copy.GetTargetPoint().Y, 3.0f);
        QCOMPARE(copy.GetSourceGlyph(), &a);
        QCOMPARE(copy.GetTargetGlyph(), &b);
        QCOMPARE(copy.GetEndCap(), LineCapArrowAnchor);
    }

    void boundary()
    {
        TmtDrawingDoc doc;
        TmtBoundary frame(&doc);
        // A boundary starts at Z order 1, whereas a plain glyph starts at 0.
        QCOMPARE(frame.GetZOrder(), 1);
        QCOMPARE(frame.GetGlyphCount(), qsizetype(0));
        TmtGlyph* g = new TmtGlyph(&doc);
        frame.GetIncludedGlyphs()->Add(g);
        QCOMPARE(frame.GetGlyphCount(), qsizetype(1));
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        o.Calls.clear();
        frame.SetFrameType(bftEllipse);
        frame.SetFrameDashStyle(DashStyleDot); // plain store
        // Only the frame type reports; the dash style adds no second call.
        QCOMPARE(o.Calls.size(), size_t(1));
        doc.UnregisterObserver(&o);
    }
};

BRC_TEST_MAIN(TestShape)
#include "tst_mtShape.moc"
