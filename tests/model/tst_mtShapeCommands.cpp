// The shape commands (text, font, fill) and the document background command,
// run through the document's ExecuteCommand, Undo and Redo.

#include "BrcTest.h"
#include "mtTestObserver.h"

#include "model/commands/mtDrawingDocCommands.h"
#include "model/commands/mtShapeCommands.h"
#include "model/glyphs/mtShapeU.h"
#include "model/map/mtDrawingDocU.h"

namespace {
// Measures the shape before returning it, so the widths that tests read first are real ones to
// compare with later.
TmtShape* NewTextShape(TmtDrawingDoc* doc, const QString& text)
{
    auto* s = new TmtShape(doc);
    s->GetFont()->SetName(BrcTest::TestFontFamily());
    s->SetShapeText(text);
    s->CalcSize(true, true);
    return s;
}
}

class TestShapeCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textCommand()
    {
        TmtDrawingDoc doc;
        TmtShape* s = NewTextShape(&doc, QStringLiteral("old"));
        const float oldWidth = s->GetTextWidth_NoAutoWordWrap();
        // Kept in a variable so that the description can be read first; once moved into the
        // document, the pointer here is empty.
        auto cmd = std::make_unique<TmtShapeTextCmd>(s, QStringLiteral("abc"));
        QCOMPARE(cmd->GetDescription(), QStringLiteral("Key in 'abc'"));
        QVERIFY(doc.ExecuteCommand(std::move(cmd)));
        QCOMPARE(s->GetText(), QStringList { QStringLiteral("abc") });
        QVERIFY(s->GetTextWidth_NoAutoWordWrap() != oldWidth); // remeasured
        QVERIFY(doc.Undo());
        QCOMPARE(s->GetText(), QStringList { QStringLiteral("old") });
        // Undo has to bring back the exact former width along with the text, or the shape would be
        // laid out for the wrong caption.
        QCOMPARE(s->GetTextWidth_NoAutoWordWrap(), oldWidth);
        QVERIFY(doc.Redo());
        QCOMPARE(s->GetText(), QStringList { QStringLiteral("abc") });
    }

    void sameTextStillRemeasuresAndReports()
    {
        TmtDrawingDoc doc;
        TmtShape* s = NewTextShape(&doc, QStringLiteral("same"));
        // Zero cannot be the width of this text, so the positive width below proves that the
        // command measures again even though the text is unchanged.
        s->SetTextWidth_NoAutoWordWrap(0); // a stale cache
        TRecordingObserver o;
        doc.RegisterObserver(&o);
        o.Calls.clear();
        doc.ExecuteCommand(std::make_unique<TmtShapeTextCmd>(s, QStringLiteral("same")));
        QCOMPARE(s->GetText(), QStringList { QStringLiteral("same") });
        QVERIFY(s->GetTextWidth_NoAutoWordWrap() > 0);
        // The whole command amounts to one report, which names just this shape.
        QCOMPARE(o.Calls.size(), size_t(1));
        QVERIFY(o.Calls[0].Status.Contains(ustGlyphVisualPropModified));
        QCOMPARE(o.Calls[0].Glyphs, std::vector<TmtGlyph*> { s });
        doc.UnregisterObserver(&o);
    }

    void fontCommandRestoresEveryAttributeOfTheSameFontObject()
    {
        TmtDrawingDoc doc;
        TmtShape* s = NewTextShape(&doc, QStringLiteral("x"));
        // Remembers the address, since the command must copy attributes into the existing font
        // object. Swapping the object would leave anyone holding this pointer with the wrong font.
        TmtFont* own = s->GetFont();
        // The size, colour and charset set here all differ from the wanted ones, so an attribute
        // that undo forgets shows up below.
        own->SetSize(9);
        own->SetColor(0x112233);
        own->SetCharset(0);
        TmtFont wanted;
        wanted.SetName(QStringLiteral("Other Face"));
        wanted.SetSize(20);
        wanted.SetStyle(fsBold | fsStrikeOut);
        wanted.SetColor(0x0000FF);
        wanted.SetCharset(DEFAULT_CHARSET);
        doc.ExecuteCommand(std::make_unique<TmtShapeFontCmd>(s, &wanted));
        QCOMPARE(s->GetFont(), own);
        QVERIFY(own->SameAs(&wanted, true));
        doc.Undo();
        QCOMPARE(s->GetFont(), own);
        QCOMPARE(own->GetName(), BrcTest::TestFontFamily());
        QCOMPARE(own->GetSize(), 9);
        // The style was never set on this shape, so undo has to clear both bold and strikeout.
        QCOMPARE(own->GetStyle(), TFontStyles(0));
        QCOMPARE(own->GetColor(), TColor(0x112233));
        QCOMPARE(own->GetCharset(), uint8_t(0));
    }

    void fillCommandReadsThePreviousValueAtEachExecute()
    {
        TmtDrawingDoc doc;
        TmtShape* s = NewTextShape(&doc, QStringLiteral("x"));
        s->SetBgColor(0xFF111111u);
        doc.ExecuteCommand(std::make_unique<TmtShapeBgColorCmd>(s, 0xFF222222u));
        QCOMPARE(s->GetBgColor(), TColor32(0xFF222222u));
        doc.Undo();
        QCOMPARE(s->GetBgColor(), TColor32(0xFF111111u));
        s->SetBgColor(0xFF333333u); // changed outside the stacks
        // Redo notes the fill it finds, 0xFF333333, before applying its own, and the following
        // undo returns to that. A value remembered from the first run would bring back 0xFF111111.
        doc.Redo();
        doc.Undo();
        QCOMPARE(s->GetBgColor(), TColor32(0xFF333333u));
    }

    void documentBackgroundUndoRestoresTheStoredColour()
    {
        TmtDrawingDoc doc;
        doc.SetBgColor(0x80FF0000u); // translucent red, shows as pink
        QVERIFY(doc.ExecuteCommand(std::make_unique<TmtDocBgColorCmd>(&doc, 0xFF00FF00u)));
        QCOMPARE(doc.GetBgColor(), TColor32(0xFF00FF00u));
        QVERIFY(doc.Undo());
        // The command must save the stored colour with its alpha of 0x80. Had it saved the colour
        // as shown, undo would leave an opaque pink and the translucency would be lost.
        QCOMPARE(doc.GetStoredBgColor(), TColor32(0x80FF0000u));
        QVERIFY(doc.Redo());
        QCOMPARE(doc.GetStoredBgColor(), TColor32(0xFF00FF00u));
    }
};

BRC_TEST_MAIN(TestShapeCommands)
#include "tst_mtShapeCommands.moc"
