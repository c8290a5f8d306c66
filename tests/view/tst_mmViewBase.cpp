// Form bases, skins and the view base: scaling from the 130 dpi design
// basis, skin switching, Esc in a dialog, the view base's neighbour and
// picture-path rules, and the spell checker.

#include "ViewTestHost.h"

#include "kz/widgets/KzHintModuleU.h"
#include "model/settings/AppSettingU.h"
#include "view/base/AppSkinsU.h"
#include "view/base/BaseDlgForm.h"
#include "view/base/BaseMMViewForm.h"
#include "view/base/mtBalloonHintU.h"
#include "view/base/mtSpellCheckerU.h"
#include "view/base/mtUiIconsU.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A form that records its skin notices.
class TSkinnedForm : public TfrmBase {
public:
    // The overrides only count and do not call the base class, so a test sees how often the form
    // was told, not what a real form does with the notice.
    int Switches = 0;
    int Scalings = 0;
    void UIThemeSwitched() override { ++Switches; }
    void ScaleControlsForCurrentDpi() override { ++Scalings; }
};

// An edit control over a plain string.
class TTextEditor : public ImtEditControl {
public:
    QString Text;
    int SelStart = 0;
    int SelLength = 0;
    QString GetText() const override { return Text; }
    int GetSelStart() const override { return SelStart; }
    int GetSelLength() const override { return SelLength; }
    void SetSelection(int aStart, int aLength) override
    {
        SelStart = aStart;
        SelLength = aLength;
    }
    void SelectAll() override { SetSelection(0, int(Text.size())); }
    // Leaves an empty selection just behind the new text, as a real edit control does. With start
    // 4 and length 5 selected, putting in "house" gives start 9 and length 0.
    void ReplaceSelection(const QString& aText) override
    {
        Text.replace(SelStart, SelLength, aText);
        SelStart += int(aText.size());
        SelLength = 0;
    }
};

} // namespace

// Qt Test runs the slots in the order of declaration. A slot ending in _data is no test itself: it
// supplies the rows for the slot of the same name, which runs once per row.
class TestMMViewBase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function and each data row, also after a failed one. DPI and skin are
    // process-wide, so without this a test that leaves 195 dpi or the dark skin behind would
    // change the results of the next. The skins are registered first because SetSkin refuses a
    // name that is not registered.
    void cleanup()
    {
        BrcTest::SetDpi(96);
        TAppSkinManager::Inst().RegisterSkins();
        TAppSkinManager::Inst().SetSkin(LightSkinName());
    }
    void scaling_data();
    void scaling();
    void skinsAreTheTwoOfTheProgram();
    void unknownSavedSkinStartsLight_data();
    void unknownSavedSkinStartsLight();
    void skinSwitchRecoloursIconsAndTellsForms();
    void formCreatedAfterSkinChangeStartsInIt();
    void escCancelsDialogFromAChild();
    void reversedOrder_data();
    void reversedOrder();
    void neighboursFromUsersPointOfView();
    void iconImagePaths_data();
    void iconImagePaths();
    void spellCheckerFindsInstalledDictionary();
    void spellDialogWalksMisspelledWords();
    void balloonHintShowsAndAClickCancelsIt();
    void balloonHintGoesWithItsWindow();
};

void TestMMViewBase::scaling_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("control250");
    QTest::addColumn<int>("iconSize");
    QTest::addColumn<int>("font9");
    QTest::addColumn<int>("font9min8");
    QTest::newRow("130 dpi") << 130 << 250 << 22 << 9 << 9;
    QTest::newRow("96 dpi") << 96 << 185 << 22 << 7 << 8;
    QTest::newRow("195 dpi") << 195 << 375 << 33 << 14 << 14;
}

void TestMMViewBase::scaling()
{
    QFETCH(int, dpi);
    QFETCH(int, control250);
    QFETCH(int, iconSize);
    QFETCH(int, font9);
    QFETCH(int, font9min8);
    BrcTest::SetDpi(dpi);
    QCOMPARE(TmtFormSupport::ScaleControlSize(250, 0), control250);
    QCOMPARE(TmtFormSupport::GetScaledIconSize(), iconSize);
    // The second argument is the lower limit of the result; 0 sets none, which is why only the 96
    // dpi row differs between the two font columns.
    QCOMPARE(TmtFormSupport::ScaleFontSize(9, 0), font9);
    QCOMPARE(TmtFormSupport::ScaleFontSize(9, 8), font9min8);
}

void TestMMViewBase::skinsAreTheTwoOfTheProgram()
{
    TAppSkinManager& m = TAppSkinManager::Inst();
    m.RegisterSkins();
    m.RegisterSkins(); // again after a language change: still exactly two
    QCOMPARE(m.SkinNames(), QStringList({ DarkSkinName(), LightSkinName() }));
    // An unregistered name is reported by the return value; there is no fallback here, unlike in
    // ApplySavedSkin.
    QVERIFY(!m.SetSkin(QStringLiteral("Default")));
    QCOMPARE(TAppSkin::Inst().GetFontColorForErrorMessage(), TColor(0x000000FF));
    QCOMPARE(TAppSkin::Inst().GetBackColorForErrorStateEditBox(), TColor(0x00C7BAF2));
}

void TestMMViewBase::unknownSavedSkinStartsLight_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("applied");
    QTest::newRow("empty") << QString() << LightSkinName();
    QTest::newRow("not registered") << QStringLiteral("Default") << LightSkinName();
    QTest::newRow("dark") << DarkSkinName() << DarkSkinName();
}

// The fallback is also written back to the setting, so a name that is no longer known is replaced
// at the first start. The dark row shows that a registered name is kept and not overwritten by the
// default.
void TestMMViewBase::unknownSavedSkinStartsLight()
{
    QFETCH(QString, saved);
    QFETCH(QString, applied);
    TAppSkinManager& m = TAppSkinManager::Inst();
    m.RegisterSkins();
    GetAppSetting().LastSpTbxSkinName = saved;
    m.ApplySavedSkin();
    QCOMPARE(m.CurrentSkinName(), applied);
    QCOMPARE(GetAppSetting().LastSpTbxSkinName, applied);
}

void TestMMViewBase::skinSwitchRecoloursIconsAndTellsForms()
{
    TAppSkinManager& m = TAppSkinManager::Inst();
    m.RegisterSkins();
    TmtIconFontImageList& icons = TmtUiIcons::ImageList();
    icons.Clear();
    // One AddIcon call after Clear gives two list entries: item 0 in the full colour and item 1 in
    // a greyer shade. Both must follow the skin, white and light grey on dark, black and mid grey
    // on light.
    TmtUiIcons::AddIcon(0xF0415, QStringLiteral("plus"));
    TSkinnedForm form;
    // Polishing is enough to trigger the scaling, so the form need not be shown.
    form.ensurePolished();
    QCOMPARE(form.Scalings, 1);
    // A baseline and not zero, since a form may have been told of the current skin while it was
    // polished; only the one extra notice from SetSkin counts.
    const int before = form.Switches;
    QVERIFY(m.SetSkin(DarkSkinName()));
    QVERIFY(m.IsDark());
    QCOMPARE(form.Switches, before + 1);
    QCOMPARE(icons.Item(0)->FontColor, TColor(0xFFFFFF));
    QCOMPARE(icons.Item(1)->FontColor, TColor(0xC0C0C0));
    // Lightness runs from 0 to 255, so the limits 100 and 200 tell dark from light without fixing
    // the exact window colour.
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 100);
    QVERIFY(m.SetSkin(LightSkinName()));
    QCOMPARE(icons.Item(0)->FontColor, TColor(0x000000));
    QCOMPARE(icons.Item(1)->FontColor, TColor(0x808080));
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 200);
}

// The form misses the switch itself, as it does not exist yet. It must still get one notice by the
// time it is shown, or its own skin-dependent parts would keep their light look.
void TestMMViewBase::formCreatedAfterSkinChangeStartsInIt()
{
    TAppSkinManager::Inst().RegisterSkins();
    QVERIFY(TAppSkinManager::Inst().SetSkin(DarkSkinName()));
    TSkinnedForm form;
    form.show();
    QCOMPARE(form.Switches, 1);
    QCOMPARE(form.palette().color(QPalette::Window), TAppSkinManager::DarkPalette().color(QPalette::Window));
}

void TestMMViewBase::escCancelsDialogFromAChild()
{
    TfrmBaseDlg dlg;
    auto* edit = new QLineEdit(dlg.ContentArea());
    // exec blocks in its own event loop, so the key press is queued beforehand and delivered once
    // that loop runs. It goes to the line edit, not the dialog, to show that Esc gets through from
    // a focused child.
    QTimer::singleShot(0, &dlg, [edit] {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    // Cancel ends the dialog with 2 and OK with 1; these differ from QDialog's own codes, where
    // rejected is 0.
    QCOMPARE(dlg.exec(), 2);
    TfrmBaseDlgEx ex;
    QTimer::singleShot(0, &ex, [&ex] { QTest::mouseClick(ex.btnOK(), Qt::LeftButton); });
    QCOMPARE(ex.exec(), 1);
}

// On the left the order is reversed from level 2 on; main topics (level 1) are the exception, and
// the right side is not reversed even at level 5. The side is stored as an int and cast back in
// the test.
void TestMMViewBase::reversedOrder_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("reversed");
    QTest::newRow("main topic on the left") << 1 << int(msLeft) << false;
    QTest::newRow("level 2 left") << 2 << int(msLeft) << true;
    QTest::newRow("level 5 left") << 5 << int(msLeft) << true;
    QTest::newRow("level 5 right") << 5 << int(msRight) << false;
}

void TestMMViewBase::reversedOrder()
{
    QFETCH(int, level);
    QFETCH(int, side);
    QFETCH(bool, reversed);
    // The rule depends on the level and side passed in, so the map needs no topic at level 5; this
    // one has only a root, R1 and L1.
    auto host = ViewTest::THost::Create(ViewTest::BuildMap(1, 1, 0));
    QCOMPARE(host->View->ShouldTopicsDisplayInReversedOrder(level, TmmTopicSide(side)), reversed);
}

// Above and underneath mean what the user sees, not the order in the child list. R1 and R2 read
// top-down while L1 lies below L2, so each pair is asked in both directions.
void TestMMViewBase::neighboursFromUsersPointOfView()
{
    auto host = ViewTest::THost::Create(ViewTest::BuildMap(2, 2, 0));
    TfrmBaseMMView* v = host->View;
    TmmTopic* r1 = ViewTest::FindTopic(*host->Map, QStringLiteral("R1"));
    TmmTopic* r2 = ViewTest::FindTopic(*host->Map, QStringLiteral("R2"));
    TmmTopic* l1 = ViewTest::FindTopic(*host->Map, QStringLiteral("L1"));
    TmmTopic* l2 = ViewTest::FindTopic(*host->Map, QStringLiteral("L2"));
    QCOMPARE(v->GetAboveTopicFromUserPOV(r2, true), r1);
    QCOMPARE(v->GetUnderneathTopicFromUserPOV(r1, true), r2);
    // The left side runs bottom-up.
    QCOMPARE(v->GetAboveTopicFromUserPOV(l1, true), l2);
    QCOMPARE(v->GetUnderneathTopicFromUserPOV(l2, true), l1);
    // Neither the root nor a null topic has anything above it; both give null.
    QCOMPARE(v->GetAboveTopicFromUserPOV(host->Map->GetRootTopic(), false), nullptr);
    QCOMPARE(v->GetAboveTopicFromUserPOV(nullptr, false), nullptr);
}

// A path parses only with the prefix, a known group and a name that is not empty. Each rejected
// row breaks one of these.
void TestMMViewBase::iconImagePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("parsed");
    QTest::newRow("group and name") << QStringLiteral("/IconGroup/igtFlag/flag-red") << true;
    QTest::newRow("nothing after the prefix") << QStringLiteral("/IconGroup/") << false;
    QTest::newRow("no name") << QStringLiteral("/IconGroup/igtFlag/") << false;
    QTest::newRow("unknown group") << QStringLiteral("/IconGroup/igtNope/x") << false;
    QTest::newRow("other path") << QStringLiteral("/images/x.png") << false;
}

void TestMMViewBase::iconImagePaths()
{
    QFETCH(QString, path);
    QFETCH(bool, parsed);
    TmmUserIconGroupType type = igtUndefined;
    QString name;
    QCOMPARE(TfrmBaseMMView::ParseIconImagePath(path, type, name), parsed);
    if (parsed) {
        QCOMPARE(type, igtFlag);
        QCOMPARE(name, QStringLiteral("flag-red"));
    } else {
        // A rejected path must also give an empty image when the view is asked for it. The host is
        // built only for these rows, as parsing is static and needs no view.
        auto host = ViewTest::THost::Create(ViewTest::BuildMap(1, 0, 0));
        QVERIFY(host->View->GetIconImageForHtml(path).isEmpty());
    }
}

// Needs an en_US dictionary on the machine that runs the test. The custom words go to a file in a
// temporary folder, so the user's own list is not touched.
void TestMMViewBase::spellCheckerFindsInstalledDictionary()
{
    QVERIFY(TmtSpellChecker::AvailableDictionaries().contains(QStringLiteral("en_US")));
    TmtSpellChecker checker;
    QTemporaryDir dir;
    checker.SetCustomDictFile(dir.filePath(QStringLiteral("custom.dic")));
    QVERIFY(checker.Open(QStringLiteral("xx_NONE"))); // falls back to en_US
    QCOMPARE(checker.DictName(), QStringLiteral("en_US"));
    QVERIFY(checker.Check(QStringLiteral("house")));
    QVERIFY(!checker.Check(QStringLiteral("hosue")));
    QVERIFY(checker.Suggest(QStringLiteral("hosue")).contains(QStringLiteral("house")));
    QVERIFY(checker.Check(QStringLiteral("abc123"))); // words with digits are skipped
    QVERIFY(!checker.Check(QStringLiteral("HOSUE"))); // all-caps words are checked
    // A word asked about before it was added or ignored is correct after.
    QVERIFY(!checker.Check(QStringLiteral("Brindlecove")));
    checker.AddToCustom(QStringLiteral("Brindlecove"));
    QVERIFY(checker.Check(QStringLiteral("Brindlecove")));
    checker.IgnoreAll(QStringLiteral("hosue"));
    QVERIFY(checker.Check(QStringLiteral("hosue")));
    // Ignoring covers the exact word only; another misspelling of "house" is still reported.
    QVERIFY(!checker.Check(QStringLiteral("huose")));
    // A second checker on the same file knows the added word only if the first one has already
    // written it to disk, although that one is still alive.
    TmtSpellChecker again;
    again.SetCustomDictFile(dir.filePath(QStringLiteral("custom.dic")));
    again.Open(QStringLiteral("en_US"));
    QVERIFY(again.Check(QStringLiteral("Brindlecove")));
}

// Change and Ignore each move on to the next misspelled word, and an empty current word marks the
// end. The words start at 4, 16 and 28 in the text.
void TestMMViewBase::spellDialogWalksMisspelledWords()
{
    TmtSpellChecker checker;
    QTemporaryDir dir;
    checker.SetCustomDictFile(dir.filePath(QStringLiteral("custom.dic")));
    QVERIFY(checker.Open(QStringLiteral("en_US")));
    TTextEditor editor;
    editor.Text = QStringLiteral("The hosue has a gardn and a hosue.");
    TmtSpellDialog dlg(&checker);
    QVERIFY(dlg.Start(&editor));
    QCOMPARE(dlg.CurrentWord(), QStringLiteral("hosue"));
    QCOMPARE(editor.SelStart, 4);
    QCOMPARE(editor.SelLength, 5);
    dlg.Change(QStringLiteral("house"));
    QCOMPARE(dlg.CurrentWord(), QStringLiteral("gardn"));
    dlg.Ignore();
    // The first Change replaced one occurrence only, so the same misspelling is stopped at again.
    QCOMPARE(dlg.CurrentWord(), QStringLiteral("hosue"));
    dlg.Change(QStringLiteral("house"));
    QCOMPARE(dlg.CurrentWord(), QString());
    QCOMPARE(editor.Text, QStringLiteral("The house has a gardn and a house."));
    // The ignored "gardn" stays in the text and is not counted as a change.
    QCOMPARE(dlg.ChangeCount(), 2);
    QVERIFY(!dlg.Cancelled());
    // The first pass ended by running out of words, which is not a cancel; the same dialog is
    // started again to see the flag set by CancelCheck.
    QVERIFY(dlg.Start(&editor));
    dlg.CancelCheck();
    QVERIFY(dlg.Cancelled());
}

void TestMMViewBase::balloonHintShowsAndAClickCancelsIt()
{
    QWidget anchor;
    anchor.resize(200, 40);
    anchor.show();
    // A QPointer, because the hint may be hidden or deleted after the click. The wait at the end
    // accepts either, and it polls since this need not happen at once.
    QPointer<TKzBalloonHint> hint
        = TmtBalloonHints::Show(&anchor, QStringLiteral("Type your text"), bpAuto, 3000);
    QVERIFY(hint);
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->Text(), QStringLiteral("Type your text"));
    QTest::mouseClick(hint, Qt::LeftButton);
    QTRY_VERIFY(!hint || !hint->isVisible());
}

void TestMMViewBase::balloonHintGoesWithItsWindow()
{
    // A window closed (or the program ended) while its hint is still up
    // takes the hint along: no window is left without an owner.
    auto window = std::make_unique<QWidget>();
    auto* field = new QWidget(window.get());
    field->resize(200, 40);
    window->show();
    QPointer<TKzBalloonHint> hint = TmtBalloonHints::Show(field, QStringLiteral("Search"), bpAuto, 3500);
    QVERIFY(hint);
    // The hint is a top-level window of its own, so its place on the screen does not show that it
    // belongs to another window.
    QVERIFY(hint->isWindow());
    QVERIFY(hint->isVisible());
    window.reset();
    // Checked without running the event loop: the hint must be destroyed together with the window,
    // and a deletion merely queued for later would fail here.
    QVERIFY(!hint);
}

// Widgets need a QApplication, hence this variant. It also makes main fail the run if a widget
// without a parent outlives the application object.
BRC_TEST_MAIN_WIDGETS(TestMMViewBase)
#include "tst_mmViewBase.moc"
