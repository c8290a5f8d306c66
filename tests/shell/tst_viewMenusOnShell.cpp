// The map view inside the real window: starting a relationship line clears
// the selection, the view beside the document editor keeps its own width per
// view type, a right click on a legacy icon offers to remove it, the canvas
// menu's Paste Special submenu, and the floating buttons' menu.

#include "BrcShellHost.h"

#include "common/MyUtilsGeo.h"
#include "controller/mtAppIconsU.h"
#include "model/settings/AppSettingU.h"
#include "model/types/mmIconU.h"
#include "view/canvas/MMViewForm.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace ShellTest;

namespace {

QPoint PagePoint(TShellHost& aHost, float aX, float aY)
{
    const float z = aHost.View()->ZoomRate();
    return aHost.View()->sbClient()->PageToViewport(
        QPoint(TmtHelperGeo::CanvasXToScreen(aX, z), TmtHelperGeo::CanvasYToScreen(aY, z)));
}

QPoint CentreOf(TShellHost& aHost, const TmmTopic* aTopic)
{
    const TFloatPoint c = aTopic->GetCenterPoint();
    return PagePoint(aHost, c.X, c.Y);
}

QMenu* OpenViewMenu(TShellHost& aHost)
{
    for (QMenu* m : aHost.View()->findChildren<QMenu*>())
        if (m->isVisible())
            return m;
    return nullptr;
}

// A click on aTopic, then a right click on it: the canvas's menu that opens.
QMenu* CanvasMenuOf(TShellHost& aHost, TmmTopic* aTopic)
{
    QWidget* vp = aHost.View()->sbClient()->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, CentreOf(aHost, aTopic));
    QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, CentreOf(aHost, aTopic));
    QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, CentreOf(aHost, aTopic));
    TShellHost::Idle();
    return OpenViewMenu(aHost);
}

QStringList VisibleTexts(QMenu* aMenu)
{
    QStringList items;
    for (QAction* a : aMenu->actions())
        if (a->isVisible())
            items << (a->isSeparator() ? QStringLiteral("|") : QString(a->text()).remove(QLatin1Char('&')));
    return items;
}

QMenu* Submenu(QMenu* aMenu, const char* aName)
{
    for (QAction* a : aMenu->actions())
        if (a->objectName() == QLatin1String(aName))
            return a->menu();
    return nullptr;
}

QString ViewShot(const QString& aName)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + aName;
}

} // namespace

class TestViewMenusOnShell : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase() { GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk")); }

    void startingARelationshipLineClearsTheSelection()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        QTest::mouseClick(h.View()->sbClient()->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(h, a));
        QTest::mouseMove(h.View()->sbClient()->viewport(), CentreOf(h, a));
        TShellHost::Idle();
        QCOMPARE(h.Selected(), a);
        h.Act("actInsertRelation")->trigger();
        TShellHost::Idle();
        QCOMPARE(map->GetSelectedTopicCount(), 0);
        QCOMPARE(map->GetMouseOverGlyph(), nullptr);
        // The first topic clicked is the line's source.
        TmmTopic* b = a->GetNextSibling();
        QTest::mouseClick(h.View()->sbClient()->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(h, b));
        QCOMPARE(map->GetAddingExtraLink_SourceTopic(), b);
        h.Key(Qt::Key_Escape);
    }

    void viewBesideTheEditorKeepsItsWidthPerViewType()
    {
        TShellHost h;
        h.Main->resize(1200, 650);
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        h.Main->ShowNotesPanel(false, false);
        h.Main->ToggleDockedSidebars(false); // the right side's room goes to the map
        TShellHost::Idle();
        auto* split = h.Cntr()->findChild<QSplitter*>(QStringLiteral("splitDocEditor"));
        auto* body = h.Cntr()->findChild<QStackedWidget*>(QStringLiteral("pcBody"));
        QVERIFY(split && body);
        map->SetMindMapViewLastWidth(380);
        map->SetOutlineViewLastWidth(480);
        map->SetMustSaveDataChanged(false);
        h.Cntr()->ShowDocEditor(false);
        TShellHost::Idle();
        QVERIFY(qAbs(body->width() - 380) <= 2);
        h.Cntr()->SwitchToOutlineView();
        TShellHost::Idle();
        QVERIFY(qAbs(body->width() - 480) <= 2);
        QVERIFY(h.Main->grab().save(ViewShot(QStringLiteral("outline_beside_editor.png"))));

        // Dragging the splitter stores the outline's width once it settles.
        QSplitterHandle* handle = split->handle(1);
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        const QPoint to = grip - QPoint(60, 0);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(handle->mapToGlobal(to)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
        TShellHost::Idle();
        QVERIFY(qAbs(body->width() - 420) <= 2);
        QCOMPARE(map->GetOutlineViewLastWidth(), body->width());
        QCOMPARE(map->GetMindMapViewLastWidth(), 380);
        QVERIFY(map->GetMustSaveDataChanged());

        // The mind map view gets its own width back; 120 pixels or less is ignored.
        h.Cntr()->SwitchToMindMapView();
        TShellHost::Idle();
        QVERIFY(qAbs(body->width() - 380) <= 2);
        map->SetOutlineViewLastWidth(120);
        h.Cntr()->SwitchToOutlineView();
        TShellHost::Idle();
        QVERIFY(qAbs(body->width() - 380) <= 2);
    }

    void rightClickOnALegacyIconOffersToRemoveIt()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Flagged") });
        TmmTopic* t = map->GetRootTopic()->GetFirstChild();
        QTest::mouseClick(h.View()->sbClient()->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(h, t));
        TmmIcon icon(igtLegacy);
        icon.SetIconName(QStringLiteral("flag"));
        icon.Bitmap()->SetSize(16, 16);
        icon.Bitmap()->Clear(0xFFCC2222);
        QVERIFY(AppIcons().AddLegacyIconToSelectedTopics(&icon, false, -1));
        TShellHost::Idle();
        QCOMPARE(t->GetIconCount(), 1);
        const TFloatRect r = t->GetIconRectF(0);
        const QPoint onIcon = PagePoint(h, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QTest::mouseMove(h.View()->sbClient()->viewport(), onIcon);
        QTest::mousePress(h.View()->sbClient()->viewport(), Qt::RightButton, Qt::NoModifier, onIcon);
        QTest::mouseRelease(h.View()->sbClient()->viewport(), Qt::RightButton, Qt::NoModifier, onIcon);
        TShellHost::Idle();
        QMenu* menu = OpenViewMenu(h);
        QVERIFY(menu);
        QCOMPARE(VisibleTexts(menu), QStringList({ QStringLiteral("Remove Icon") }));
        QVERIFY(h.Main->grab().save(ViewShot(QStringLiteral("legacy_icon_menu_window.png"))));
        menu->actions().first()->trigger();
        menu->close();
        TShellHost::Idle();
        QCOMPARE(t->GetIconCount(), 0);
    }

    // A right click on a topic: the canvas's menu names its caption item for
    // topics; the command keeps its own caption in the Edit menu.
    void canvasMenuEditsTheTopicCaption()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        QMenu* menu = CanvasMenuOf(h, a);
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("pmPaintBox"));
        QCOMPARE(VisibleTexts(menu).mid(0, 5),
            QStringList({ QStringLiteral("Insert Subtopic"), QStringLiteral("Quick Insert Multiple Topics"),
                QStringLiteral("Insert Parent Topic"), QStringLiteral("Edit Topic Caption (Double Click)"),
                QStringLiteral("|") }));
        QVERIFY(menu->grab().save(ViewShot(QStringLiteral("canvas_menu_topic.png"))));
        menu->close();
        QCOMPARE(h.Act("actEditText")->text(), QStringLiteral("Edit Caption (Double Click)"));
    }

    void canvasMenuOffersPasteSpecial()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        QMenu* menu = CanvasMenuOf(h, a);
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("pmPaintBox"));
        QMenu* special = Submenu(menu, "pmiPasteSpecial");
        QVERIFY(special && special->menuAction()->isVisible());
        QCOMPARE(VisibleTexts(special),
            QStringList({ QStringLiteral("Paste as Caption"), QStringLiteral("Paste as Notes"),
                QStringLiteral("Paste as Image"), QStringLiteral("Paste as Hyperlink"),
                QStringLiteral("Paste as Attachment") }));
        // The items follow the clipboard: with text on it, it goes in as notes.
        QGuiApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
        TShellHost::Idle();
        menu->close();
        QTest::mousePress(h.View()->sbClient()->viewport(), Qt::RightButton, Qt::NoModifier, CentreOf(h, a));
        QTest::mouseRelease(
            h.View()->sbClient()->viewport(), Qt::RightButton, Qt::NoModifier, CentreOf(h, a));
        TShellHost::Idle();
        special->popup(menu->pos());
        TShellHost::Idle();
        QAction* asNotes = special->actions().at(1);
        QVERIFY(asNotes->isEnabled());
        QVERIFY(h.Main->grab().save(ViewShot(QStringLiteral("paste_special_window.png"))));
        asNotes->trigger();
        special->close();
        if (QMenu* open = OpenViewMenu(h))
            open->close();
        TShellHost::Idle();
        QCOMPARE(a->GetExtraNotesText().trimmed(), QStringLiteral("from the clipboard"));
    }

    void floatingButtonsMenuInsertsAtTheTopicNearTheMouse()
    {
        TShellHost h;
        GetAppSetting().ShowSmallFloatingButtons = true;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        QTest::mouseMove(h.View()->sbClient()->viewport(), CentreOf(h, a));
        TShellHost::Idle();
        // The buttons come once the mouse rests.
        QTRY_VERIFY_WITH_TIMEOUT(h.View()->btnAddSubTopic() && h.View()->btnAddSubTopic()->isVisible(), 3000);
        QToolButton* plus = h.View()->btnAddSubTopic();
        QCOMPARE(map->GetMouseNearTopic(), a);
        const QPoint p(plus->width() / 2, plus->height() / 2);
        QContextMenuEvent ev(QContextMenuEvent::Mouse, p, plus->mapToGlobal(p));
        QApplication::sendEvent(plus, &ev);
        TShellHost::Idle();
        QMenu* menu = OpenViewMenu(h);
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("pmFloatingBtns"));
        QCOMPARE(VisibleTexts(menu),
            QStringList({ QStringLiteral("Insert Subtopic"), QStringLiteral("|"),
                QStringLiteral("Show Floating Add/Remove Buttons") }));
        menu->actions().first()->trigger();
        menu->close();
        TShellHost::Idle();
        QCOMPARE(a->GetChildCount(false), 1);
    }

    // View > Show Floating Add/Remove Buttons turned off hides the buttons
    // shown at once, while the mouse rests where it is.
    void floatingButtonsTurnedOffGoAtOnce()
    {
        TShellHost h;
        GetAppSetting().ShowSmallFloatingButtons = true;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        // (A move to where the mouse already is would be no move.)
        QTest::mouseMove(h.View()->sbClient()->viewport(), CentreOf(h, a) + QPoint(2, 1));
        TShellHost::Idle();
        QTRY_VERIFY_WITH_TIMEOUT(h.View()->btnAddSubTopic() && h.View()->btnAddSubTopic()->isVisible(), 3000);
        QAction* show = h.Act("actViewShowFloatingAddRemoveBtns");
        QVERIFY(show && show->isChecked());
        show->trigger();
        QVERIFY(!GetAppSetting().ShowSmallFloatingButtons);
        QVERIFY(!h.View()->btnAddSubTopic()->isVisible());
        QVERIFY(!h.View()->btnDelTopic()->isVisible());
        TShellHost::Idle();
        QVERIFY(!h.View()->btnAddSubTopic()->isVisible());
        show->trigger();
        QVERIFY(GetAppSetting().ShowSmallFloatingButtons);
        QVERIFY(h.View()->btnAddSubTopic()->isVisible());
    }

    // The map changes while the canvas menu is open (a key the window
    // handles, the undo of the last insertion): the menu stays usable, and
    // an entry chosen afterwards by its keys works on the map as it is then.
    // Closing the map under the open menu takes the menu with its view.
    void mapChangesUnderAnOpenCanvasMenu()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        TmmTopic* b = map->GetRootTopic()->GetFirstChild()->GetNextSibling();
        QCOMPARE(Caption(b), QStringLiteral("B"));
        QPointer<QMenu> menu = CanvasMenuOf(h, b);
        QVERIFY(menu && menu->isVisible());
        // Under the open menu B's insertion is undone: A is selected instead.
        TmtApp::Instance().Undo();
        TShellHost::Idle();
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(A)"));
        QVERIFY(menu && menu->isVisible());
        // Down and Return choose the menu's first entry, "Insert Subtopic".
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(QString(menu->activeAction()->text()).remove(QLatin1Char('&')),
            QStringLiteral("Insert Subtopic"));
        QTest::keyClick(menu, Qt::Key_Return);
        TShellHost::Idle();
        QVERIFY(!menu || !menu->isVisible());
        QCOMPARE(Tree(map->GetRootTopic()).section(QLatin1Char('('), 0, 1), QStringLiteral("Root(A"));
        QCOMPARE(map->GetRootTopic()->GetFirstChild()->GetChildCount(false), 1);

        // The map goes while its menu is open.
        menu = CanvasMenuOf(h, map->GetRootTopic());
        QVERIFY(menu && menu->isVisible());
        h.Ui.MessageAnswers = { mrNo }; // not saved
        h.Act("actFileClose")->trigger();
        TShellHost::Idle();
        QVERIFY(!menu);
        QVERIFY(!h.Map());
        QVERIFY(!QApplication::activePopupWidget());
    }
};

BRC_TEST_MAIN_WIDGETS(TestViewMenusOnShell)

#include "tst_viewMenusOnShell.moc"
