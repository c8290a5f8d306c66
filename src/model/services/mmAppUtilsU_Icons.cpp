// The built-in icon groups of a map: their tables and how a map's catalogue
// is filled or brought up to date from them.
//
// Icon codes are code points of the icon font "Material Design Icons";
// colours are Windows colour values (0x00BBGGRR). Names are language keys
// (translated) except the digits, letters and indicator names.

#include "model/services/mmAppUtilsU.h"

#include "common/MyUtilsLang.h"
#include "model/map/TMindMap.h"

#include <iterator>

namespace {
// One row of a built-in table. Name is a language key or the literal text; the row does not say
// which, so the table must go through the matching helper, Translated or Untranslated.
struct TBuiltinIcon {
    int IconCode;
    TColor Color;
    const char* Name;
};

constexpr TColor kOrange = 0xFB8000;

// The nine colours of the colour groups, in icon order.
struct TNamedColor {
    // Key is a language key that ColorGroup translates; the other users of the table take only
    // Color.
    const char* Key;
    TColor Color;
};
// Shared by the colour groups, the alphabet and the emotions, so a changed row shows in all of
// them. Row order is part of the data: FillGroup matches icons by position, and a moved row would
// recolour and rename existing icons of a map on the next update. AlphabetGroup reads nine rows by
// a fixed limit, so there must not be fewer.
constexpr TNamedColor kColors[] = { { "lngColorBlue", 0xBA7A00 }, { "lngColorDarkBlue", 0x5D4726 },
    { "lngColorGreen", 0x5BC200 }, { "lngColorLightGreen", 0x9FEF00 }, { "lngColorYellow", 0x04D4FF },
    { "lngColorDarkYellow", 0x0091FF }, { "lngColorRed", 0x163DFF }, { "lngColorPink", 0xD76BE4 },
    { "lngColorGray", 0xC0BAB1 } };

constexpr TBuiltinIcon kTaskIcons[] = { { 0xF0131, kOrange, "lngTaskToDo" },
    { 0xF0856, kOrange, "lngTaskDoing" }, { 0xF0C52, kOrange, "lngTaskDone" } };

// Position is not the digit: "1" is at position 0, "10" at 9 and "0" comes last at 10. New rows
// belong at the end, because existing maps are matched by position.
constexpr TBuiltinIcon kDigitIcons[] = { { 0xF03A4, 0x163DFF, "1" }, { 0xF03A7, 0x0091FF, "2" },
    { 0xF03AA, 0x04D4FF, "3" }, { 0xF03AD, 0xD76BE4, "4" }, { 0xF03B1, 0x5D4726, "5" },
    { 0xF03B3, 0xBA7A00, "6" }, { 0xF03B6, 0xE2C900, "7" }, { 0xF03B9, 0x5BC200, "8" },
    { 0xF03BC, 0x9FEF00, "9" }, { 0xF0F7D, 0xC0BAB1, "10" }, { 0xF03A1, 0x000000, "0" } };

// The colour 0 in these rows is only a filler; EmotionGroup overwrites it for each icon.
constexpr TBuiltinIcon kEmotionIcons[] = { { 0xF0C69, 0, "lngAngry" }, { 0xF0C71, 0, "lngHappy" },
    { 0xF0C74, 0, "lngNeutral" }, { 0xF0C76, 0, "lngSad" }, { 0xF10DE, 0, "lngConfused" },
    { 0xF0C6C, 0, "lngCry" }, { 0xF1214, 0, "lngLOL" }, { 0xF01F7, 0, "lngPoop" },
    { 0xF01F9, 0, "lngTongue" }, { 0xF0C78, 0, "lngWink" }, { 0xF0C6F, 0, "lngDevil" },
    { 0xF0C70, 0, "lngExcited" }, { 0xF0C72, 0, "lngKiss" }, { 0xF0C6B, 0, "lngCool" } };
// Used from the tenth emotion on, where kColors has no more entries.
constexpr TColor kEmotionDefaultColor = 0x48C4FF;

constexpr TColor kMiscColor = kOrange;
// Unlike the other tables this one is checked against a map by icon code, so each code should
// appear once: a second row with the same code would find the first one's icon and not be
// appended.
constexpr TBuiltinIcon kMiscIcons[] = {
    { 0xF0513, kMiscColor, "lngThumbUp" },
    { 0xF0511, kMiscColor, "lngThumbDown" },
    { 0xF0E1E, kMiscColor, "lngCheckmark" },
    { 0xF1398, kMiscColor, "lngIconBad" },
    { 0xF0731, kMiscColor, "lngArrowLeft" },
    { 0xF0734, kMiscColor, "lngArrowRight" },
    { 0xF0737, kMiscColor, "lngArrowUp" },
    { 0xF072E, kMiscColor, "lngArrowDown" },
    { 0xF0A50, kMiscColor, "lngHandOk" },
    { 0xF10F1, kMiscColor, "lngHandHeart" },
    { 0xF0E46, kMiscColor, "lngHand" },
    { 0xF1218, kMiscColor, "lngHandShake" },
    { 0xF0A51, kMiscColor, "lngHandPeace" },
    { 0xF0AC1, kMiscColor, "lngHail" },
    { 0xF12A3, kMiscColor, "lngBatteryHigh" },
    { 0xF12A1, kMiscColor, "lngBatteryLow" },
    { 0xF06E8, kMiscColor, "lngLightBulb" },
    { 0xF09D1, kMiscColor, "lngBrain" },
    { 0xF02D7, kMiscColor, "lngQuestionmark" },
    { 0xF0026, kMiscColor, "lngIconAlert" },
    { 0xF1545, kMiscColor, "lngStars" },
    { 0xF01EE, kMiscColor, "lngEmail" },
    { 0xF0020, kMiscColor, "lngAlarm" },
    { 0xF00ED, kMiscColor, "lngCalendar" },
    { 0xF0C89, kMiscColor, "lngHazardLights" },
    { 0xF0504, kMiscColor, "lngCelsius" },
    { 0xF0505, kMiscColor, "lngFahrenheit" },
    { 0xF0241, kMiscColor, "lngFlash" },
    { 0xF009A, kMiscColor, "lngBell" },
    { 0xF01A5, kMiscColor, "lngCrown" },
    { 0xF1167, kMiscColor, "lngPoliceBadge" },
    { 0xF113E, kMiscColor, "lngHandCuffs" },
    { 0xF07E3, kMiscColor, "lngPassport" },
    { 0xF0A7B, kMiscColor, "lngTShirt" },
    { 0xF03E2, kMiscColor, "lngPaperClip" },
    { 0xF02AA, kMiscColor, "lngGlasses" },
    { 0xF018B, kMiscColor, "lngCompass" },
    { 0xF1056, kMiscColor, "lngPartyPopper" },
    { 0xF075A, kMiscColor, "lngMusic" },
    { 0xF067D, kMiscColor, "lngPiano" },
    { 0xF0771, kMiscColor, "lngGuitar" },
    { 0xF1606, kMiscColor, "lngTorch" },
    { 0xF0093, kMiscColor, "lngChemistry" },
    { 0xF0CEA, kMiscColor, "lngBeaker" },
    { 0xF0668, kMiscColor, "lngTestTube" },
    { 0xF0B4E, kMiscColor, "lngTelescope" },
    { 0xF09FB, kMiscColor, "lngKnife" },
    { 0xF0703, kMiscColor, "lngPistol" },
    { 0xF05B7, kMiscColor, "lngWrench" },
    { 0xF08EA, kMiscColor, "lngHammer" },
    { 0xF08B7, kMiscColor, "lngPickaxe" },
    { 0xF08C8, kMiscColor, "lngAxe" },
    { 0xF01C8, kMiscColor, "lngDiamond" },
    { 0xF1896, kMiscColor, "lngWheel" },
    { 0xF0589, kMiscColor, "lngWatch" },
    { 0xF0076, kMiscColor, "lngBasket" },
    { 0xF158B, kMiscColor, "lngSuitcase" },
    { 0xF0BA4, kMiscColor, "lngHat" },
    { 0xF02C8, kMiscColor, "lngHanger" },
    { 0xF068F, kMiscColor, "lngBabyBuggy" },
    { 0xF0FEF, kMiscColor, "lngCreditCard" },
    { 0xF07C0, kMiscColor, "lngComputer" },
    { 0xF030C, kMiscColor, "lngKeyboard" },
    { 0xF037D, kMiscColor, "lngMouse" },
    { 0xF07F4, kMiscColor, "lngTV" },
    { 0xF0B82, kMiscColor, "lngController" },
    { 0xF011C, kMiscColor, "lngCellphone" },
    { 0xF0C91, kMiscColor, "lngiPod" },
    { 0xF0602, kMiscColor, "lngPhone" },
    { 0xF001D, kMiscColor, "lngAirplane" },
    { 0xF0D3A, kMiscColor, "lngTank" },
    { 0xF010B, kMiscColor, "lngCar" },
    { 0xF053D, kMiscColor, "lngTruck" },
    { 0xF052C, kMiscColor, "lngTrain" },
    { 0xF0892, kMiscColor, "lngTractor" },
    { 0xF052B, kMiscColor, "lngTrafficLight" },
    { 0xF137C, kMiscColor, "lngTrafficCone" },
    { 0xF03E3, kMiscColor, "lngParking" },
    { 0xF05F7, kMiscColor, "lngHighway" },
    { 0xF00A3, kMiscColor, "lngBike" },
    { 0xF0D7F, kMiscColor, "lngHiking" },
    { 0xF0853, kMiscColor, "lngBaseballBat" },
    { 0xF0851, kMiscColor, "lngBadminton" },
    { 0xF0DA0, kMiscColor, "lngTennis" },
    { 0xF117B, kMiscColor, "lngMeditation" },
    { 0xF0176, kMiscColor, "lngCoffee" },
    { 0xF1116, kMiscColor, "lngBeer" },
    { 0xF0356, kMiscColor, "lngCocktail" },
    { 0xF0685, kMiscColor, "lngHamburger" },
    { 0xF00EB, kMiscColor, "lngCake" },
    { 0xF082A, kMiscColor, "lngIcecream" },
    { 0xF0422, kMiscColor, "lngPopcorn" },
    { 0xF0409, kMiscColor, "lngPizza" },
    { 0xF0402, kMiscColor, "lngPill" },
    { 0xF0606, kMiscColor, "lngPool" },
    { 0xF02DC, kMiscColor, "lngHome" },
    { 0xF0991, kMiscColor, "lngBuilding" },
    { 0xF0070, kMiscColor, "lngBank" },
    { 0xF02E1, kMiscColor, "lngHospital" },
    { 0xF0D25, kMiscColor, "lngPodium" },
    { 0xF0538, kMiscColor, "lngTrophy" },
    { 0xF01E7, kMiscColor, "lngEarth" },
    { 0xF14F7, kMiscColor, "lngBook" },
    { 0xF03EA, kMiscColor, "lngPen" },
    { 0xF03EB, kMiscColor, "lngPencil" },
    { 0xF0652, kMiscColor, "lngMarker" },
    { 0xF022C, kMiscColor, "lngWordDoc" },
    { 0xF0226, kMiscColor, "lngPdfDoc" },
    { 0xF021F, kMiscColor, "lngImageFile" },
    { 0xF104F, kMiscColor, "lngIsland" },
    { 0xF0092, kMiscColor, "lngBeach" },
    { 0xF0BA3, kMiscColor, "lngHalloween" },
    { 0xF0BBF, kMiscColor, "lngPumpkin" },
    { 0xF0531, kMiscColor, "lngTree" },
    { 0xF024A, kMiscColor, "lngFlower" },
    { 0xF0FFC, kMiscColor, "lngPeanut" },
    { 0xF0073, kMiscColor, "lngBarley" },
    { 0xF0483, kMiscColor, "lngSecurity" },
    { 0xF02E6, kMiscColor, "lngHuman" },
    { 0xF0643, kMiscColor, "lngFaceMan" },
    { 0xF1077, kMiscColor, "lngFaceWoman" },
    { 0xF0E7D, kMiscColor, "lngFaceBaby" },
    { 0xF0849, kMiscColor, "lngPeople" },
    { 0xF0A08, kMiscColor, "lngPirate" },
    { 0xF05F9, kMiscColor, "lngMaskMan" },
    { 0xF15FB, kMiscColor, "lngDancing" },
    { 0xF07F6, kMiscColor, "lngThought" },
    { 0xF08C3, kMiscColor, "lngTooth" },
    { 0xF15C6, kMiscColor, "lngBird" },
    { 0xF03D2, kMiscColor, "lngOwl" },
    { 0xF023A, kMiscColor, "lngFish" },
    { 0xF1673, kMiscColor, "lngShark" },
    { 0xF0D3B, kMiscColor, "lngTortoise" },
    { 0xF0FA1, kMiscColor, "lngBee" },
    { 0xF0ED5, kMiscColor, "lngBacteria" },
    { 0xF03DA, kMiscColor, "lngPanda" },
    { 0xF15C1, kMiscColor, "lngHorse" },
    { 0xF019A, kMiscColor, "lngCow" },
    { 0xF0401, kMiscColor, "lngPig" },
    { 0xF0EC0, kMiscColor, "lngPenguin" },
    { 0xF01E5, kMiscColor, "lngDuck" },
    { 0xF0907, kMiscColor, "lngRabbit" },
    { 0xF011B, kMiscColor, "lngCat" },
    { 0xF0A43, kMiscColor, "lngDog" },
};
// Adding or dropping a row stops the build until this number is changed too, which catches a row
// lost by accident.
static_assert(std::size(kMiscIcons) == 144);

// These names are stored as they stand, not translated, so they are the same in each language. The
// row order fixes the positions: notes 0, hyperlinks 1, attachments 2.
constexpr TBuiltinIcon kIndicatorIcons[] = { { 0xF11D7, kOrange, "Notes" },
    { 0xF0339, kOrange, "Hyperlinks" }, { 0xF0066, kOrange, "Attachments" } };

// A row with its final name and colour. The fill functions work on this form and need not know
// whether a name was translated, put together or taken literally.
struct TIconDef {
    int IconCode;
    TColor Color;
    QString Name;
};

// Language keys are plain ASCII, so reading them as Latin-1 loses nothing.
QString Tr(const char* aKey) { return GetLangStr(QString::fromLatin1(aKey)); }

// The texts are looked up at each call, so a later update of a map can bring in names of another
// language.
std::vector<TIconDef> Translated(const TBuiltinIcon* aIcons, size_t aCount)
{
    std::vector<TIconDef> v;
    for (size_t i = 0; i < aCount; ++i)
        v.push_back({ aIcons[i].IconCode, aIcons[i].Color, Tr(aIcons[i].Name) });
    return v;
}

// For names that are to be shown as written in the table, such as the digits.
std::vector<TIconDef> Untranslated(const TBuiltinIcon* aIcons, size_t aCount)
{
    std::vector<TIconDef> v;
    for (size_t i = 0; i < aCount; ++i)
        v.push_back({ aIcons[i].IconCode, aIcons[i].Color, QString::fromLatin1(aIcons[i].Name) });
    return v;
}

// Nine icons of one glyph in the nine colours, named colour + separator + group word.
std::vector<TIconDef> ColorGroup(int aGlyph, const char* aGroupWordKey)
{
    // The separator and the group word are the same for all nine icons, so they are fetched once
    // before the loop.
    const QString sep = TmmAppUtils::WordSeparator();
    const QString word = Tr(aGroupWordKey);
    std::vector<TIconDef> v;
    // The icons of such a group share one code and differ only in colour and name. A code can
    // therefore not identify them, and FillGroup has to go by position. With the texts "Red", a
    // blank and "Flag" the name becomes "Red Flag"; the colour comes first in each language.
    for (const TNamedColor& c : kColors)
        v.push_back({ aGlyph, c.Color, Tr(c.Key) + sep + word });
    return v;
}

std::vector<TIconDef> AlphabetGroup()
{
    std::vector<TIconDef> v;
    for (int i = 0; i < 26; ++i) {
        // I uses the circled letter; the boxed one (0xF0B10) is not used.
        const int code = i == 8 ? 0xF0C04 : 0xF0B08 + i;
        const TColor color = i < 9 ? kColors[i].Color : 0;
        v.push_back({ code, color, QString(QChar(u'A' + i)) });
    }
    return v;
}

std::vector<TIconDef> EmotionGroup()
{
    std::vector<TIconDef> v = Translated(kEmotionIcons, std::size(kEmotionIcons));
    // Replaces the filler colours: of the fourteen emotions the first nine take the named colours
    // and the last five the default one.
    for (size_t i = 0; i < v.size(); ++i)
        v[i].Color = i < std::size(kColors) ? kColors[i].Color : kEmotionDefaultColor;
    return v;
}

// The ordinary groups: append what is missing; with aUpdateExisting bring the
// existing icons to the built-in values (topics follow a new name).
void FillGroup(
    TMindMap* aMap, TmmUserIconGroupType aType, const std::vector<TIconDef>& aIcons, bool aUpdateExisting)
{
    // The result is used without a test. It is null only for a null map or a map without an icon
    // group list, and SetMindMapIconGroupsDefaultValues rules out both before it calls any fill
    // function.
    TmmIconGroup* group = TmmAppUtils::EnsureMindIconGroupExits(aMap, aType, aUpdateExisting);
    TmmIconItemList& icons = group->Icons();
    // Table row i stands for the map's icon at position i, whatever that icon is called. Icons of
    // the map beyond the last row are not touched.
    for (size_t i = 0; i < aIcons.size(); ++i) {
        const TIconDef& d = aIcons[i];
        // With two icons in the map, row 2 finds 2 < 3 and is appended at position 2. As each row
        // fills its place before the next is looked at, no gap can arise, and an empty group is
        // filled completely in table order. A full group stays as it is unless aUpdateExisting is
        // set.
        if (icons.Count() < int(i) + 1) {
            icons.Add(new TmmIconItem(int(i), d.IconCode, d.Color, d.Name));
        } else if (aUpdateExisting) {
            TmmIconItem* item = icons.Items(int(i));
            // Copied before the new name is set, because the topics are searched for the old one
            // below.
            const QString oldName = item->IconName();
            item->SetIconCode(d.IconCode);
            item->SetColor(d.Color);
            item->SetIconName(d.Name);
            // Topics keep the icon's name themselves, so they would go on using the old one after
            // the group's icon is renamed. The test saves a pass over all glyphs of the map for
            // each icon whose name stays the same.
            if (oldName != d.Name)
                TmmAppUtils::UpdateNewIconNameForTopics(aMap, aType, oldName, d.Name, QString());
        }
    }
}

// The miscellaneous group: an icon is missing when no icon has its code.
void FillMiscGroup(TMindMap* aMap, const std::vector<TIconDef>& aIcons, bool aUpdateExisting)
{
    // Fetched under the same precondition as in FillGroup: neither the map nor its icon group list
    // may be null.
    TmmIconGroup* group = TmmAppUtils::EnsureMindIconGroupExits(aMap, igtMisc1, aUpdateExisting);
    TmmIconItemList& icons = group->Icons();
    bool appended = false;
    for (size_t i = 0; i < aIcons.size(); ++i) {
        const TIconDef& d = aIcons[i];
        // Going by code lets a map keep icons of its own or another order in this group: a
        // built-in icon counts as present wherever it stands.
        if (icons.IndexOfIconCode(d.IconCode, false) < 0) {
            // The index given here is the table row, which need not be the place where the icon
            // lands. If row 3 is missing in a group of 150 icons, the new one carries index 3 but
            // is added behind the others.
            icons.Add(new TmmIconItem(int(i), d.IconCode, d.Color, d.Name));
            appended = true;
        } else if (aUpdateExisting && int(i) < icons.Count()) {
            TmmIconItem* item = icons.Items(int(i));
            const QString oldName = item->IconName();
            item->SetIconCode(d.IconCode);
            item->SetColor(d.Color);
            item->SetIconName(d.Name);
            if (oldName != d.Name)
                TmmAppUtils::UpdateNewIconNameForTopics(aMap, igtMisc1, oldName, d.Name, QString());
        }
    }
    // Needed only after an append, since just then an index may differ from the icon's place. It
    // is done once after the loop, not for each new icon.
    if (appended)
        icons.UpdateIconIndexes();
}

// The indicator group always holds the built-in names, codes and colours.
void FillIndicatorGroup(TMindMap* aMap)
{
    // Passing false leaves the name of an existing indicator group alone; only its icons are
    // reset.
    TmmIconGroup* group = TmmAppUtils::EnsureMindIconGroupExits(aMap, igtIndicatorIcon, false);
    TmmIconItemList& icons = group->Icons();
    for (size_t i = 0; i < std::size(kIndicatorIcons); ++i) {
        const TBuiltinIcon& d = kIndicatorIcons[i];
        const QString name = QString::fromLatin1(d.Name);
        // Existing entries are overwritten by position on each call, with no aUpdateExisting to
        // prevent it, so changes made to the first three icons do not last. Topics are not renamed
        // along with them. Further icons behind the third stay.
        if (int(i) < icons.Count()) {
            TmmIconItem* item = icons.Items(int(i));
            item->SetIconName(name);
            item->SetIconCode(d.IconCode);
            item->SetColor(d.Color);
        } else {
            icons.Add(new TmmIconItem(int(i), d.IconCode, d.Color, name));
        }
    }
}
} // namespace

// The apostrophes only enclose the text: an entry of a blank between two apostrophes gives a
// single blank. Each apostrophe is removed, so the separator itself cannot contain one.
QString TmmAppUtils::WordSeparator() { return GetLangStr(QStringLiteral("lngWordSeparator")).remove(u'\''); }

void TmmAppUtils::SetMindMapIconGroupsDefaultValues(TMindMap* aMindMap, bool aUpdateExisting)
{
    // The fill functions rely on this test, as they use the group they get without checking it for
    // null.
    if (!aMindMap || !aMindMap->GetIconGroups())
        return;
    // The rows are built in full, with their texts looked up, on each call, even when the map
    // already has all icons and nothing is changed.
    FillGroup(aMindMap, igtTask, Translated(kTaskIcons, std::size(kTaskIcons)), aUpdateExisting);
    FillGroup(aMindMap, igtFlag, ColorGroup(0xF0240, "lngFlag"), aUpdateExisting);
    FillGroup(aMindMap, igtPin, ColorGroup(0xF0403, "lngPin"), aUpdateExisting);
    FillGroup(aMindMap, igtLabel, ColorGroup(0xF0315, "lngLabel"), aUpdateExisting);
    FillGroup(aMindMap, igtStar, ColorGroup(0xF0AC9, "lngStar"), aUpdateExisting);
    FillGroup(aMindMap, igtDigit, Untranslated(kDigitIcons, std::size(kDigitIcons)), aUpdateExisting);
    FillGroup(aMindMap, igtAlphabet, AlphabetGroup(), aUpdateExisting);
    FillGroup(aMindMap, igtEmotion, EmotionGroup(), aUpdateExisting);
    // Only this group is matched by code; the ones above go by position.
    FillMiscGroup(aMindMap, Translated(kMiscIcons, std::size(kMiscIcons)), aUpdateExisting);
    // Takes no aUpdateExisting, as the indicator icons are reset in either case.
    FillIndicatorGroup(aMindMap);
    // Comes last because groups created by the calls above were added to the list in the order of
    // the calls, behind those the map already had.
    aMindMap->GetIconGroups()->SortByIconGroupType();
}
