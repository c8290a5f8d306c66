// The map background dialog on the real shell: it opens with the map's
// colour, opacity, gradient and shadow; picking a colour proposes an
// opacity (white 100, any other colour 12); the opacity's spin edit and
// track bar follow each other; Format > Canvas Properties applies the
// choice with one undo step for the colour, and Cancel changes nothing.

#include "BrcModalWatch.h"
#include "BrcShellHost.h"

#include "kz/widgets/KzHintModuleU.h"
#include "shell/dialogs/MapBg.h"
#include "shell/mtShellDialogsU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <functional>

using namespace ShellTest;

namespace {

using TMapBgWhenModal = BrcTest::TWhenModal<TfrmMapBg>;

// Clicks the picker's cell of aColor.
bool MapBgClickColor(TfrmMapBg* aDlg, const QColor& aColor)
{
    // The colour is looked up among the cells and then clicked at the cell's centre, so the
    // picker's own mouse handling is part of the test. rgb() always carries full alpha, so just
    // red, green and blue decide. The result is false if no cell has the colour, and nothing is
    // clicked then.
    TmtHexColorPicker* picker = aDlg->ColorPicker();
    for (int i = 0; i < picker->CellCount(); ++i)
        if (picker->CellColor(i).rgb() == aColor.rgb()) {
            QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->CellCenter(i));
            return true;
        }
    return false;
}

// Hints are recognised by this exact text. If the wording changes, the count is 0, which the "one
// hint while open" check notices but the final "no hint left" check does not.
const QString MapBgIconSizeHint = QStringLiteral("Set display icon size for the current map here");

// The icon-size balloon hints that exist now (aShown: those shown).
int MapBgHintCount(bool aShown)
{
    // allWidgets also lists hidden widgets. With aShown false a hint counts as long as the object
    // exists, so one that is merely hidden is still found.
    const QWidgetList windows = QApplication::allWidgets();
    return int(std::count_if(windows.cbegin(), windows.cend(), [aShown](QWidget* w) {
        auto* b = qobject_cast<TKzBalloonHint*>(w);
        return b && b->Text() == MapBgIconSizeHint && (b->isVisible() || !aShown);
    }));
}

void MapBgSetColor(TMindMap* aMap, TColor32 aColor)
{
    // The colour is set inside an update scope, which ends when the function returns.
    TmtUpdateScope scope(aMap);
    aMap->SetBgColor(aColor);
}

} // namespace

// The dialog is modal and its call does not return until it is closed. Each test therefore creates
// a TMapBgWhenModal first, whose function reads and works the open dialog and then closes it; Seen
// tells afterwards that this really happened.
class TestMapBg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheMapsProperties_data()
    {
        // The colour is written as 0xAARRGGBB and the opacity is its alpha in percent, rounded to
        // the nearest: 0x80 is 128, and 128 / 255 gives 50.2, so 50; 0x1E is 30, and 30 / 255
        // gives 11.8, so 12. Cutting off the fraction would show 11 in the third row.
        QTest::addColumn<uint>("color");
        QTest::addColumn<int>("opacity");
        QTest::newRow("opaque white") << 0xFFFFFFFFu << 100;
        QTest::newRow("light blue at half") << 0x80C0D0FFu << 50;
        QTest::newRow("red at 12 percent") << 0x1EFF0000u << 12;
        QTest::newRow("black, transparent") << 0x00000000u << 0;
    }
    void opensWithTheMapsProperties()
    {
        QFETCH(uint, color);
        QFETCH(int, opacity);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        MapBgSetColor(map, color);
        {
            TmtUpdateScope scope(map);
            map->SetGraidentType(gtVert);
            map->SetShowShadow(true);
        }
        // The start values of -1 are none of the expected ones, so a value that was not read from
        // the dialog shows up as a failure.
        int seenOpacity = -1, seenTrack = -1, seenGradient = -1, seenIcon = -1;
        bool seenShadow = false;
        QRgb seenColor = 0;
        TMapBgWhenModal answer([&](TfrmMapBg* d) {
            seenOpacity = d->spinOpacity()->value();
            seenTrack = d->trackOpacity()->value();
            seenGradient = d->cmbGradient()->currentIndex();
            seenShadow = d->chkShadow()->isChecked();
            seenIcon = d->edtIconSize()->value();
            seenColor = d->ColorPicker()->SelectedColor().rgb();
            // Escape pressed in the spin edit must close the whole dialog, which ShowMapBgDlg
            // reports as false.
            QTest::keyClick(d->spinOpacity(), Qt::Key_Escape);
        });
        TmtMapBgResult result;
        QVERIFY(!h.Shell.Dialogs()->ShowMapBgDlg(map, false, 24, result));
        QVERIFY(answer.Seen);
        QCOMPARE(seenOpacity, opacity);
        QCOMPARE(seenTrack, opacity);
        QCOMPARE(seenGradient, 2); // "Vertical"
        QVERIFY(seenShadow);
        QCOMPARE(seenIcon, 24);
        // Alpha is left out of this comparison: building a QColor from a QRgb ignores it, so both
        // sides are opaque. The alpha is covered by the opacity checks.
        QCOMPARE(seenColor, QColor(QRgb(color)).rgb());
    }

    void pickingAColourProposesAnOpacity()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), {});
        // The map starts out opaque white, so the 12 seen after picking red cannot be the value
        // the dialog opened with.
        MapBgSetColor(map, 0xFFFFFFFFu);
        int afterRed = -1, afterWhite = -1, afterTrackKey = -1, afterSpinKeys = -1;
        TColor32 chosen = 0;
        TMapBgWhenModal answer([&](TfrmMapBg* d) {
            QVERIFY(MapBgClickColor(d, QColor(255, 0, 0)));
            afterRed = d->spinOpacity()->value();
            d->grab().save(BrcTest::ShotPath(QStringLiteral("dialog_map_background.png")));
            // White is picked after red on purpose: it raises the opacity to 100 again, from where
            // the Page Down below leads to 90.
            QVERIFY(MapBgClickColor(d, Qt::white));
            afterWhite = d->spinOpacity()->value();
            // The track bar's Page Down takes 10 off; the spin edit follows.
            d->trackOpacity()->setFocus();
            QTest::keyClick(d->trackOpacity(), Qt::Key_PageDown);
            afterTrackKey = d->spinOpacity()->value();
            // Typing into the spin edit moves the track bar.
            d->spinOpacity()->setFocus();
            // Ctrl+A selects the old number, so the digits replace it and are not added to it.
            QTest::keyClick(d->spinOpacity(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d->spinOpacity(), QStringLiteral("50"));
            afterSpinKeys = d->trackOpacity()->value();
            // Picking black proposes 12 again, so the 50 has to be typed after the pick; typed
            // before, it would be overwritten.
            QVERIFY(MapBgClickColor(d, QColor(0, 0, 0)));
            d->spinOpacity()->setFocus();
            QTest::keyClick(d->spinOpacity(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d->spinOpacity(), QStringLiteral("50"));
            // The colour is read while the dialog is open, together with the typed opacity. 0.5 x
            // 255 is 127.5 and is cut to 127, which is 0x7F, whereas the opening test shows 0x80
            // as 50 percent too.
            chosen = d->GetSelectedColor();
            QTest::mouseClick(d->btnCancel(), Qt::LeftButton);
        });
        TmtMapBgResult result;
        QVERIFY(!h.Shell.Dialogs()->ShowMapBgDlg(map, false, 16, result));
        QVERIFY(answer.Seen);
        QCOMPARE(afterRed, 12);
        QCOMPARE(afterWhite, 100);
        QCOMPARE(afterTrackKey, 90);
        QCOMPARE(afterSpinKeys, 50);
        QCOMPARE(chosen, 0x7F000000u); // black, alpha trunc(0.5 x 255)
        QCOMPARE(map->GetStoredBgColor(), 0xFFFFFFFFu);
    }

    void iconSizeHintFocusesTheEdit()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), {});
        bool focused = false;
        int hintsWhileOpen = 0;
        TMapBgWhenModal answer([&](TfrmMapBg* d) {
            // The hint is due when this timer has run out, so the focus and the number of hints
            // are looked at only after that.
            QTRY_VERIFY(!d->timerIconSizeHint()->isActive());
            focused = d->edtIconSize()->hasFocus();
            hintsWhileOpen = MapBgHintCount(true);
            d->grab().save(BrcTest::ShotPath(QStringLiteral("dialog_map_background_hint.png")));
            QTest::keyClick(d->edtIconSize(), Qt::Key_Escape);
        });
        TmtMapBgResult result;
        // Unlike in the other calls the second argument is true, which asks for the hint on the
        // icon size.
        QVERIFY(!h.Shell.Dialogs()->ShowMapBgDlg(map, true, 16, result));
        QVERIFY(answer.Seen);
        QVERIFY(focused);
        QCOMPARE(hintsWhileOpen, 1);
        // The hint goes with the dialog, well before its own 5 seconds are up.
        QTRY_COMPARE_WITH_TIMEOUT(MapBgHintCount(false), 0, 1000);
    }

    // Format > Canvas Properties on the real shell.
    void canvasPropertiesCommand()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Alpha") });
        MapBgSetColor(map, 0xFFFFFFFFu);
        {
            // The start values differ from what either dialog run below chooses, so a change that
            // slips through Cancel, or one that OK fails to apply, is noticed.
            TmtUpdateScope scope(map);
            map->SetGraidentType(gt45Degree);
            map->SetShowShadow(false);
        }
        h.Idle();
        QAction* act = h.Act("actFormatMapProperties");
        QVERIFY(act->isVisible());
        QVERIFY(act->isEnabled());

        // Cancel after changing everything: the map keeps what it had.
        TMapBgWhenModal cancel([](TfrmMapBg* d) {
            MapBgClickColor(d, QColor(255, 0, 0));
            d->cmbGradient()->setCurrentIndex(0);
            // The click is aimed 8 pixels from the left edge, where the box itself is drawn. The
            // default is the middle of the widget, which may lie beyond the caption if the check
            // box is wide.
            QTest::mouseClick(
                d->chkShadow(), Qt::LeftButton, Qt::NoModifier, QPoint(8, d->chkShadow()->height() / 2));
            QTest::mouseClick(d->btnCancel(), Qt::LeftButton);
        });
        act->trigger();
        QTRY_VERIFY(cancel.Seen);
        h.Idle();
        QCOMPARE(map->GetStoredBgColor(), 0xFFFFFFFFu);
        QCOMPARE(int(map->GetGraidentType()), int(gt45Degree));
        QVERIFY(!map->GetShowShadow());

        // OK: red at 12 percent, horizontal gradient, shadow on.
        TMapBgWhenModal ok([](TfrmMapBg* d) {
            MapBgClickColor(d, QColor(255, 0, 0));
            d->cmbGradient()->setFocus();
            // End chooses the last entry of the list, which is expected to be gtHorz. An entry
            // added after it would change what this key picks.
            QTest::keyClick(d->cmbGradient(), Qt::Key_End);
            QTest::mouseClick(
                d->chkShadow(), Qt::LeftButton, Qt::NoModifier, QPoint(8, d->chkShadow()->height() / 2));
            QTest::mouseClick(d->btnOK(), Qt::LeftButton);
        });
        act->trigger();
        QTRY_VERIFY(ok.Seen);
        h.Idle();
        // Nobody types an opacity here; the 12 percent is what picking red proposes.
        QCOMPARE(map->GetStoredBgColor(), 0x1EFF0000u); // alpha trunc(0.12 x 255) = 30
        QCOMPARE(int(map->GetGraidentType()), int(gtHorz));
        QVERIFY(map->GetShowShadow());
        h.Main->grab().save(BrcTest::ShotPath(QStringLiteral("shell_map_background_red.png")));

        // One Ctrl+Z gives the white canvas back.
        h.Main->activateWindow();
        // The dialog had the keyboard before, so the main window is made active and the canvas
        // focused for Ctrl+Z to arrive there.
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        // Just the colour is compared after the undo; the gradient and the shadow are not looked
        // at.
        QCOMPARE(map->GetStoredBgColor(), 0xFFFFFFFFu);
    }
};

// The moc output follows the class here too, as its Q_OBJECT class has no header of its own.
BRC_TEST_MAIN_WIDGETS(TestMapBg)
#include "tst_MapBg.moc"
