// The outline view on small generated maps: row contents (font, word count,
// empty-map hint), moving topics up and down, dropping rows, filtering,
// editing in place and the selection both ways.

#include "ViewTestHost.h"

#include "controller/AppGlobals.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtControllerU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "view/outline/OutlineViewFormU.h"
#include "view/outline/mtOutlineDelegate.h"
#include "view/outline/mtOutlineModel.h"
#include "view/outline/mtOutlineRow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

using ViewTest::AddChild;
using ViewTest::BuildMap;
using ViewTest::FindTopic;

// One tab of a main window holding an outline view as its active view.
class TOutlineHost : public BrcTest::TFakeMainForm, public IMMViewCntr {
public:
    // Sets up in a fixed order: this object is registered as main form with one tab before the
    // view is built, so the view finds its surroundings from the start. The view works on the raw
    // map pointer, which this object owns.
    explicit TOutlineHost(std::unique_ptr<TMindMap> aMap)
        : Map(std::move(aMap))
    {
        AddTab(this);
        // SetServices gets a new set in which just the main form is filled in. A test that needs
        // further services must register them after building the host.
        TmtAppServices services;
        services.MainForm = this;
        TmtApp::Instance().SetServices(services);
        Window = new QWidget;
        Window->resize(640, 480);
        auto* layout = new QVBoxLayout(Window);
        layout->setContentsMargins(0, 0, 0, 0);
        View = new TfrmOutlineView(Window, Map.get(), this);
        layout->addWidget(View);
        // Rows need a real layout before their rectangles can be asked for or clicked on, so the
        // window is shown and pending events are run before the constructor ends.
        Window->show();
        (void)QTest::qWaitForWindowExposed(Window);
        QApplication::processEvents();
    }
    // Takes things down against the order of use: the services, which point at this object, then
    // the window, and the map last.
    ~TOutlineHost() override
    {
        TmtApp::Instance().SetServices(TmtAppServices {});
        // Deletes the view along with the window, its parent. The view holds a raw pointer to the
        // map, so the map has to be still alive here.
        delete Window;
        Map.reset();
    }

    QTreeView* Tree() const { return View->treeList(); }
    // Finds a row by the topic's current caption. After a test has changed a caption, the new text
    // must be passed.
    QModelIndex IndexOf(const QString& aText) const { return View->Model()->IndexOf(FindTopic(*Map, aText)); }
    // Selects aText alone in the map (as the canvas would).
    void SelectOnly(const QString& aText)
    {
        TmtUpdateScope scope(Map.get());
        Map->SelectSingleGlyph(FindTopic(*Map, aText));
    }
    // The tests compare this before and after an action, so the steps that built the map don't
    // matter.
    qsizetype UndoCount() const { return Map->GetExecutedCommands()->Count(); }
    // Captions of aParent's children in chain order.
    QString Chain(const QString& aParent) const
    {
        // Lines of one caption are joined by a space and captions by a comma, as in "R1.1,R1.2".
        // The order is that of the map's chain, which on the left side is the reverse of the rows.
        // The parent must exist.
        QStringList names;
        for (TmmTopic* c = FindTopic(*Map, aParent)->GetFirstChild(); c; c = c->GetNextSibling())
            names << c->GetText().join(QLatin1Char(' '));
        return names.join(QLatin1Char(','));
    }

    std::unique_ptr<TMindMap> Map;
    QWidget* Window = nullptr;
    TfrmOutlineView* View = nullptr;

    // IMMViewCntr: the outline is the active view.
    TMindMap* MindMapPtr() const override { return Map.get(); }
    // Code that asks the container for its active view gets the outline, and there is no map view
    // or Gantt view to fall back on.
    IBaseMMView* ActiveViewPtr() const override { return View; }
    IMMView* MindMapView() const override { return nullptr; }
    void EnsureMindMapViewIsCreated() override { }
    IGanttView* GanttView() const override { return nullptr; }
    bool IsMindMapViewActive() const override { return false; }
    bool IsSchedulerViewActive() const override { return false; }
    bool IsGanttViewActive() const override { return false; }
    bool IsCalendarViewActive() const override { return false; }
    bool SwitchToMindMapView() override { return false; }
    // True because the outline is already the active view; the switches to other views report
    // failure.
    bool SwitchToOutlineView() override { return true; }
    bool SwitchToGanttView() override { return false; }
    bool SwitchToCalendarView() override { return false; }
    void FocusActiveView() override { View->SetFocus(); }
    void EnsureLastSelectedTopicVisibleInCurrentView() override
    {
        View->EnsureLastSelectedTopicVisible(false);
    }
    void ToggleInplaceSearchMode(bool) override { }
    void SearchMapFindNext() override { }
    void EnsureDocEditorTabsCreated() override { }
    void ShowDocEditor(bool) override { }
    IDocEditor* GetActiveDocEditor() override { return nullptr; }
    void CloseViews() override { }
};

// A stand-in command table: one action per name asked for.
class TOutlineActions : public ViewTest::TViewServicesStub {
public:
    // Creates the action on the first request for a name and hands out the same one later, so a
    // test can change the action that the view will use.
    QAction* FindAction(const QString& aName) override
    {
        // Looking up an unknown name inserts a null pointer, and the reference lets the new action
        // be stored in that very entry. Nothing else is inserted while the reference is in use.
        QAction*& a = FActions[aName];
        if (!a) {
            a = new QAction(aName, &FOwner);
            a->setObjectName(aName);
        }
        return a;
    }

private:
    // Parent of the actions, which it deletes along with itself; the table below holds plain
    // pointers.
    QObject FOwner;
    QHash<QString, QAction*> FActions;
};

// The first piece of aKind in aTopic's row as the view paints it (a
// default piece when there is none).
TmtOutlineRow::TPiece PieceOf(TOutlineHost& aHost, TmmTopic* aTopic, TmtOutlineRow::TPieceKind aKind)
{
    for (const TmtOutlineRow::TPiece& p : aHost.View->Delegate()->RowFor(aTopic)->Pieces())
        if (p.Kind == aKind)
            return p;
    return {};
}

// Tells a missing piece from an empty one, which PieceOf can't do because it returns a default
// piece when nothing matches.
bool HasPiece(TOutlineHost& aHost, TmmTopic* aTopic, TmtOutlineRow::TPieceKind aKind)
{
    const QList<TmtOutlineRow::TPiece>& pieces = aHost.View->Delegate()->RowFor(aTopic)->Pieces();
    return std::any_of(pieces.begin(), pieces.end(), [aKind](const auto& p) { return p.Kind == aKind; });
}

// The row of aText in viewport pixels, and the cell it is painted into.
QRect CellOf(TOutlineHost& aHost, const QString& aText)
{
    return aHost.View->Delegate()->CellRect(aHost.IndexOf(aText));
}

QString OutlineShot(const QString& aName)
{
    // The folder next to the program is created on demand; mkpath also succeeds when it is already
    // there.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + aName;
}

} // namespace

// The tests build their own map and host, so no selection, edit or undo step carries over from one
// to the next.
class TestOutlineView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each test function and data row, even a failed one. It puts back the
    // resolution that rowFontFollowsTheTopic changes.
    void cleanup() { BrcTest::SetDpi(96); }

    void rowsFollowTheTopicTree()
    {
        TOutlineHost host(BuildMap(2, 2, 2));
        TmtOutlineModel* m = host.View->Model();
        // Two topics on each side make four top-level rows; the central topic has no row of its
        // own.
        QCOMPARE(m->rowCount(), 4);
        // Left-side sub-topics are listed from the end of their chain.
        const QModelIndex l1 = host.IndexOf(QStringLiteral("L1"));
        QCOMPARE(m->index(0, 0, l1).data().toString(), QStringLiteral("L1.2"));
        QCOMPARE(
            m->index(0, 0, host.IndexOf(QStringLiteral("R1"))).data().toString(), QStringLiteral("R1.1"));
        QVERIFY(host.Tree()->isExpanded(l1));
        // Going down to a child and back up must lead to the same index, or the tree view would
        // lose its place.
        QCOMPARE(m->parent(m->index(0, 0, l1)), l1);
        // Tags, a word count and a second font in the picture.
        TmmTopic* r2 = FindTopic(*host.Map, QStringLiteral("R2"));
        r2->GetTags()->Add(QStringLiteral("urgent"));
        r2->GetTags()->Add(QStringLiteral("home"));
        r2->Document().SetDocWordCount(250);
        r2->GetFont()->SetStyle(fsItalic);
        // Paints at once, so that the picture taken next shows the tags, the count and the italic
        // font.
        host.Tree()->viewport()->repaint();
        const QImage shot = host.Window->grab().toImage();
        shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("outline_rows.png")));
        // The tag labels are drawn in their grey.
        const QRect row = host.Tree()->visualRect(host.IndexOf(QStringLiteral("R2")));
        // One pixel of exactly this grey in the first 60 pixels is enough. The scan runs along the
        // middle of the row, where the letters of the tags interrupt the grey.
        bool tagGrey = false;
        for (int x = row.left(); x < row.left() + 60 && !tagGrey; ++x)
            tagGrey = shot.pixelColor(x, row.center().y()) == QColor(0xD2, 0xD2, 0xD2);
        QVERIFY(tagGrey);
    }

    void rowFontFollowsTheTopic()
    {
        // Set before the host exists, so that everything in it is built at this resolution.
        BrcTest::SetDpi(130);
        TOutlineHost host(BuildMap(1, 0, 0));
        TmmTopic* t = FindTopic(*host.Map, QStringLiteral("R1"));
        t->GetFont()->SetName(QStringLiteral("Arial"));
        t->GetFont()->SetSize(12);
        t->GetFont()->SetStyle(fsBold | fsUnderline);
        const TmtOutlineRowValues v = OutlineRowValues(t);
        // The topic's own font comes first and a fallback after it. For painting, this one string
        // becomes a list of two families, as checked below.
        QCOMPARE(v.FontFamily, QStringLiteral("Arial, Verdana"));
        // At 130 dots per inch the row uses 17 for a topic font of size 12; the painted title must
        // have the same size.
        QCOMPARE(v.FontSize, 17);
        QCOMPARE(v.FontWeight, QStringLiteral("bold"));
        // The leading space is part of the value.
        QCOMPARE(v.TextDecoration, QStringLiteral(" underline"));
        QCOMPARE(v.FontStyle, QStringLiteral("normal"));
        // The row paints the title that way.
        const TmtOutlineRow::TPiece title = PieceOf(host, t, TmtOutlineRow::pkTitle);
        QCOMPARE(title.Text, QStringLiteral("R1"));
        QCOMPARE(title.Font.families(), (QStringList { QStringLiteral("Arial"), QStringLiteral("Verdana") }));
        QCOMPARE(title.Font.pointSize(), 17);
        QVERIFY(title.Font.bold());
        QVERIFY(title.Font.underline());
        QVERIFY(!title.Font.italic());
    }

    void wordCount_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<bool>("shown");
        QTest::newRow("250 words") << 250 << true;
        QTest::newRow("no words") << 0 << false;
    }
    void wordCount()
    {
        QFETCH(int, words);
        QFETCH(bool, shown);
        TOutlineHost host(BuildMap(1, 0, 0));
        TmmTopic* t = FindTopic(*host.Map, QStringLiteral("R1"));
        t->Document().SetDocWordCount(words);
        QCOMPARE(HasPiece(host, t, TmtOutlineRow::pkCount), shown);
        // Without a count there is no piece to look at, and PieceOf would return a default one.
        if (!shown)
            return;
        const TmtOutlineRow::TPiece count = PieceOf(host, t, TmtOutlineRow::pkCount);
        QCOMPARE(count.Text, QStringLiteral("(250w)"));
        QCOMPARE(count.Color, QColor(0x80, 0x80, 0x80)); // CSS grey
        // After the title.
        QVERIFY(count.Rect.left() > PieceOf(host, t, TmtOutlineRow::pkTitle).Rect.right());
    }

    // A caption wider than its column ends in an ellipsis inside the cell;
    // the word count goes first, and a caption that fits is whole.
    void longCaptionEndsInAnEllipsis_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("words");
        // The word "cut" is a marker for any shortened caption, not a text to be found in the row.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("countShown");
        const QString longCaption
            = QStringLiteral("Book the train tickets to the mountains for the whole family");
        QTest::newRow("long caption") << longCaption << 0 << "cut" << false;
        QTest::newRow("long caption with a count") << longCaption << 250 << "cut" << false;
        // The same count of 250 as in the row above, but here the caption leaves room for it.
        QTest::newRow("short caption") << QStringLiteral("Tickets") << 250 << "Tickets" << true;
    }
    void longCaptionEndsInAnEllipsis()
    {
        QFETCH(QString, caption);
        QFETCH(int, words);
        QFETCH(QString, shown);
        QFETCH(bool, countShown);
        TOutlineHost host(BuildMap(2, 0, 0));
        // Narrow enough that the long caption can't fit, while "Tickets" and its count still do.
        host.Window->resize(220, 200);
        TmmTopic* t = FindTopic(*host.Map, QStringLiteral("R1"));
        {
            TmtUpdateScope scope(host.Map.get());
            t->SetShapeText(caption);
            t->Document().SetDocWordCount(words);
        }
        QApplication::processEvents();
        // The topic is now found by its new caption, "R1" being gone.
        const QRect cell = CellOf(host, caption);
        QVERIFY(cell.width() < 220);
        const TmtOutlineRow::TPiece title = PieceOf(host, t, TmtOutlineRow::pkTitle);
        if (shown == QLatin1String("cut")) {
            // Where the cut falls depends on the font, so the test checks the ellipsis, the
            // beginning and the shorter length instead of an exact text.
            QVERIFY2(title.Text.endsWith(QStringLiteral("…")), qPrintable(title.Text));
            QVERIFY(title.Text.startsWith(QStringLiteral("Book the")));
            QVERIFY(title.Text.size() < caption.size());
        } else {
            QCOMPARE(title.Text, shown);
        }
        QCOMPARE(HasPiece(host, t, TmtOutlineRow::pkCount), countShown);
        // Piece rectangles count from the cell's left edge, so they are compared with its width
        // and not with its right edge in the viewport.
        QVERIFY(title.Rect.right() < cell.width());
        // Nothing of the row is drawn past its cell.
        host.Tree()->viewport()->repaint();
        const QImage shot = host.Tree()->viewport()->grab().toImage();
        shot.save(OutlineShot(QStringLiteral("outline_long_caption_%1.png")
                                  .arg(QString::fromLatin1(QTest::currentDataTag()))
                                  .replace(QLatin1Char(' '), QLatin1Char('_'))));
        // Ink: pixels of the row that differ from its background at its right end.
        const auto ink = [&](int aFrom, int aTo) {
            // aFrom and aTo are offsets from the cell's left edge, cut off at its right edge.
            // Every line of pixels is compared with its own last pixel, which stands for the
            // background at that height.
            int n = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left() + aFrom; x <= std::min(cell.left() + aTo, cell.right()); ++x)
                    n += shot.pixelColor(x, y) != shot.pixelColor(cell.right(), y);
            return n;
        };
        QVERIFY(ink(title.Rect.left(), title.Rect.right()) > 20);
        // A cut caption ends with its ellipsis: the rest of the row is empty.
        if (shown == QLatin1String("cut")) {
            // The last six pixels of the title must hold ink, which shows that the ellipsis itself
            // was painted and not clipped.
            QVERIFY(ink(title.Rect.right() - 6, title.Rect.right()) > 0);
            // Starts two pixels after the title to allow for smoothed edges. A word count painted
            // in spite of the cut would be caught here.
            QCOMPARE(ink(title.Rect.right() + 2, cell.width()), 0);
        }
    }

    // Tags are light grey labels with rounded corners.
    void tagLabelsHaveRoundedCorners()
    {
        TOutlineHost host(BuildMap(1, 0, 0));
        TmmTopic* t = FindTopic(*host.Map, QStringLiteral("R1"));
        t->GetTags()->Add(QStringLiteral("urgent"));
        host.Tree()->viewport()->repaint();
        const QImage shot = host.Tree()->viewport()->grab().toImage();
        const QRect cell = CellOf(host, QStringLiteral("R1"));
        // Pieces are placed relative to their cell, so the rectangle is moved by the cell's corner
        // to match the picture of the viewport.
        const QRect tag = PieceOf(host, t, TmtOutlineRow::pkTag).Rect.translated(cell.topLeft());
        QVERIFY(tag.width() > 10);
        // Grey along the label's edges (above the lower-case text; the
        // smoothed border may differ by a shade), not in its corners.
        const auto greyness = [&](const QPoint& aPt) {
            // Adds up the distances of the three channels. An exact match gives 0, and a pixel 4
            // shades off in each channel gives 12, the most that the edge check accepts.
            const QColor c = shot.pixelColor(aPt);
            const QColor g = OutlineTagColor();
            return std::abs(c.red() - g.red()) + std::abs(c.green() - g.green())
                + std::abs(c.blue() - g.blue());
        };
        // The points are the middle of the top edge and the two sides three pixels down, below the
        // rounding.
        for (const QPoint& edge : { QPoint(tag.center().x(), tag.top()), QPoint(tag.left(), tag.top() + 3),
                 QPoint(tag.right(), tag.top() + 3) })
            QVERIFY2(greyness(edge) <= 12, qPrintable(QStringLiteral("%1,%2").arg(edge.x()).arg(edge.y())));
        // With square corners these four pixels would have the label's grey and a distance near 0;
        // more than 30 means that the background shows there.
        for (const QPoint& corner : { tag.topLeft(), tag.topRight(), tag.bottomLeft(), tag.bottomRight() })
            QVERIFY2(
                greyness(corner) > 30, qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
    }

    // Over an icon the mouse shows the pointing hand and the icon fades;
    // elsewhere the row keeps the tree's cursor.
    void hoveredIconFadesWithAPointingHand()
    {
        // The icon pictures come from the program's shared icon cache.
        TAppGlobals::Init();
        // A failed check returns from the test early, so a guard does the clean-up. It is declared
        // before the host and therefore runs after the host and its view are gone.
        const auto done = qScopeGuard([] { TAppGlobals::Finalize(); });
        TOutlineHost host(BuildMap(1, 0, 0));
        TmmTopic* t = FindTopic(*host.Map, QStringLiteral("R1"));
        AppIcons().SetIconForTopic(t, igtFlag, QStringLiteral("Blue Flag"));
        QApplication::processEvents();
        QVERIFY(HasPiece(host, t, TmtOutlineRow::pkUserIcon));
        const QRect cell = CellOf(host, QStringLiteral("R1"));
        const QRect icon = PieceOf(host, t, TmtOutlineRow::pkUserIcon).Rect.translated(cell.topLeft());
        QVERIFY(icon.width() > 4);
        QWidget* viewport = host.Tree()->viewport();
        // Repaints and returns the darkest grey value inside the icon's rectangle. A faded icon is
        // paler, so its darkest pixel has a higher value.
        const auto darkest = [&] {
            viewport->repaint();
            const QImage shot = viewport->grab().toImage();
            int d = 255;
            for (int y = icon.top(); y <= icon.bottom(); ++y)
                for (int x = icon.left(); x <= icon.right(); ++x)
                    d = std::min(d, qGray(shot.pixel(x, y)));
            return d;
        };
        // Measured before the mouse comes near, as the reference for both later readings.
        const int plain = darkest();
        QTest::mouseMove(viewport, icon.center());
        // The hover state may arrive with a later event, so the test waits for it before it looks
        // at the cursor and the pixels.
        QTRY_COMPARE(host.View->Delegate()->HotTopic(), t);
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        const int faded = darkest();
        QVERIFY2(faded > plain + 20, qPrintable(QStringLiteral("%1 -> %2").arg(plain).arg(faded)));
        viewport->grab().save(OutlineShot(QStringLiteral("outline_hovered_icon.png")));
        // On the title: no fading, the tree's own cursor.
        const QRect title = PieceOf(host, t, TmtOutlineRow::pkTitle).Rect.translated(cell.topLeft());
        QTest::mouseMove(viewport, title.center());
        // No topic is hot once the mouse is off the icon, although it is still over the same row.
        QTRY_VERIFY(!host.View->Delegate()->HotTopic());
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(darkest(), plain);
    }

    void emptyMapShowsTheHint()
    {
        auto map = std::make_unique<TMindMap>(true, true);
        {
            TmtUpdateScope scope(map.get());
            // The map has a central topic and nothing else. That topic gets no row, so the outline
            // counts as empty and shows its hint.
            map->AddRootTopic();
        }
        TOutlineHost host(std::move(map));
        QCOMPARE(host.View->Model()->rowCount(), 0);
        QCOMPARE(host.View->treeList()->EmptyListMessage,
            QStringLiteral("Click the \"Subtopic\" toolbar button above to add a new node"));
        const QImage shot = host.Tree()->viewport()->grab().toImage();
        shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("outline_empty.png")));
        // The hint is drawn in the palette's placeholder grey: count the pixels
        // that stand out from the background, not absolute darkness.
        const int background = qGray(shot.pixel(shot.width() - 2, shot.height() - 2));
        int ink = 0;
        // The hint is expected at the top of the view, so the search covers the first 40 lines of
        // pixels.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (std::abs(qGray(shot.pixel(x, y)) - background) > 40)
                    ++ink;
        QVERIFY(ink > 20);
    }

    void moveUpAndDown_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("moved");
        // Where nothing moves, the parent and chain columns stay empty; the test returns before it
        // would use them.
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("chain");
        QTest::newRow("first right main topic up") << "R1" << true << false << ""
                                                   << "";
        // R2 changes places with R1, and the left topics behind them stay where they are.
        QTest::newRow("second right main topic up") << "R2" << true << true << "central"
                                                    << "R2,R1,L1,L2";
        // Left sub-topics are listed in reverse, L1.2 above L1.1. Moving L1.1 up a row therefore
        // means moving it towards the end of the chain, behind L1.2.
        QTest::newRow("left sub-topic with a next sibling up") << "L1.1" << true << true << "L1"
                                                               << "L1.2,L1.1";
        // L1.2 is last in the chain but first in the rows, so it has nowhere to go.
        QTest::newRow("last left sub-topic up") << "L1.2" << true << false << ""
                                                << "";
        // The same swap from the other side: L1.2 goes down a row and so to the front of the
        // chain.
        QTest::newRow("left sub-topic down") << "L1.2" << false << true << "L1"
                                             << "L1.2,L1.1";
        // The row below R2 belongs to L1, on the other side of the map. R2 steps over it in the
        // chain, so R1,R2,L1,L2 becomes R1,L1,R2,L2.
        QTest::newRow("last right main topic down") << "R2" << false << true << "central"
                                                    << "R1,L1,R2,L2";
    }
    void moveUpAndDown()
    {
        QFETCH(QString, topic);
        QFETCH(bool, up);
        QFETCH(bool, moved);
        QFETCH(QString, parent);
        QFETCH(QString, chain);
        TOutlineHost host(BuildMap(2, 2, 2));
        // Gives the root a known caption, by which Chain can find it when main topics are moved.
        host.Map->GetRootTopic()->SetShapeText(QStringLiteral("central"));
        host.SelectOnly(topic);
        const qsizetype before = host.UndoCount();
        QCOMPARE(up ? host.View->MoveUpSelectedTopic() : host.View->MoveDownSelectedTopic(), moved);
        // A refused move must not leave an empty step on the undo list.
        QCOMPARE(host.UndoCount(), before + (moved ? 1 : 0));
        if (!moved)
            return;
        QCOMPARE(host.Chain(parent), chain);
        // The rows follow, and the move is one undo step.
        QVERIFY(host.View->Model()->IndexOf(FindTopic(*host.Map, topic)).isValid());
        QVERIFY(TmtApp::Instance().Undo());
        QVERIFY(!host.Chain(parent).isEmpty());
        // After the undo the chain must no longer be the moved one, and the parent must still have
        // its children.
        QVERIFY(host.Chain(parent) != chain);
    }

    void dropAboveASiblingReorders()
    {
        TOutlineHost host(BuildMap(1, 0, 4));
        {
            TmtUpdateScope scope(host.Map.get());
            host.Map->SelectSingleGlyph(FindTopic(*host.Map, QStringLiteral("R1.3")));
            host.Map->SelectOneMoreGlyph(FindTopic(*host.Map, QStringLiteral("R1.4")));
        }
        const qsizetype before = host.UndoCount();
        // Both selected topics go in front of R1.1 and keep their order. The last argument is the
        // Ctrl state, so false moves them instead of copying.
        QVERIFY(host.View->DropSelectedTopics(
            FindTopic(*host.Map, QStringLiteral("R1.1")), TfrmOutlineView::odmAbove, false));
        QCOMPARE(host.Chain(QStringLiteral("R1")), QStringLiteral("R1.3,R1.4,R1.1,R1.2"));
        // Dropping two topics still counts as one step, so the single undo below puts both back.
        QCOMPARE(host.UndoCount(), before + 1);
        QCOMPARE(host.View->Model()->index(0, 0, host.IndexOf(QStringLiteral("R1"))).data().toString(),
            QStringLiteral("R1.3"));
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(host.Chain(QStringLiteral("R1")), QStringLiteral("R1.1,R1.2,R1.3,R1.4"));
    }

    void dropOnAnotherTopic_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::newRow("moves without Ctrl") << false;
        QTest::newRow("copies with Ctrl") << true;
    }
    void dropOnAnotherTopic()
    {
        QFETCH(bool, ctrl);
        TOutlineHost host(BuildMap(2, 0, 2));
        host.SelectOnly(QStringLiteral("R1.1"));
        // The data row decides whether Ctrl is held during the same drop.
        QVERIFY(host.View->DropSelectedTopics(
            FindTopic(*host.Map, QStringLiteral("R2")), TfrmOutlineView::odmOnNode, ctrl));
        // With a move R1.1 leaves its old parent; with a copy it stays there and a second one
        // appears under R2.
        QCOMPARE(
            host.Chain(QStringLiteral("R1")), ctrl ? QStringLiteral("R1.1,R1.2") : QStringLiteral("R1.2"));
        // Dropped on a topic and not beside one, it goes to the end of that topic's children.
        QCOMPARE(host.Chain(QStringLiteral("R2")), QStringLiteral("R2.1,R2.2,R1.1"));
        QCOMPARE(host.View->Model()->rowCount(host.IndexOf(QStringLiteral("R2"))), 3);
    }

    void filterHidesFailingBranches()
    {
        TOutlineHost host(BuildMap(2, 0, 2));
        {
            TmtUpdateScope scope(host.Map.get());
            // Just R2.2 passes the filter. Its parent R2 fails like the others and has to stay in
            // view for the sake of its child.
            for (TmtGlyph* g : *host.Map->GetGlyphList())
                if (auto* t = dynamic_cast<TmmTopic*>(g); t && !t->IsRoot())
                    t->SetVisibleInFilter(t->GetText().join(QString()) == QStringLiteral("R2.2"));
            // Folded in the map; its row opens because it keeps a visible child.
            FindTopic(*host.Map, QStringLiteral("R2"))->SetIsExpanded(false);
            // The flags were set directly on the topics; this change type, handed on with the
            // update, tells the views that a filter has been applied.
            host.Map->AddChangedType(ustAfterFilter, false);
        }
        QTreeView* tree = host.Tree();
        const QModelIndex r1 = host.IndexOf(QStringLiteral("R1"));
        const QModelIndex r2 = host.IndexOf(QStringLiteral("R2"));
        // Neither R1 nor its children pass, so the whole branch goes.
        QVERIFY(tree->isRowHidden(r1.row(), QModelIndex()));
        QVERIFY(!tree->isRowHidden(r2.row(), QModelIndex()));
        QVERIFY(tree->isExpanded(r2));
        // Right-side children keep their chain order, so row 0 is R2.1 and row 1 is R2.2.
        QVERIFY(tree->isRowHidden(0, r2));
        QVERIFY(!tree->isRowHidden(1, r2));
    }

    void typingEditsAndEnterStores()
    {
        TOutlineHost host(BuildMap(1, 0, 0));
        host.SelectOnly(QStringLiteral("R1"));
        host.Tree()->setFocus();
        const qsizetype before = host.UndoCount();
        // Typing a letter on the selected row opens the editor, and that letter replaces the old
        // caption: the editor holds "A", not "R1A".
        QTest::keyClick(host.Tree(), Qt::Key_A, Qt::ShiftModifier);
        TOutlineEditLink* editor = host.View->Delegate()->Editor();
        QVERIFY(editor);
        QCOMPARE(editor->Text(), QStringLiteral("A"));
        host.Window->grab().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("outline_editing.png")));
        // From here on the keys go to the editor, which has taken over the input.
        QTest::keyClicks(editor, QStringLiteral("bc"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!host.View->IsEditing());
        QVERIFY(FindTopic(*host.Map, QStringLiteral("Abc")));
        // Opening the editor and typing three letters make one undo step, issued when Enter stores
        // the text.
        QCOMPARE(host.UndoCount(), before + 1);
    }

    // The editor holds the caption with its line breaks: an edit keeps the
    // lines it does not touch, Shift+Enter and Ctrl+Enter break a line, Enter
    // stores.
    void editKeepsLineBreaks_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed"); // "|" stands for the line-break key, "#" for Backspace
        QTest::addColumn<int>("breakKeys"); // the modifiers of the line-break key
        QTest::addColumn<QStringList>("stored");
        // Four Backspaces remove "9:00" from the end of the second line, then "10:30" is typed.
        // The first line is not touched and must come back unchanged.
        QTest::newRow("second line changed")
            << u"Team Meeting\nMonday 9:00"_qs << u"Team Meeting\nMonday 9:00"_qs << u"####10:30"_qs
            << int(Qt::NoModifier) << QStringList { u"Team Meeting"_qs, u"Monday 10:30"_qs };
        QTest::newRow("Shift+Enter breaks the line")
            << u"Plan"_qs << u"Plan"_qs << u" B|second"_qs << int(Qt::ShiftModifier)
            << QStringList { u"Plan B"_qs, u"second"_qs };
        QTest::newRow("Ctrl+Enter breaks the line")
            << u"Plan"_qs << u"Plan"_qs << u"|two|three"_qs << int(Qt::ControlModifier)
            << QStringList { u"Plan"_qs, u"two"_qs, u"three"_qs };
        // The first Backspace removes "c" and the second the line break before it, so two lines
        // are left and no empty third one.
        QTest::newRow("three lines, last one removed")
            << u"a\nb\nc"_qs << u"a\nb\nc"_qs << u"##"_qs << int(Qt::NoModifier)
            << QStringList { u"a"_qs, u"b"_qs };
    }
    void editKeepsLineBreaks()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(int, breakKeys);
        QFETCH(QStringList, stored);
        TOutlineHost host(BuildMap(1, 0, 0));
        {
            TmtUpdateScope scope(host.Map.get());
            FindTopic(*host.Map, QStringLiteral("R1"))->SetShapeText(caption);
        }
        // Taken from the tree instead of by caption, since the captions here hold line breaks and
        // change during the test.
        TmmTopic* topic = host.Map->GetRootTopic()->GetFirstChild();
        {
            TmtUpdateScope scope(host.Map.get());
            host.Map->SelectSingleGlyph(topic);
        }
        host.View->EditSelectedTopicCaption(QString(), false, false);
        TOutlineEditLink* editor = host.View->Delegate()->Editor();
        QVERIFY(editor);
        QCOMPARE(editor->Text(), shown);
        // Every line in view: the editor is as tall as its lines.
        QVERIFY(editor->height() >= editor->LineCount() * editor->fontMetrics().lineSpacing());
        // Ctrl+End goes to the end of the whole text; End alone would stop at the end of the
        // current line.
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        for (const QChar c : typed) {
            if (c == u'|')
                QTest::keyClick(editor, Qt::Key_Return, Qt::KeyboardModifiers(breakKeys));
            else if (c == u'#')
                QTest::keyClick(editor, Qt::Key_Backspace);
            else
                QTest::keyClicks(editor, QString(c));
        }
        // The line-break keys must not have stored the text: the edit ends with the plain Enter
        // below.
        QVERIFY(host.View->IsEditing());
        host.Window->grab().save(
            OutlineShot(QStringLiteral("outline_editing_%1.png")
                            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!host.View->IsEditing());
        // The stored caption is a list of lines, so a lost or doubled line break shows up as a
        // wrong number of entries.
        QCOMPARE(topic->GetText(), stored);
    }

    // A caption longer than the editor takes (made on the map, or pasted
    // there) is shown whole and never shortened: unchanged it issues no
    // command, edited it is stored whole.
    void longCaptionIsNeverCut_data()
    {
        QTest::addColumn<QString>("typed"); // "#" stands for Backspace
        QTest::addColumn<int>("stored"); // characters of the caption afterwards
        QTest::addColumn<int>("commands");
        QTest::newRow("Enter without a change") << QString() << 3000 << 0;
        QTest::newRow("one character deleted") << u"#"_qs << 2999 << 1;
        // The typed character replaces the selected one, so the length stays at 3000 while the
        // text differs, which takes one command.
        QTest::newRow("one character typed over the selection") << u"y"_qs << 3000 << 1;
    }
    void longCaptionIsNeverCut()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(int, commands);
        // Records the notices shown during the test. It is declared before the host, so it is
        // still there while the host is taken down.
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TOutlineHost host(BuildMap(1, 0, 0));
        TmmTopic* topic = host.Map->GetRootTopic()->GetFirstChild();
        {
            TmtUpdateScope scope(host.Map.get());
            topic->SetShapeText(QString(3000, u'x'));
        }
        host.SelectOnly(QString(3000, u'x'));
        const qsizetype before = host.UndoCount();
        host.View->EditSelectedTopicCaption(QString(), false, false);
        TOutlineEditLink* editor = host.View->Delegate()->Editor();
        QVERIFY(editor);
        // Well above the limit of 2048 for text coming in, yet the caption's own text is loaded
        // whole.
        QCOMPARE(editor->Text().size(), 3000);
        if (typed == u"y"_qs) {
            // The last character selected, then typed over.
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
            // Selects the last character, so that typing swaps one for one and the text does not
            // grow.
            QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        } else {
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        }
        for (const QChar c : typed) {
            if (c == u'#')
                QTest::keyClick(editor, Qt::Key_Backspace);
            else
                QTest::keyClicks(editor, QString(c));
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!host.View->IsEditing());
        QCOMPARE(topic->GetText().join(QString()).size(), stored);
        QCOMPARE(host.UndoCount(), before + commands);
        // None of these edits makes the text longer than it was, so no notice about the limit
        // appears.
        QVERIFY(ui.Toasts.isEmpty());
    }

    // What comes into the editor stops at 2,048 characters: a key or a line
    // break that would go beyond is not taken, and the first refusal of an
    // edit says so; of a paste or an input method's text, what fits is
    // taken, and each cut paste says the rest was not; what fits is stored
    // whole.
    void textComingInStopsAtTheLimit()
    {
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TOutlineHost host(BuildMap(1, 0, 0));
        TmmTopic* topic = host.Map->GetRootTopic()->GetFirstChild();
        {
            TmtUpdateScope scope(host.Map.get());
            // Two characters short of the limit of 2048, so that the limit is reached within a few
            // keys.
            topic->SetShapeText(QString(2046, u'x'));
        }
        host.SelectOnly(QString(2046, u'x'));
        host.View->EditSelectedTopicCaption(QString(), false, false);
        TOutlineEditLink* editor = host.View->Delegate()->Editor();
        QVERIFY(editor);
        const QString notice
            = u"A caption edited in the outline holds at most 2048 characters: what would go "
              "beyond was not taken."_qs;
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("abc"));
        // 2046 + 2 = 2048: "a" and "b" fit, "c" is refused and brings up the one notice.
        QCOMPARE(editor->Text(), QString(2046, u'x') + u"ab"_qs);
        QCOMPARE(ui.Toasts.size(), 1);
        QCOMPARE(ui.Toasts.first().Msg, notice);
        QCOMPARE(int(ui.Toasts.first().Type), int(ntWarning));
        // A line break does not fit either; the notice is not repeated.
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(editor->Text(), QString(2046, u'x') + u"ab"_qs);
        QCOMPARE(ui.Toasts.size(), 1);
        // Pasted over a selection of the same length, a paste fits whole.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        // The six characters selected are four of the "x" and "ab", which leaves 2042. Six pasted
        // ones bring the text back to exactly 2048, so nothing is cut and there is no notice.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->Text(), QString(2042, u'x') + u"pasted"_qs);
        QCOMPARE(ui.Toasts.size(), 1);
        // Over "ted", of "a", CR LF, "bc" three characters fit: "a", the line break and "b".
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        // CR LF counts as one line break. With "ted" selected there is room for three characters,
        // so "c" is left out and "pasted" becomes "pas" + "a", a break and "b".
        QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nbc"));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->Text(), QString(2042, u'x') + u"pasa\nb"_qs);
        // A notice was already shown for the refused key, but a cut paste shows one of its own.
        QCOMPARE(ui.Toasts.size(), 2);
        QCOMPARE(ui.Toasts.last().Msg, notice);
        // A character beyond the first plane is taken whole or not at all.
        QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        // The first character takes two UTF-16 units and just one is free once "b" is replaced.
        // Taking half of it would leave a broken character, so nothing is pasted and "b" stays,
        // still selected.
        QGuiApplication::clipboard()->setText(QString::fromUtf16(u"\xD83D\xDE00!"));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->Text(), QString(2042, u'x') + u"pasa\nb"_qs);
        QCOMPARE(ui.Toasts.size(), 3);
        // Of what an input method commits over "b", the first character fits.
        QInputMethodEvent commit;
        // A commit string is how an input method delivers finished text. It passes by the key
        // handling, so the limit has to hold here as well.
        commit.setCommitString(QStringLiteral("xyz"));
        QApplication::sendEvent(editor, &commit);
        QCOMPARE(editor->Text(), QString(2042, u'x') + u"pasa\nx"_qs);
        // Cutting the committed text brings up no further notice, unlike a cut paste.
        QCOMPARE(ui.Toasts.size(), 3);
        QTest::keyClick(editor, Qt::Key_Return);
        // At the limit the text is stored whole: 2042 + 4 characters in the first line, the break,
        // and "x" in the second.
        QCOMPARE(topic->GetText(), (QStringList { QString(2042, u'x') + u"pasa"_qs, u"x"_qs }));
    }

    // The row menu names its caption item for topics and runs the command.
    void rowMenuEditsTheTopicCaption()
    {
        TOutlineHost host(BuildMap(2, 0, 0));
        TOutlineActions actions; // after the host, which sets the services afresh
        QAction* edit = actions.FindAction(QStringLiteral("actEditText"));
        edit->setText(QStringLiteral("Edit Caption (Double Click)"));
        int runs = 0;
        QObject::connect(edit, &QAction::triggered, [&runs] { ++runs; });
        const QRect r = host.Tree()->visualRect(host.IndexOf(QStringLiteral("R1")));
        // The right button is pressed and released as two events, in the way a user opens the
        // menu.
        QTest::mousePress(host.Tree()->viewport(), Qt::RightButton, Qt::NoModifier, r.center());
        QTest::mouseRelease(host.Tree()->viewport(), Qt::RightButton, Qt::NoModifier, r.center());
        QMenu* menu = host.View->findChild<QMenu*>(QStringLiteral("pmOutline"));
        QVERIFY(menu);
        // The menu may open a little after the click, so the test waits for it.
        QTRY_VERIFY(menu->isVisible());
        QAction* item = nullptr;
        // The item is found by its object name because its text is the thing under test.
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("actEditText"))
                item = a;
        QVERIFY(item);
        // The menu item says "Topic" where the command itself does not, so the menu must show a
        // text of its own.
        QCOMPARE(item->text(), QStringLiteral("Edit Topic Caption (Double Click)"));
        menu->grab().save(OutlineShot(QStringLiteral("outline_row_menu.png")));
        item->trigger();
        menu->close();
        // The command runs once the menu is done with the click that chose it.
        QTRY_COMPARE(runs, 1);
        // The command keeps its own caption elsewhere.
        QCOMPARE(edit->text(), QStringLiteral("Edit Caption (Double Click)"));
    }

    // Up and Down leave a one-line edit for the neighbour row; within several
    // lines they move the caret.
    void upAndDownLeaveOnlyAOneLineEdit()
    {
        TOutlineHost host(BuildMap(2, 0, 0));
        TmmTopic* r2 = FindTopic(*host.Map, QStringLiteral("R2"));
        host.SelectOnly(QStringLiteral("R2"));
        host.View->EditSelectedTopicCaption(QString(), false, false);
        TOutlineEditLink* editor = host.View->Delegate()->Editor();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        // Adds a second line, so that Up has a line to go to inside the editor.
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(editor, QStringLiteral("below"));
        QTest::keyClick(editor, Qt::Key_Up);
        // R1 has the row above, so leaving the edit for it would have been possible. With two
        // lines in the editor the key stays inside.
        QVERIFY(host.View->IsEditing());
        // The caret went from the second line (block 1) to the first (block 0).
        QCOMPARE(editor->textCursor().blockNumber(), 0);
        QTest::keyClick(editor, Qt::Key_Return);
        // Both lines are stored, so moving the caret lost nothing.
        QCOMPARE(r2->GetText(), QStringList({ QStringLiteral("R2"), QStringLiteral("below") }));
    }

    void escAndUnchangedTextIssueNoCommand_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::newRow("Esc restores") << true;
        QTest::newRow("unchanged Enter") << false;
    }
    void escAndUnchangedTextIssueNoCommand()
    {
        QFETCH(bool, esc);
        TOutlineHost host(BuildMap(1, 0, 0));
        host.SelectOnly(QStringLiteral("R1"));
        const qsizetype before = host.UndoCount();
        host.View->EditSelectedTopicCaption(QString(), false, false);
        TOutlineEditLink* editor = host.View->Delegate()->Editor();
        QVERIFY(editor);
        QCOMPARE(editor->Text(), QStringLiteral("R1"));
        // For Esc the text is changed first, so that there is something to throw away. The other
        // row presses Enter on the text as it was loaded.
        if (esc)
            QTest::keyClicks(editor, QStringLiteral("changed"));
        QTest::keyClick(editor, esc ? Qt::Key_Escape : Qt::Key_Return);
        QVERIFY(!host.View->IsEditing());
        QVERIFY(FindTopic(*host.Map, QStringLiteral("R1")));
        // Neither dropping a change nor storing the same text may leave a step on the undo list.
        QCOMPARE(host.UndoCount(), before);
    }

    void selectionRunsBothWays()
    {
        TOutlineHost host(BuildMap(2, 1, 1));
        host.SelectOnly(QStringLiteral("L1.1"));
        // From the map to the tree: the row follows as soon as the map's update scope has closed,
        // with no wait needed.
        QCOMPARE(host.Tree()->selectionModel()->selectedRows(),
            QModelIndexList { host.IndexOf(QStringLiteral("L1.1")) });
        // A click on a row reaches the map after the tree's change delay.
        const QRect r = host.Tree()->visualRect(host.IndexOf(QStringLiteral("R2")));
        QTest::mouseClick(host.Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        // From the tree to the map the change is delayed, so the test keeps checking until it
        // arrives.
        QTRY_COMPARE(host.Map->LastSelectedTopic(), FindTopic(*host.Map, QStringLiteral("R2")));
        QCOMPARE(host.Map->GetSelectedTopicCount(), 1);
    }

    // A row the tree shows while the map folds its topic away (the tree's
    // own expand button opened its parent's row): choosing it in the tree,
    // by a click, a Shift+click over a range or a right click, selects it on
    // the map too, which unfolds the branch to show it; nothing reaches the
    // map's selection hidden.
    void rowOfATopicFoldedOnTheMapSelectsIt_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("click") << Qt::LeftButton << Qt::KeyboardModifiers()
                               << QStringList { QStringLiteral("R1.2") };
        // The range runs over the rows from R1 down to R1.2 and so takes in R1.1, which is folded
        // away on the map as well.
        QTest::newRow("shift+click from R1")
            << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << QStringList { QStringLiteral("R1"), QStringLiteral("R1.1"), QStringLiteral("R1.2") };
        QTest::newRow("right click") << Qt::RightButton << Qt::KeyboardModifiers()
                                     << QStringList { QStringLiteral("R1.2") };
    }

    void rowOfATopicFoldedOnTheMapSelectsIt()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(QStringList, selected);
        TOutlineHost host(BuildMap(2, 0, 2));
        TmmTopic* r1 = FindTopic(*host.Map, QStringLiteral("R1"));
        {
            TmtUpdateScope scope(host.Map.get());
            r1->SetIsExpanded(false);
        }
        host.SelectOnly(QStringLiteral("R1"));
        // Waits until the tree has followed the fold; opening the row earlier could be undone by
        // that update.
        QTRY_VERIFY(!host.Tree()->isExpanded(host.IndexOf(QStringLiteral("R1"))));
        // Opens the row in the tree alone. The map keeps R1 folded, so R1.2 now has a row while it
        // is not visible on the map, which the next check confirms.
        host.Tree()->setExpanded(host.IndexOf(QStringLiteral("R1")), true);
        QVERIFY(!FindTopic(*host.Map, QStringLiteral("R1.2"))->GetIsVisible());
        const QRect r = host.Tree()->visualRect(host.IndexOf(QStringLiteral("R1.2")));
        QVERIFY(r.isValid());
        QTest::mouseClick(host.Tree()->viewport(), button, mods, r.center());
        QTRY_COMPARE(host.Map->LastSelectedTopic(), FindTopic(*host.Map, QStringLiteral("R1.2")));
        QStringList names;
        for (TmtGlyph* g : *host.Map->GetSelectedGlyphs()) {
            auto* t = dynamic_cast<TmmTopic*>(g);
            // Topics must have been made visible by the time they are in the selection, including
            // those picked up by the range.
            QVERIFY(t && t->GetIsVisible());
            names << t->GetText().join(QLatin1Char(' '));
        }
        // The order of selecting is not part of the test, so the names are sorted before the
        // comparison.
        names.sort();
        QCOMPARE(names, selected);
        // Selecting the child unfolded its parent on the map, not just in the tree.
        QVERIFY(r1->GetIsExpanded());
        // A right click may leave the row menu open, and an open popup would catch the input of
        // later tests. When none is open there is nothing to close.
        if (button == Qt::RightButton) {
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu)
                menu->close();
        }
    }
};

BRC_TEST_MAIN_WIDGETS(TestOutlineView)
#include "tst_outlineView.moc"
