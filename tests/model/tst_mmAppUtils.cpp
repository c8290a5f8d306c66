// Model utilities: built-in icon groups brought up to date, icon renaming in
// topics, tab captions, relative hyperlinks, count colours and hint.

#include "BrcTest.h"
#include "mmMapTestHelpers.h"

#include "common/mtAppServicesU.h"
#include "kz/KzLangUtilsDkLangProviderU.h"
#include "model/services/mmAppUtilsU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/mmHyperlinkU.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using mmtest::TMap;

// Each test builds a map of its own, so changes to icon groups or topics do not reach the next
// test. The application settings and the installed services are shared, so a test that changes
// them must put them back.
class TestAppUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot before the first test, so the string lookup is in place by the time
    // display texts are compared.
    void initTestCase() { InstallDkLangStrLookup(); }
    void builtinGroups();
    void updateExistingRestoresNamesInTopics();
    void missingIconsAppendedWithoutUpdate();
    void tabCaption_data();
    void tabCaption();
    void absoluteHyperlinksBecomeRelative();
    void countHintAndColours();
    void indicatorIconAndImageList();
};

void TestAppUtils::builtinGroups()
{
    // A map made with the default constructor already has its icon groups, so the test reads them
    // without asking for an update first.
    TMindMap map;
    const TmmIconGroupList* groups = map.GetIconGroups();
    const TmmIconGroup* alphabet = groups->FindByGroupType(igtAlphabet);
    QCOMPARE(alphabet->Icons().Count(), 26);
    // Items counts from 0, so Items(8) is the ninth letter, I.
    QCOMPARE(alphabet->Icons().Items(8)->IconName(), QStringLiteral("I"));
    QCOMPARE(alphabet->Icons().Items(8)->IconCode(), 0xF0C04);
    QCOMPARE(alphabet->Icons().Items(9)->IconCode(), 0xF0B11);
    QCOMPARE(alphabet->Icons().Items(9)->Color(), TColor(0));
    const TmmIconGroup* digits = groups->FindByGroupType(igtDigit);
    QCOMPARE(digits->GroupName(), QStringLiteral("Priority"));
    // The digit 0 stands at the end of its group, not at the start.
    QCOMPARE(digits->Icons().Last()->IconName(), QStringLiteral("0"));
    const TmmIconGroup* emotion = groups->FindByGroupType(igtEmotion);
    QCOMPARE(emotion->Icons().Count(), 14);
    QCOMPARE(emotion->Icons().Items(13)->Color(), TColor(0x48C4FF));
    const TmmIconGroup* misc = groups->FindByGroupType(igtMisc1);
    QCOMPARE(misc->Icons().First()->IconName(), QStringLiteral("Thumb Up"));
    QCOMPARE(misc->Icons().Items(3)->IconCode(), 0xF1398);
    QCOMPARE(misc->Icons().Items(2)->IconName(), QStringLiteral("Checkmark"));
    QCOMPARE(misc->Icons().Last()->Index(), 143);
    const TmmIconGroup* indicators = groups->FindByGroupType(igtIndicatorIcon);
    QCOMPARE(indicators->Icons().Items(1)->IconName(), QStringLiteral("Hyperlinks"));
    QCOMPARE(groups->FindByGroupType(igtFlag)->Icons().Items(6)->IconName(), QStringLiteral("Red Flag"));
}

// Renames a built-in icon both in the map's catalogue and on a topic, then checks that an update
// with true resets both. A topic icon holds its own copy of the name, so resetting only the
// catalogue would leave "Danger" on the topic.
void TestAppUtils::updateExistingRestoresNamesInTopics()
{
    TMap m;
    // The pointer is kept across the update and read again afterwards, so the update has to change
    // this item in place and not replace it.
    TmmIconItem* red = m.Map->GetIconGroups()->FindByGroupType(igtFlag)->Icons().Items(6);
    red->SetIconName(QStringLiteral("Danger"));
    TmmTopic* t = m.Child(m.Root, msRight);
    // The list gets the topic as its owner, and TmmIconList does not accept a null owner.
    t->SetIcons(std::make_unique<TmmIconList>(true, t));
    auto* icon = new TmmIcon(igtFlag);
    // This must equal the changed catalogue name, because group type and name are what tie a
    // topic's icon to its catalogue entry here.
    icon->SetIconName(QStringLiteral("Danger"));
    t->GetIcons()->Add(icon);
    m.Map->GetIconGroups()->FindByGroupType(igtFlag)->SetGroupName(QStringLiteral("Mine"));
    TmmAppUtils::SetMindMapIconGroupsDefaultValues(m.Map.get(), true);
    QCOMPARE(red->IconName(), QStringLiteral("Red Flag"));
    QCOMPARE(icon->IconName(), QStringLiteral("Red Flag"));
    QCOMPARE(m.Map->GetIconGroups()->FindByGroupType(igtFlag)->GroupName(), QStringLiteral("Flag"));
    // The count would be higher than 10 if the update added a second flag group instead of
    // resetting the one it found.
    QCOMPARE(m.Map->GetIconGroups()->Count(), 10);
}

// With false, the update only fills gaps: the group's own name and the icon already in it stay,
// and the built-in icons go in behind them.
void TestAppUtils::missingIconsAppendedWithoutUpdate()
{
    // With these constructor arguments the test supplies the flag group itself, so the group holds
    // just one icon before the update.
    TMindMap map(true, false);
    auto* flags = new TmmIconGroup(igtFlag, QStringLiteral("Mine"));
    flags->Icons().Add(new TmmIconItem(0, 1, 0, QStringLiteral("Custom")));
    map.GetIconGroups()->Add(flags);
    TmmAppUtils::SetMindMapIconGroupsDefaultValues(&map, false);
    QCOMPARE(flags->GroupName(), QStringLiteral("Mine"));
    // Nine is the one custom icon plus eight that the update adds after it.
    QCOMPARE(flags->Icons().Count(), 9);
    QCOMPARE(flags->Icons().First()->IconName(), QStringLiteral("Custom"));
    QCOMPARE(flags->Icons().Items(1)->IconName(), QStringLiteral("Dark Blue Flag"));
}

// The long rows are cut at 100 UTF-16 units. "Мир " has 4, so 25 repeats fill the limit; the last
// space is dropped before the ellipsis, and the star for a modified map comes after it. In the
// two-unit row, "a" and 49 pairs make 1 + 98 = 99 units. Unit 100 would be the first half of the
// fiftieth pair, so the cut falls one unit earlier.
void TestAppUtils::tabCaption_data()
{
    QTest::addColumn<QString>("fileName");
    // The enum value travels as an int, and tabCaption casts it back to TTabDisplayType.
    QTest::addColumn<int>("tabType");
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("central");
    // The line break inside the topic text must come out as a single space, since a tab shows one
    // line.
    const QString plan = QStringLiteral("Plan\r\n2024");
    // An empty file name means the map was never saved, so the caption falls back to the central
    // topic even though file names are the chosen display.
    QTest::newRow("unsaved, modified")
        << QString() << int(tdtFileName) << true << QStringLiteral("Plan 2024*") << plan;
    // Folder and extension are removed from the file name, and an unmodified map gets no star.
    QTest::newRow("saved") << QStringLiteral("/maps/Budget.vbrk") << int(tdtFileName) << false
                           << QStringLiteral("Budget") << plan;
    QTest::newRow("tabs show the central topic")
        << QStringLiteral("/maps/Budget.vbrk") << int(tdtCentralTopic) << false << QStringLiteral("Plan 2024")
        << plan;
    // A central topic of thousands of characters shows its first hundred.
    QTest::newRow("a long central topic, modified")
        << QString() << int(tdtFileName) << true
        << QStringLiteral(
               "Мир Мир Мир Мир Мир Мир Мир Мир Мир Мир Мир Мир Мир Мир Мир Мир Мир Мир Мир Мир Мир "
               "Мир Мир Мир Мир\u2026*")
        << QStringLiteral("Мир ").repeated(2000);
    // (Not half of a character written as two UTF-16 units.)
    QTest::newRow("a long central topic of two-unit characters")
        << QString() << int(tdtFileName) << false
        << QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(49) + QStringLiteral("\u2026")
        << QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(3000);
}

void TestAppUtils::tabCaption()
{
    QFETCH(QString, fileName);
    QFETCH(int, tabType);
    QFETCH(bool, dirty);
    QFETCH(QString, expected);
    QFETCH(QString, central);
    TMindMap map;
    map.AddRootTopic()->SetShapeText(central);
    map.SetFileName(fileName);
    // The status is set last, so the row's flag decides it whatever the calls above did to the
    // status.
    map.SetStatus(dirty ? dsModified : dsUnmodified);
    // This setting belongs to the whole application. It is put back before the comparison because
    // a failing QCOMPARE returns from the function at once and would leave the changed value to
    // the following rows.
    const TTabDisplayType old = GetAppSetting().TabDisplayType;
    GetAppSetting().TabDisplayType = TTabDisplayType(tabType);
    const QString caption = TmmAppUtils::GetMindMapTabDisplayCaption(&map);
    GetAppSetting().TabDisplayType = old;
    QCOMPARE(caption, expected);
}

void TestAppUtils::absoluteHyperlinksBecomeRelative()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("docs"));
    QFile f(dir.filePath(QStringLiteral("docs/a.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    TMap m;
    // Relative links count from the folder of the map file, so the map needs a file name before
    // the conversion: with the map in the temporary folder, docs/a.txt below it becomes
    // .\docs\a.txt.
    m.Map->SetFileName(dir.filePath(QStringLiteral("map.vbrk")));
    TmmTopic* t = m.Child(m.Root, msRight);
    t->SetHyperlinkList(std::make_unique<TmmHyperlinkList>());
    // One link of each kind: an absolute path, a web address and a path that is already relative.
    // Only the first may change.
    t->GetHyperlinkList()->Add(new TmmHyperLink(dir.filePath(QStringLiteral("docs/a.txt")), QString(), true));
    t->GetHyperlinkList()->Add(new TmmHyperLink(QStringLiteral("https://example.org/x"), QString(), false));
    t->GetHyperlinkList()->Add(new TmmHyperLink(QStringLiteral(".\\docs\\a.txt"), QString(), false));
    // The result is the number of links changed, here 1 of 3, and the new path is written with
    // backslashes.
    QCOMPARE(TmmAppUtils::ConvertAllAbsolutePathHyperlinksToRelative(m.Map.get()), 1);
    QCOMPARE(t->GetHyperlinkList()->Items(0)->Url(), QStringLiteral(".\\docs\\a.txt"));
    QCOMPARE(t->GetHyperlinkList()->Items(1)->Url(), QStringLiteral("https://example.org/x"));
    // A second pass finds nothing left to convert, so the call can be repeated without harm to the
    // links.
    QCOMPARE(TmmAppUtils::ConvertAllAbsolutePathHyperlinksToRelative(m.Map.get()), 0);
}

void TestAppUtils::countHintAndColours()
{
    TMap m;
    TmmTopic* t = m.Child(m.Root, msRight);
    t->Document().SetDocWordCount(1200);
    t->Document().SetTargetWordCount(2000);
    t->Document().SetDocCharCount(9000);
    t->Document().SetTargetCharCount(0);
    // Numbers are grouped by thousands, and a target of 0 is still printed and not left out.
    QCOMPARE(TmmAppUtils::GetTopicCountInfoHint(t),
        QStringLiteral("1,200 of 2,000 target words\r\n9,000 of 0 target characters"));
    // The two colours differ, so the result shows which branch was taken. skin is declared before
    // scope and therefore destroyed after it, which keeps the address handed to scope valid for
    // its whole life.
    struct TSkin : ImmAppUtilsServices {
        TColor SkinErrorTextColor() override { return TColor(0x0000FE); }
        TColor SkinToolbarItemTextColor() override { return TColor(0x111111); }
    } skin;
    const TmtServiceScope<ImmAppUtilsServices> scope(&TmtAppServices::AppUtils, &skin);
    // 1200 words are short of the target of 2000, which gives the error colour. The character
    // target is 0, meaning no target, so 9000 characters get the normal colour.
    QCOMPARE(TmmAppUtils::GetFontColorForWordCount(t), TColor(0x0000FE));
    QCOMPARE(TmmAppUtils::GetFontColorForCharCount(t), TColor(0x111111));
}

void TestAppUtils::indicatorIconAndImageList()
{
    const auto icon = TmmAppUtils::CreateNewIndicatorIcon(QStringLiteral("Notes"));
    QCOMPARE(icon->UserIconGroupType(), igtIndicatorIcon);
    QCOMPARE(icon->GroupName(), QStringLiteral("_-IndicatorIcon"));
    // The name passed to the factory is what makes this the notes indicator.
    QVERIFY(icon->IsIndicatorIconNotes());
    TMindMap map;
    const TmmIconGroup* task = map.GetIconGroups()->FindByGroupType(igtTask);
    TmtIconFontImageList images(22);
    TmmAppUtils::GenerateImageListFromIconGroup(images, *task);
    QCOMPARE(images.Count(), 3);
    // An entry the group does not know, to see what an update does with it.
    images.Add(1, QStringLiteral("extra"), 0);
    TmmAppUtils::UpdateImageListByIconGroup(images, *task);
    // The update rewrites entries in place: the count stays 4, where appending the group's three
    // icons again would give 7.
    QCOMPARE(images.Count(), 4);
    QCOMPARE(images.Item(2)->Name, QStringLiteral("Done"));
}

// The class uses Q_OBJECT inside a .cpp file, so the generated moc code has to be included after
// the class definition, or its meta-object functions would be missing at link time.
BRC_TEST_MAIN(TestAppUtils)
#include "tst_mmAppUtils.moc"
