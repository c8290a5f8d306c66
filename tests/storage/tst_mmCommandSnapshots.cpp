// Every command class against the saved file: a small map is snapshotted as
// the archive it would be saved as, the command runs, undo must give the
// first snapshot back and redo (where the command offers it) the second. The
// snapshot holds every stored field, so an undo that forgets one shows here.
//
// Also the saved form across the change to relative positions: a map file
// written before it, opened and saved now, gives the mindmap.xml that opening
// and saving gave before, apart from positions, which agree within 1e-4 inch.
//
// Snapshots compare mindmap.xml element by element and attribute by attribute:
// numbers within 1e-4 (positions pass through float sums), everything else
// exactly. The elements below the map are matched by kind and object id (a
// topic brought back by undo joins the document's list at its end, so it is
// written later). The time stamps the clock writes (creation, document and
// notes edits) and the selection are left out, and the random names of the
// part entries are replaced by the order in which the XML names them, with
// the parts' bytes compared in full.

#include "BrcTest.h"

#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/commands/mtDrawingDocCommands.h"
#include "model/commands/mtShapeCommands.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtBitmap32U.h"
#include "model/types/mtFont.h"
#include "storage/mmXmlStorerU.h"
#include "storage/mmZipArchiveU.h"

#include <QHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// ---------------------------------------------------------------- snapshots

struct TElement {
    QString Name;
    QList<QPair<QString, QString>> Attrs;
    QString Text;
};

// One element below the map element with everything nested in it, flat.
struct TRecord {
    QString Key; // element name and object id: records are compared by key
    QList<TElement> Elements;
};

struct TSnapshot {
    TElement Map;
    QList<TRecord> Records; // sorted by key
    QList<QPair<QString, QByteArray>> Parts; // "folder/#n" and bytes, sorted by name
};

// Left out: the time stamps the clock writes, and the selection (view state:
// undoing an insertion selects a neighbour, as specified, not what was
// selected before).
bool IsLeftOut(const QString& aAttr)
{
    return aAttr == u"CreatedDateUtc" || aAttr == u"DocEditedDateUtc" || aAttr == u"ExtraNotesEditedDateUtc"
        || aAttr == u"LastSelectedTopic";
}

// Attributes that name a part entry by a random name given at each save.
bool NamesPart(const QString& aElement, const QString& aAttr)
{
    return aAttr == u"Image" || aAttr == u"Icon" || aAttr == u"ExtraNotes" || aAttr == u"Attach"
        || (aElement == u"DocContent" && aAttr == u"FileName");
}

// The archive's entries read back: the XML parsed into records, part names
// replaced by the order in which the XML names them.
TSnapshot ReadSnapshot(const QString& aFile)
{
    TSnapshot snap;
    TmmZipReader zip;
    zip.OpenFile(aFile);
    const QString xml = QString::fromUtf8(zip.Extract(zip.IndexOf(u"mindmap.xml")));
    QHash<QString, QString> partNames; // random name -> "#n"
    QXmlStreamReader r(xml);
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            TElement e;
            e.Name = r.name().toString();
            QString id;
            for (const QXmlStreamAttribute& a : r.attributes()) {
                const QString name = a.name().toString();
                QString value = a.value().toString();
                if (IsLeftOut(name))
                    continue;
                if (name == u"ObjId")
                    id = value;
                if (NamesPart(e.Name, name)) {
                    const QString canonical = QStringLiteral("#%1").arg(partNames.size());
                    partNames.insert(value, canonical);
                    value = canonical;
                }
                e.Attrs.append({ name, value });
            }
            if (depth == 1)
                snap.Map = e;
            else if (depth == 2)
                snap.Records.append({ e.Name + u' ' + id, { e } });
            else if (!snap.Records.isEmpty())
                snap.Records.last().Elements.append(e);
        } else if (r.isEndElement()) {
            --depth;
        } else if ((r.isCharacters() || r.isCDATA()) && !r.isWhitespace() && depth >= 2
            && !snap.Records.isEmpty()) {
            snap.Records.last().Elements.last().Text += r.text().toString();
        }
    }
    if (r.hasError())
        snap.Map.Name = QStringLiteral("XML error: ") + r.errorString();
    std::stable_sort(snap.Records.begin(), snap.Records.end(),
        [](const TRecord& a, const TRecord& b) { return a.Key < b.Key; });
    for (int64_t i = 0; i < zip.Count(); ++i) {
        QString name = zip.EntryName(i);
        if (name == u"mindmap.xml")
            continue;
        const qsizetype slash = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
        if (slash >= 0) {
            const QString id = name.mid(slash + 1);
            name = name.left(slash + 1) + partNames.value(id, id);
        }
        snap.Parts.append({ name, zip.Extract(i) });
    }
    std::sort(snap.Parts.begin(), snap.Parts.end());
    return snap;
}

bool SameValue(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    return okA && okB && std::fabs(x - y) <= 1e-4 + 1e-7 * std::max(std::fabs(x), std::fabs(y));
}

QString ElementDifference(const TElement& w, const TElement& g, const QString& aWhere)
{
    if (w.Name != g.Name)
        return aWhere + QStringLiteral(" is <%1>, expected <%2>").arg(g.Name, w.Name);
    if (w.Text != g.Text)
        return aWhere + QStringLiteral(" text differs");
    if (w.Attrs.size() != g.Attrs.size())
        return aWhere
            + QStringLiteral(" has %1 attributes, expected %2").arg(g.Attrs.size()).arg(w.Attrs.size());
    for (qsizetype k = 0; k < w.Attrs.size(); ++k)
        if (w.Attrs[k].first != g.Attrs[k].first || !SameValue(w.Attrs[k].second, g.Attrs[k].second))
            return aWhere
                + QStringLiteral(" %1=\"%2\", expected %3=\"%4\"")
                      .arg(g.Attrs[k].first, g.Attrs[k].second, w.Attrs[k].first, w.Attrs[k].second);
    return QString();
}

// The first difference, or empty.
QString Difference(const TSnapshot& aWant, const TSnapshot& aGot)
{
    if (const QString d = ElementDifference(aWant.Map, aGot.Map, QStringLiteral("<MindMap>")); !d.isEmpty())
        return d;
    if (aWant.Records.size() != aGot.Records.size())
        return QStringLiteral("%1 elements in the map, expected %2")
            .arg(aGot.Records.size())
            .arg(aWant.Records.size());
    for (qsizetype i = 0; i < aWant.Records.size(); ++i) {
        const TRecord& w = aWant.Records[i];
        const TRecord& g = aGot.Records[i];
        if (w.Key != g.Key)
            return QStringLiteral("<%1> where <%2> was expected").arg(g.Key, w.Key);
        if (w.Elements.size() != g.Elements.size())
            return QStringLiteral("<%1> holds %2 elements, expected %3")
                .arg(w.Key)
                .arg(g.Elements.size())
                .arg(w.Elements.size());
        for (qsizetype k = 0; k < w.Elements.size(); ++k)
            if (const QString d = ElementDifference(
                    w.Elements[k], g.Elements[k], QStringLiteral("<%1> part %2").arg(w.Key).arg(k));
                !d.isEmpty())
                return d;
    }
    if (aWant.Parts.size() != aGot.Parts.size())
        return QStringLiteral("%1 parts, expected %2").arg(aGot.Parts.size()).arg(aWant.Parts.size());
    for (qsizetype i = 0; i < aWant.Parts.size(); ++i)
        if (aWant.Parts[i] != aGot.Parts[i])
            return QStringLiteral("part %1 differs").arg(aWant.Parts[i].first);
    return QString();
}

// ---------------------------------------------------------------- the fixture

// A central topic with main topics on both sides, sub-topics, a floating topic
// with a child, a relationship line, a picture, a legacy icon, notes, tags and
// numbering: every part a command below touches.
struct TFixture {
    std::unique_ptr<TMindMap> Map = std::make_unique<TMindMap>(true, true);
    TmmTopic* Root = nullptr;
    TmmTopic* A = nullptr; // right, children A1, A2
    TmmTopic* A1 = nullptr;
    TmmTopic* A2 = nullptr;
    TmmTopic* B = nullptr; // right, picture, legacy icon, tags
    TmmTopic* C = nullptr; // left, child C1, numbered children
    TmmTopic* C1 = nullptr;
    TmmTopic* F = nullptr; // floating, child F1
    TmmExtraLink* Line = nullptr;

    TFixture()
    {
        TMindMap& m = *Map;
        {
            TmtUpdateScope scope(&m);
            Root = m.AddRootTopic();
            A = Child(Root, msRight, QStringLiteral("Alpha"));
            A1 = Child(A, msRight, QStringLiteral("Alpha one"));
            A2 = Child(A, msRight, QStringLiteral("Alpha two"));
            B = Child(Root, msRight, QStringLiteral("Beta"));
            C = Child(Root, msLeft, QStringLiteral("Gamma"));
            C1 = Child(C, msLeft, QStringLiteral("Gamma one"));
            Child(C, msLeft, QStringLiteral("Gamma two"));

            auto picture = std::make_unique<TmmTopicImage>();
            auto bmp = std::make_unique<TmtBitmap32>();
            bmp->SetSize(4, 3);
            bmp->Clear(0xFF336699);
            picture->SetBitmap(std::move(bmp));
            picture->SetWidth(40);
            picture->SetHeight(30);
            B->SetImage(std::move(picture));
            B->EnsureIconListCreate();
            auto icon = std::make_unique<TmmIcon>(igtLegacy);
            icon->SetIconName(QStringLiteral("legacy"));
            B->GetIcons()->Add(icon.release());
            B->SetTags({ QStringLiteral("old"), QStringLiteral("kept") });
            B->CalcMarginAndSize();

            C->Numbering().SetChildNumberingFormat(QStringLiteral("1;1;;."));
            C->Numbering().SetChildNumberingType(ns123);
            C->Numbering().UpdateSelfAndChildNumberingString(false);

            F = new TmmTopic(&m);
            F->SetLevel(1);
            F->SetShapeText(QStringLiteral("Floating"));
            m.GetStyleMgr()->InitPropertiesForNewTopic(&m, F, ttFloating, false, false);
            F->CalcMarginAndSize();
            F->SetLeft(1);
            F->SetTop(1);
            Child(F, msRight, QStringLiteral("Floating child"));
            m.SelectSingleGlyph(A, false);
        }
        m.ReArrangeTopLevelTopics();
        // The line between placed topics.
        Line = new TmmExtraLink(&m);
        Line->SetSourceGlyph(A1);
        Line->SetTargetGlyph(C1);
        A1->AddExtraLink(Line);
        C1->AddExtraLink(Line);
        Line->CalcDefaultPoints();
        // The ends as a resize of either topic leaves them (recomputed from
        // the control points), so that undoing a resize gives them back.
        Line->CalcSourcePoint_BaseOnCtrlPoint();
        Line->CalcTargetPoint_BaseOnCtrlPoint();
        Line->SetCaption(QStringLiteral("depends"));
        m.HandlePageResizing();
        m.GetExecutedCommands()->Clear();
    }

    TmmTopic* Child(TmmTopic* aParent, TmmTopicSide aSide, const QString& aText)
    {
        TMindMap& m = *Map;
        auto* t = new TmmTopic(&m);
        t->SetLevel(aParent->GetLevel() + 1);
        t->SetShapeText(aText);
        m.GetStyleMgr()->InitPropertiesForNewTopic(&m, t, aParent->GetTopicTypeOfNextLevel(), false, false);
        t->CalcMarginAndSize();
        t->SetSide(aSide);
        aParent->InsertSubTopicBefore(
            t, aSide == msRight ? aParent->GetFirstChildOfSide(msLeft, false) : nullptr);
        return t;
    }
};

using TMakeCommand = std::function<std::unique_ptr<TmtCommand>(TFixture&)>;

struct TCase {
    const char* Name;
    TMakeCommand Make;
};

std::unique_ptr<TmtFont> SomeFont()
{
    auto font = std::make_unique<TmtFont>();
    font->SetName(QStringLiteral("DejaVu Serif"));
    font->SetSize(15);
    font->SetColor(0x00112233);
    return font;
}

const std::vector<TCase>& Cases()
{
    static const std::vector<TCase> cases {
        // Structure.
        { "TmmAddNewTopicCmd",
            [](TFixture& f) {
                return std::make_unique<TmmAddNewTopicCmd>(f.A, nullptr, msRight, QStringLiteral("New"));
            } },
        { "TmmAddNewFloatingTopicCmd",
            [](TFixture& f) {
                auto* t = new TmmTopic(f.Map.get());
                t->SetLevel(1);
                t->SetShapeText(QStringLiteral("Loose"));
                t->CalcMarginAndSize();
                t->SetLeft(2);
                t->SetTop(6);
                return std::make_unique<TmmAddNewFloatingTopicCmd>(f.Map.get(), t);
            } },
        { "TmmAddParent", [](TFixture& f) { return std::make_unique<TmmAddParent>(f.A1); } },
        { "TmmRemoveTopicCmd", [](TFixture& f) { return std::make_unique<TmmRemoveTopicCmd>(f.A); } },
        { "TmmMoveTopicCmd",
            [](TFixture& f) {
                return std::make_unique<TmmMoveTopicCmd>(f.A2, f.B, nullptr, msRight, 0.1f, 0.2f);
            } },
        { "TmmChangeParentCmd",
            [](TFixture& f) {
                return std::make_unique<TmmChangeParentCmd>(f.C1, f.A, f.A2, msRight, 0, 0);
            } },
        { "TmmMoveCommandGroup",
            [](TFixture& f) {
                auto group = std::make_unique<TmmMoveCommandGroup>(f.Map.get());
                group->Add(std::make_unique<TmmChangeParentCmd>(f.A2, f.C, nullptr, msLeft, 0, 0));
                return group;
            } },
        { "TmmPasteTopicListCmd",
            [](TFixture& f) {
                auto list = std::make_unique<TmmTopicList>(f.Map.get(), false);
                TmtUpdateScope scope(f.Map.get());
                auto* t = new TmmTopic(f.Map.get());
                t->SetShapeText(QStringLiteral("Pasted"));
                t->SetSide(msRight);
                t->SetLevel(3);
                list->Add(t);
                return std::make_unique<TmmPasteTopicListCmd>(f.B, std::move(list), false);
            } },
        // One-value properties.
        { "TmmTextImgAlignCmd",
            [](TFixture& f) { return std::make_unique<TmmTextImgAlignCmd>(f.B, tiaTextTop); } },
        { "TmmFrameTypeCmd", [](TFixture& f) { return std::make_unique<TmmFrameTypeCmd>(f.A, sftEllipse); } },
        { "TmmTopicFrameColorCmd",
            [](TFixture& f) { return std::make_unique<TmmTopicFrameColorCmd>(f.A, 0xFF112233u); } },
        { "TmmParentLinkTypeCmd",
            [](TFixture& f) { return std::make_unique<TmmParentLinkTypeCmd>(f.A1, mslZigzag); } },
        { "TmmParentLinkWidthCmd",
            [](TFixture& f) { return std::make_unique<TmmParentLinkWidthCmd>(f.A1, 0.05f); } },
        { "TmmChildLinkTypeCmd",
            [](TFixture& f) { return std::make_unique<TmmChildLinkTypeCmd>(f.A, mslAngled); } },
        { "TmmExtraSpacingCmd",
            [](TFixture& f) { return std::make_unique<TmmExtraSpacingCmd>(f.A2, 0.3f, 0.2f); } },
        { "TmmTopicPositionCmd",
            [](TFixture& f) { return std::make_unique<TmmTopicPositionCmd>(f.F, 3.5f, 4.25f); } },
        { "TmmTopicImgSizeCmd",
            [](TFixture& f) {
                return std::make_unique<TmmTopicImgSizeCmd>(f.B, TSize { 64, 48 });
            } },
        { "TmmChildNumberingFormatCmd",
            [](TFixture& f) {
                return std::make_unique<TmmChildNumberingFormatCmd>(f.A, QStringLiteral("1;2;(;)"));
            } },
        { "TmmTopicCustomTextWidthCmd",
            [](TFixture& f) { return std::make_unique<TmmTopicCustomTextWidthCmd>(f.A1, 0.6f); } },
        { "TmmReverseChildOrder", [](TFixture& f) { return std::make_unique<TmmReverseChildOrder>(f.A); } },
        { "TmmParseChildNumberingFormatCmd",
            [](TFixture& f) {
                // A format of A1's own that it has not taken yet.
                f.A1->Numbering().SetChildNumberingFormat(QStringLiteral("1;3;(;)"));
                return std::make_unique<TmmParseChildNumberingFormatCmd>(f.A1);
            } },
        { "TmmClearNumberingCmd", [](TFixture& f) { return std::make_unique<TmmClearNumberingCmd>(f.C); } },
        // Parts.
        { "TmmAddLegacyIconCmd",
            [](TFixture& f) {
                auto icon = std::make_unique<TmmIcon>(igtLegacy);
                icon->SetIconName(QStringLiteral("added"));
                return std::make_unique<TmmAddLegacyIconCmd>(f.A1, std::move(icon), -1);
            } },
        { "TmmRemoveLegacyIconCmd",
            [](TFixture& f) {
                return std::make_unique<TmmRemoveLegacyIconCmd>(f.B, f.B->GetIcons()->Items(0));
            } },
        { "TmmSetIconCmd",
            [](TFixture& f) {
                return std::make_unique<TmmSetIconCmd>(f.A2, igtFlag, QStringLiteral("flag-red"));
            } },
        { "TmmAddImageCmd", [](TFixture& f) { return std::make_unique<TmmAddImageCmd>(f.B, nullptr); } },
        { "TmmTopicExtraNotesCmd",
            [](TFixture& f) {
                const QByteArray rtf("{\\rtf1\\ansi notes}");
                return std::make_unique<TmmTopicExtraNotesCmd>(f.A, &rtf, QStringLiteral("notes"));
            } },
        { "TmmSetTagsCmd",
            [](TFixture& f) {
                return std::make_unique<TmmSetTagsCmd>(
                    f.A, QStringList { QStringLiteral("x"), QStringLiteral("y") });
            } },
        { "TmmAddTagCmd",
            [](TFixture& f) { return std::make_unique<TmmAddTagCmd>(f.A1, QStringLiteral("tag")); } },
        { "TmmRemoveTagCmd",
            [](TFixture& f) { return std::make_unique<TmmRemoveTagCmd>(f.B, QStringLiteral("old")); } },
        // Relationship lines.
        { "TmmAddExtraLinkCmd",
            [](TFixture& f) {
                return std::make_unique<TmmAddExtraLinkCmd>(
                    f.A2, f.C, QStringLiteral("cap"), tdtNone, eltBezier);
            } },
        { "TmmRemoveExtraLinkCmd",
            [](TFixture& f) { return std::make_unique<TmmRemoveExtraLinkCmd>(f.Line); } },
        { "TmmChangeSourceGlyphCmd",
            [](TFixture& f) { return std::make_unique<TmmChangeSourceGlyphCmd>(f.Line, f.B); } },
        { "TmmChangeTargetGlyphCmd",
            [](TFixture& f) { return std::make_unique<TmmChangeTargetGlyphCmd>(f.Line, f.A2); } },
        { "TmmChangeExtraLinkCaptionCmd",
            [](TFixture& f) {
                return std::make_unique<TmmChangeExtraLinkCaptionCmd>(f.Line, QStringLiteral("new"), tdtNone);
            } },
        { "TmmExtraLinkSourceEndPointsCmd",
            [](TFixture& f) {
                const TFloatPoint c = f.Line->GetSourceCtrlPoint();
                return std::make_unique<TmmExtraLinkSourceEndPointsCmd>(
                    f.Line, TFloatPoint { c.X + 1, c.Y - 2 });
            } },
        { "TmmExtraLinkTargetEndPointsCmd",
            [](TFixture& f) {
                const TFloatPoint c = f.Line->GetTargetCtrlPoint();
                return std::make_unique<TmmExtraLinkTargetEndPointsCmd>(
                    f.Line, TFloatPoint { c.X - 1, c.Y + 2 });
            } },
        { "TmmExtraLinkLineColorCmd",
            [](TFixture& f) { return std::make_unique<TmmExtraLinkLineColorCmd>(f.Line, 0xFF00AA00u); } },
        { "TmmExtraLinkFontCmd",
            [](TFixture& f) { return std::make_unique<TmmExtraLinkFontCmd>(f.Line, SomeFont().get()); } },
        { "TmmExtraLinkLineCapsCmd",
            [](TFixture& f) {
                return std::make_unique<TmmExtraLinkLineCapsCmd>(
                    f.Line, LineCapDiamondAnchor, LineCapSquareAnchor);
            } },
        // Shapes and the document.
        { "TmtShapeTextCmd",
            [](TFixture& f) {
                return std::make_unique<TmtShapeTextCmd>(
                    f.A1, QStringLiteral("A much longer caption than before"));
            } },
        { "TmtShapeFontCmd",
            [](TFixture& f) { return std::make_unique<TmtShapeFontCmd>(f.A1, SomeFont().get()); } },
        { "TmtShapeBgColorCmd",
            [](TFixture& f) { return std::make_unique<TmtShapeBgColorCmd>(f.A1, 0xFFFFEE00u); } },
        { "TmtDocBgColorCmd",
            [](TFixture& f) { return std::make_unique<TmtDocBgColorCmd>(f.Map.get(), 0xFF202020u); } },
        { "TmtCommandGroup",
            [](TFixture& f) {
                auto group = std::make_unique<TmtCommandGroup>();
                group->Add(std::make_unique<TmtShapeTextCmd>(f.B, QStringLiteral("Beta, renamed")));
                group->Add(std::make_unique<TmmExtraSpacingCmd>(f.B, 0.25f, 0));
                return group;
            } },
    };
    return cases;
}

} // namespace

class TestCommandSnapshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void undoAndRedoRestoreTheSavedFile_data();
    void undoAndRedoRestoreTheSavedFile();
    void savedFormKeptAcrossRelativePositions();

private:
    TSnapshot Save(TMindMap* aMap, const char* aName)
    {
        const QString file = FDir.filePath(QString::fromLatin1(aName) + QStringLiteral(".vbrk"));
        TmmXmlStorer().WriteMapFile(aMap, file, 0);
        return ReadSnapshot(file);
    }

    QTemporaryDir FDir;
};

void TestCommandSnapshots::undoAndRedoRestoreTheSavedFile_data()
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < Cases().size(); ++i)
        QTest::newRow(Cases()[i].Name) << int(i);
}

void TestCommandSnapshots::undoAndRedoRestoreTheSavedFile()
{
    QFETCH(int, index);
    QVERIFY(FDir.isValid());
    TFixture f;
    // Made first: a command may take things out of the map that it will
    // put in (a new floating topic) or need a detail set up.
    std::unique_ptr<TmtCommand> cmd = Cases()[size_t(index)].Make(f);
    const TSnapshot before = Save(f.Map.get(), "before");
    QVERIFY(Difference(before, before).isEmpty());
    const bool redoable = cmd->CanRedo();
    QVERIFY(f.Map->ExecuteCommand(std::move(cmd)));
    const TSnapshot after = Save(f.Map.get(), "after");
    QVERIFY2(!Difference(before, after).isEmpty(), "the command changed nothing stored");

    QVERIFY(f.Map->Undo());
    const QString undone = Difference(before, Save(f.Map.get(), "undone"));
    QVERIFY2(undone.isEmpty(), qPrintable(QStringLiteral("after undo: ") + undone));

    QCOMPARE(f.Map->Redo(), redoable);
    if (redoable) {
        const QString redone = Difference(after, Save(f.Map.get(), "redone"));
        QVERIFY2(redone.isEmpty(), qPrintable(QStringLiteral("after redo: ") + redone));
    }
}

void TestCommandSnapshots::savedFormKeptAcrossRelativePositions()
{
    // layout/before.vbrk was written by the program before positions became
    // relative; layout/before-resaved.xml is the mindmap.xml that opening and
    // saving it gave then.
    QVERIFY(FDir.isValid());
    std::unique_ptr<TMindMap> map
        = TmmXmlStorer().LoadFromFile(BrcTest::DataPath(QStringLiteral("layout/before.vbrk")), QString());
    QVERIFY(map);
    const QString file = FDir.filePath(QStringLiteral("resaved.vbrk"));
    TmmXmlStorer().WriteMapFile(map.get(), file, 0);
    const TSnapshot now = ReadSnapshot(file);
    const TSnapshot then = ReadSnapshot(BrcTest::DataPath(QStringLiteral("layout/before-resaved.vbrk")));
    QVERIFY(now.Records.size() > 40);
    const QString diff = Difference(then, now);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

BRC_TEST_MAIN(TestCommandSnapshots)
#include "tst_mmCommandSnapshots.moc"
