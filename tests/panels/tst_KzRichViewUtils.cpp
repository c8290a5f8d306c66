// The rich-text utilities, the document style sheet and its stored form, the
// map-scope module and the shared spelling checker.

#include "BrcTest.h"

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/richtext/EditorGlobalsModuleU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "panels/richtext/KzRichViewUtilsU.h"
#include "platform/mtIniFileU.h"
#include "storage/mmXmlStorerU.h"
#include "storage/mmZipArchiveU.h"
#include "view/base/mtSpellCheckerU.h"

#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <atomic>
#include <thread>

namespace {

using namespace KzRichViewUtils;

// A document from paragraphs; "\t" stays a tab character.
std::unique_ptr<QTextDocument> Doc(const QStringList& aParas)
{
    // A new QTextDocument already holds one empty block, so a block is inserted only before the
    // second and later paragraphs. A list of one empty string therefore gives an empty document,
    // and {"ab", "cd"} gives exactly two blocks.
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    for (int i = 0; i < aParas.size(); ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(aParas[i]);
    }
    return doc;
}

// Returns the raw stored bytes, so callers compare the entry exactly as written. A missing entry
// gives an empty array, which is why mapFileRoundTrip first checks that the first file's entry has
// content before it compares two of them.
QByteArray DocStylesEntry(const QString& aFile)
{
    TmmZipReader r;
    r.OpenFile(aFile);
    const int64_t i = r.IndexOf(u"DocStyles.ini");
    return i < 0 ? QByteArray() : r.Extract(i);
}

} // namespace

// QtTest runs each private slot as a test of its own; counts and fitPictures run once per row of
// their _data slot. The tests build their own documents and sheets, and only the spelling test
// goes through the shared EditorGlobals() object.
class TestKzRichViewUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void counts_data()
    {
        QTest::addColumn<QStringList>("paras");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("chars");
        QTest::newRow("empty") << QStringList { QString() } << 0 << 0;
        // The paragraph break separates words but is not a character: 2 + 2 = 4.
        QTest::newRow("two paragraphs")
            << QStringList { QStringLiteral("ab"), QStringLiteral("cd") } << 2 << 4;
        // A tab both separates words and counts as a character: 3 + 1 + 3 = 7.
        QTest::newRow("tab between words") << QStringList { QStringLiteral("one\ttwo") } << 2 << 7;
        // Words are "Hello", "world", "42" and "times"; the lone "--" is none, yet its characters
        // and the spaces count: 6 + 1 + 6 + 1 + 2 + 1 + 2 + 1 + 5 = 25.
        QTest::newRow("punctuation is no word")
            << QStringList { QStringLiteral("Hello, world! -- 42 times") } << 4 << 25;
        // U+2028 is a line break inside one paragraph. It still parts "a" from "b" as words, but
        // unlike the tab it adds nothing to the character count.
        QTest::newRow("line break counts nothing")
            << QStringList { QStringLiteral("a") + QChar(0x2028) + u'b' } << 2 << 2;
    }
    void counts()
    {
        QFETCH(QStringList, paras);
        QFETCH(int, words);
        const auto doc = Doc(paras);
        QCOMPARE(GetWordCount(doc.get()), words);
        // QTEST looks up the expected value in the current row by column name, so "chars" needs no
        // QFETCH.
        QTEST(GetCharCount(doc.get()), "chars");
    }

    void tableAndPictureCounts()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextTable* t = c.insertTable(1, 2);
        t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("ab"));
        t->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("c"));
        // Only the cell texts count, 2 + 1 = 3; the cell boundaries and the empty paragraphs Qt
        // keeps around a table add nothing.
        QCOMPARE(GetCharCount(&doc), 3);
        QCOMPARE(GetCharCount(t->cellAt(0, 0)), 2);
        // A cell boundary ends a word, so "ab" and "c" are two words and not one "abc".
        QCOMPARE(GetWordCount(&doc), 2);

        QTextDocument pic;
        QTextCursor p(&pic);
        p.insertText(QStringLiteral("x"));
        QTextImageFormat img;
        img.setName(QStringLiteral("res:1"));
        // Qt stores an inline image as one object replacement character in the text. The count
        // must leave it out, so that "x", picture, "y" gives 2 and not 3.
        p.insertImage(img);
        p.insertText(QStringLiteral("y"));
        QCOMPARE(GetCharCount(&pic), 2);
    }

    void standardTemplatesKeepPresentOnes()
    {
        QList<TmtDocStyleTemplate> list;
        TmtDocStyleTemplate h2;
        // The list starts with one heading that has its own id, a lower-case name and an unusual
        // size, so a duplicate, a clashing id or an overwritten size would show up below.
        h2.Id = 7;
        h2.Name = QStringLiteral("heading 2");
        h2.TextProps.Size = 30;
        h2.ValidTextProperties = rvfiSize;
        list.append(h2);
        EnsureStandardStyleTemplates(list);
        // The seeded heading is one of the 18, so 17 templates were added.
        QCOMPARE(list.size(), 18);
        int headings2 = 0;
        QSet<int> ids;
        for (const TmtDocStyleTemplate& t : list) {
            int level = 0;
            // The level is written through the pointer and is meaningful here only once the kind
            // is known to be a heading, hence the order of the two conditions.
            if (StyleTemplateKindOfName(t.Name, &level) == rvstkHeading && level == 2)
                ++headings2;
            ids.insert(t.Id);
        }
        QCOMPARE(headings2, 1);
        QCOMPARE(ids.size(), 18); // unique ids
        QCOMPARE(list[0].TextProps.Size, 30.0); // the present one untouched
        // Missing templates are appended behind the present ones: "heading 2" keeps index 0 and
        // Normal comes right after it.
        QCOMPARE(list[1].Name, QStringLiteral("Normal"));
        QVERIFY(list[1].QuickAccess);
        QCOMPARE(list.last().Name, QStringLiteral("caption"));
        QVERIFY(!list.last().QuickAccess);
        // A second call adds nothing.
        EnsureStandardStyleTemplates(list);
        QCOMPARE(list.size(), 18);
    }

    void stylesFromTemplates()
    {
        TmtDocStyleSheet sheet;
        EnsureStandardStyleTemplates(sheet.StyleTemplates);
        // Starting from an empty list, a heading's index equals its level here, because Normal
        // takes index 0; newMapSheet finds Hyperlink at index 10, after the nine headings.
        QCOMPARE(FindStyleTemplateIndexByKind(sheet, rvstkHeading, 3), 3);
        // No heading has level 0, so the lookup gives null. For a kind without levels, such as
        // Hyperlink on the next line, 0 is the level to pass.
        QVERIFY(!FindStyleTemplateByKind(sheet, rvstkHeading, 0));
        QCOMPARE(FindStyleTemplateByKind(sheet, rvstkHyperlink, 0)->Name, QStringLiteral("Hyperlink"));

        // Templates and text styles are separate lists: having the heading templates does not yet
        // give text styles for them, and -1 reports that none was found.
        QCOMPARE(FindTextStyleIndexByKind(sheet, rvstkHeading, 1), -1);
        EnsureHeadingTextStylesExist(sheet);
        for (int level = 1; level <= 9; ++level) {
            const TmtDocTextStyle* s = FindTextStyleByKind(sheet, rvstkHeading, level);
            QVERIFY(s);
            QVERIFY(s->Bold);
            // The link from a text style to its template is the template's Id, not its index in
            // the list.
            QCOMPARE(s->StyleTemplateId, FindStyleTemplateByKind(sheet, rvstkHeading, level)->Id);
        }
        // A repeated call must find the existing heading styles and append nothing, or the sheet
        // would grow each time.
        const int before = int(sheet.TextStyles.size());
        EnsureHeadingTextStylesExist(sheet);
        QCOMPARE(int(sheet.TextStyles.size()), before);

        // The same template and mask give the same style; the caller's colour wins under its mask bit.
        const TmtDocStyleTemplate link = *FindStyleTemplateByKind(sheet, rvstkHyperlink, 0);
        // The templates are held as copies and not as pointers into the sheet, because the calls
        // below take the sheet itself and may add to it.
        const TmtDocStyleTemplate normal = *FindStyleTemplateByKind(sheet, rvstkNormal, 0);
        // With an empty mask the passed clBlack is ignored and the template's own colour is used,
        // as the colour check below shows.
        const int a = GetTextStyleNoForStyleTemplate(sheet, link, &normal, {}, clBlack, QString());
        QCOMPARE(GetTextStyleNoForStyleTemplate(sheet, link, &normal, {}, clBlack, QString()), a);
        // TColor keeps blue in the high byte and red in the low one, so 0xFF0000 is blue and the
        // 0x0000FF used below is red.
        QCOMPARE(sheet.TextStyles[a].Color, TColor(0xFF0000));
        QCOMPARE(sheet.TextStyles[a].FontName, QStringLiteral("Calibri")); // from the paragraph template
        // Setting rvfiColor in the mask makes the passed colour override the template's. The
        // resulting format differs from the first style, so a new index is expected, and the new
        // style takes the given name.
        const int red = GetTextStyleNoForStyleTemplate(
            sheet, link, &normal, { rvfiColor, 0 }, TColor(0x0000FF), QStringLiteral("Red link"));
        QVERIFY(red != a);
        QCOMPARE(sheet.TextStyles[red].Color, TColor(0x0000FF));
        QCOMPARE(sheet.TextStyles[red].StyleName, QStringLiteral("Red link"));

        const TmtDocStyleTemplate h1 = *FindStyleTemplateByKind(sheet, rvstkHeading, 1);
        // Paragraph styles follow the same scheme: only the masked property, the alignment, comes
        // from the caller, while SpaceBefore still comes from the template. Asking again must
        // return the same index.
        const int p1 = GetParaStyleNoForStyleTemplate(sheet, h1, rvaCenter, { rvpiAlignment, 0 });
        QCOMPARE(sheet.ParaStyles[p1].Alignment, rvaCenter);
        QCOMPARE(sheet.ParaStyles[p1].SpaceBefore, h1.ParaProps.SpaceBefore);
        QCOMPARE(GetParaStyleNoForStyleTemplate(sheet, h1, rvaCenter, { rvpiAlignment, 0 }), p1);
    }

    void listIndents()
    {
        QList<TmtDocListLevel> levels(4);
        // Each level moves 180 further in, with its text 180 beyond its marker: level 2 has the
        // marker at 360 and the text at 540.
        SetListLevelIndents(levels, 180, 0);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(levels[i].MarkerIndent, 180 * i);
            QCOMPARE(levels[i].LeftIndent, 180 * i + 180);
            QCOMPARE(levels[i].FirstIndent, 0);
        }
    }

    void fitPictures_data()
    {
        QTest::addColumn<int>("widthPx");
        QTest::addColumn<int>("heightPx");
        QTest::addColumn<int>("expectWidth");
        QTest::addColumn<int>("expectHeight");
        // The page leaves 5 inches (480 px at 96 per inch) for text.
        QTest::newRow("6 inches wide shrinks") << 576 << 300 << 480 << 250;
        QTest::newRow("fits") << 400 << 300 << 400 << 300;
    }
    void fitPictures()
    {
        QFETCH(int, widthPx);
        QFETCH(int, heightPx);
        QTextDocument source;
        // The picture is registered under the same name the image format uses below; that name is
        // the only link between the text and the picture data.
        source.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("res:pic")),
            QImage(widthPx, heightPx, QImage::Format_ARGB32));
        QTextCursor c(&source);
        c.insertText(QStringLiteral("before "));
        QTextImageFormat f;
        f.setName(QStringLiteral("res:pic"));
        c.insertImage(f);

        QTextDocument report;
        // A QTextDocument has a non-zero margin by default, which would narrow the text area;
        // without it the whole page width of 480 is available.
        report.setDocumentMargin(0);
        report.setPageSize(QSizeF(480, 700));
        CopyRichViewToReportRichView(&source, &report);
        QCOMPARE(report.toPlainText(), source.toPlainText());
        // The page size was set before the copy, so this also checks that copying does not replace
        // the report's page with that of the source.
        QCOMPARE(GetRichViewAvailableWidth(&report), 480.0);
        // Height is scaled by the same factor as width: 576 shrinks to 480, a factor of 5/6, so
        // 300 becomes 250. A picture 400 wide is under the limit and keeps its size.
        FitPicturesToPageWidth(&report);
        QTextImageFormat got;
        // Images are found by walking the text fragments of each block. The source holds a single
        // picture, so the last match is the one wanted.
        for (QTextBlock b = report.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    got = it.fragment().charFormat().toImageFormat();
        QVERIFY(got.isValid());
        // The copy carries the picture itself along.
        QVERIFY(!report.resource(QTextDocument::ImageResource, QUrl(got.name())).isNull());
        // An image format without an explicit size reports 0 and is drawn at its natural size, so
        // the original pixels stand in for it. This lets the "fits" row pass whether or not a size
        // was written.
        const double w = got.width() > 0 ? got.width() : widthPx;
        const double h = got.height() > 0 ? got.height() : heightPx;
        QTEST(int(w), "expectWidth");
        QTEST(int(h), "expectHeight");
    }

    // ---- style sheet and its stored form ----

    void newMapSheet()
    {
        TdmEditorMapScopeObjects m;
        QStringList lines;
        m.SaveDocStylesToStrings(lines);
        QCOMPARE(lines.first(), QStringLiteral("[MindMapScopeDocStyles]"));
        // Only the Normal text style exists at first, although all 18 templates are stored;
        // heading text styles are not part of the default sheet.
        QVERIFY(lines.contains(QStringLiteral("TextStyleCount=1")));
        QVERIFY(lines.contains(QStringLiteral("TextStyle0.Name=Normal")));
        QVERIFY(lines.contains(QStringLiteral("TextStyle0.FontName=Calibri")));
        QVERIFY(lines.contains(QStringLiteral("TextStyle0.Size=10")));
        QVERIFY(lines.contains(QStringLiteral("ParaStyle0.Name=Left")));
        QVERIFY(lines.contains(QStringLiteral("StyleTemplateCount=18")));
        QVERIFY(lines.contains(QStringLiteral("StyleTemplate10.Name=Hyperlink")));
    }

    void sheetRoundTripKeepsExtraStyles()
    {
        TdmEditorMapScopeObjects a;
        TmtDocTextStyle big;
        big.StyleName = QStringLiteral("Big red");
        // A fractional size shows whether the stored text keeps the decimals.
        big.Size = 24.5;
        big.Bold = true;
        big.Color = 0x0000FF;
        big.BackColor = 0x00FFFF;
        big.SubSuperScript = rvsssSuperscript;
        // The default sheet already holds one text style and one paragraph style, so the appended
        // ones are checked at index 1 after loading.
        a.StyleList().TextStyles.append(big);
        TmtDocParaStyle centred;
        centred.Alignment = rvaCenter;
        centred.LeftIndent = 360;
        centred.LineSpacing = 150;
        a.StyleList().ParaStyles.append(centred);
        TmtDocListStyle bullets;
        bullets.StyleName = QStringLiteral("Bullets");
        bullets.Levels.resize(3);
        SetListLevelIndents(bullets.Levels, 180, 0);
        a.StyleList().ListStyles.append(bullets);
        QStringList lines;
        a.SaveDocStylesToStrings(lines);

        TdmEditorMapScopeObjects b;
        b.LoadDocStylesFromStrings(lines);
        const TmtDocStyleSheet& s = b.StyleList();
        QCOMPARE(s.TextStyles.size(), 2);
        QVERIFY(s.TextStyles[1].SameFormat(big));
        QCOMPARE(s.TextStyles[1].StyleName, big.StyleName);
        QVERIFY(s.ParaStyles[1].SameFormat(centred));
        QCOMPARE(s.ListStyles.size(), 1);
        QCOMPARE(s.ListStyles[0], bullets);
        QCOMPARE(s.StyleTemplates.size(), a.StyleList().StyleTemplates.size());
        // Saving the loaded sheet must give the same lines in the same order, which also covers
        // properties not compared one by one above.
        QStringList again;
        b.SaveDocStylesToStrings(again);
        QCOMPARE(again, lines);
    }

    void emptyListKeepsDefaultSheet()
    {
        TdmEditorMapScopeObjects m;
        QStringList before;
        m.SaveDocStylesToStrings(before);
        m.LoadDocStylesFromStrings({});
        // The zero count stands in a different section, so it must not empty the text styles.
        m.LoadDocStylesFromStrings({ QStringLiteral("[OtherSection]"), QStringLiteral("TextStyleCount=0") });
        QStringList after;
        m.SaveDocStylesToStrings(after);
        QCOMPARE(after, before);
    }

    // A sheet written by another program: its lines come back unchanged while
    // the sheet is unchanged; a change rewrites only this program's keys.
    void foreignLinesSurvive()
    {
        // The sample mixes a comment, keys this program does not use, spaces around "=", a blank
        // line and a second section. Any reformatting or reordering on save would break the exact
        // comparison.
        const QStringList stored = { QStringLiteral("[MindMapScopeDocStyles]"),
            QStringLiteral("; written elsewhere"), QStringLiteral("FontsCount=2"),
            QStringLiteral("Font0Name = Tahoma"), QStringLiteral("TextStyleCount=1"),
            QStringLiteral("TextStyle0.Name=Normal"), QStringLiteral("TextStyle0.Size=11"), QString(),
            QStringLiteral("[Other]"), QStringLiteral("x=1") };
        TdmEditorMapScopeObjects m;
        m.LoadDocStylesFromStrings(stored);
        QCOMPARE(m.StyleList().TextStyles.size(), 1);
        QCOMPARE(m.StyleList().TextStyles[0].Size, 11.0);
        QStringList out;
        m.SaveDocStylesToStrings(out);
        QCOMPARE(out, stored);

        // The sheet is edited directly and nothing is told about it, so saving has to notice the
        // change by itself.
        m.StyleList().TextStyles[0].Size = 12;
        // The list still holds the earlier result. Saving must replace its content, or the old
        // size line would remain and fail the last check.
        m.SaveDocStylesToStrings(out);
        QVERIFY(out.contains(QStringLiteral("TextStyle0.Size=12")));
        QVERIFY(out.contains(QStringLiteral("Font0Name = Tahoma")));
        QVERIFY(out.contains(QStringLiteral("; written elsewhere")));
        QVERIFY(out.contains(QStringLiteral("x=1")));
        QVERIFY(!out.contains(QStringLiteral("TextStyle0.Size=11")));
    }

    void hostileCountsAreCapped()
    {
        TmtDocStyleSheet sheet;
        LoadRVStyleFromStrings(sheet,
            { QStringLiteral("[S]"), QStringLiteral("TextStyleCount=2147483647"),
                QStringLiteral("ListStyleCount=-5"), QStringLiteral("TextStyle0.Size=1e308"),
                QStringLiteral("ParaStyleCount=1"), QStringLiteral("ParaStyle0.LeftIndent=999999999") },
            QStringLiteral("S"));
        // The declared count is the largest 32-bit int; taken literally it would ask for over two
        // billion styles. It is cut to kMaxStyles, while a negative count gives an empty list and
        // oversized values are clamped to their limits.
        QCOMPARE(sheet.TextStyles.size(), TmtDocStyleSheet::kMaxStyles);
        QVERIFY(sheet.TextStyles[0].Size <= 1638);
        QCOMPARE(sheet.ListStyles.size(), 0);
        QVERIFY(sheet.ParaStyles[0].LeftIndent <= 31680);
    }

    // The stored sheet of a map file goes through open, the module and save
    // byte for byte; a new map gets the default sheet at its first save.
    void mapFileRoundTrip()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.vbrk"));
        const QString second = dir.filePath(QStringLiteral("second.vbrk"));
        TmmXmlStorer storer;
        {
            // The inner scope destroys the map and module before the file is read back, so the
            // second half can rely only on what was stored.
            TMindMap map(true, true);
            map.AddRootTopic()->SetShapeText(QStringLiteral("Root"));
            TdmEditorMapScopeObjects m;
            m.StyleList().TextStyles.append(TmtDocTextStyle());
            m.StyleList().TextStyles.last().StyleName = QStringLiteral("Zoë");
            m.SaveDocStylesToStrings(map.DocStyles());
            // Index 1 is just below the section header, so the line belongs to the sheet's
            // section. It is added after the module has saved, so only the load in the second half
            // brings it to a module.
            map.DocStyles().insert(1, QStringLiteral("Legacy=kept as is"));
            QVERIFY(storer.SaveToFile(&map, first, 0));
        }
        const QByteArray stored = DocStylesEntry(first);
        QVERIFY(stored.contains("[MindMapScopeDocStyles]"));
        // The "ë" is expected as its two UTF-8 bytes, C3 AB.
        QVERIFY(stored.contains("Zo\xC3\xAB"));
        {
            std::unique_ptr<TMindMap> map = storer.LoadFromFile(first, QString());
            QVERIFY(map);
            TdmEditorMapScopeObjects m;
            m.LoadDocStylesFromStrings(map->DocStyles());
            // The default Normal style plus the added "Zoë" make two.
            QCOMPARE(m.StyleList().TextStyles.size(), 2);
            m.SaveDocStylesToStrings(map->DocStyles());
            QVERIFY(storer.SaveToFile(map.get(), second, 0));
        }
        QCOMPARE(DocStylesEntry(second), stored);
    }

    // ---- spelling ----

    void spellingWithInstalledDictionary()
    {
        if (!TmtSpellChecker::AvailableDictionaries().contains(QStringLiteral("en_US")))
            QSKIP("the en_US dictionary (hunspell-en-us) is not installed");
        TdmEditorGlobals& g = EditorGlobals();
        // The dictionary has to be loaded before any word is checked; the result tells whether
        // that worked.
        QVERIFY(g.EnsureDictionary());
        QCOMPARE(g.DictionaryName(), QStringLiteral("en_US"));
        QVERIFY(g.IsWordSpellingCorrect(QStringLiteral("house")));
        QVERIFY(!g.IsWordSpellingCorrect(QStringLiteral("housse")));
        QVERIFY(!g.SpellSuggestions(QStringLiteral("housse")).isEmpty());

        // Two threads asking at once are served one after the other (the
        // checker is not re-entrant); every answer stays right.
        std::atomic<int> wrong { 0 };
        // Failures are counted in an atomic because QVERIFY would only return from the lambda, not
        // from the test. Each round asks for one right and one wrong word, so an answer handed to
        // the wrong thread can show up.
        const auto work = [&] {
            for (int i = 0; i < 300; ++i) {
                if (!g.IsWordSpellingCorrect(QStringLiteral("garden")))
                    ++wrong;
                if (g.IsWordSpellingCorrect(QStringLiteral("gardden")))
                    ++wrong;
            }
        };
        std::thread t1(work);
        std::thread t2(work);
        // Both threads must finish before the count is read and before the locals they refer to go
        // out of scope.
        t1.join();
        t2.join();
        QCOMPARE(wrong.load(), 0);
    }

    void colorDialogPresets()
    {
        // Sixteen is the number of custom colour slots in Qt's colour dialog, so the presets fill
        // it completely.
        const QList<QColor> c = TdmEditorGlobals::CustomDialogColors();
        QCOMPARE(c.size(), 16);
        QCOMPARE(c.first(), QColor(Qt::white));
        QCOMPARE(c.last(), QColor(Qt::black));
        // rgb() carries the alpha in its top byte; the mask drops it so that only the grey value
        // is compared.
        QCOMPARE(TdmEditorGlobals::InitialDialogColor().rgb() & 0xFFFFFF, 0x5D5D5Du);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included after it,
// or the meta-object code would be missing at link time.
BRC_TEST_MAIN(TestKzRichViewUtils)
#include "tst_KzRichViewUtils.moc"
