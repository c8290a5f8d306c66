#pragma once

// Model utilities of the application (class methods only): the built-in icon
// groups of a map, icon-font image lists kept in step with an icon group,
// renaming icons in all topics, indicator icons, the colours and hint of a
// topic's word and character counts, a map's tab caption and turning absolute
// hyperlink paths into paths relative to the map file.

#include "model/types/mmIconU.h"
#include "model/types/mtColorU.h"

#include <QString>
#include <memory>

class TMindMap;
class TmmTopic;

// What the count colours need from the skin, which lives above the model
// (TmtAppServices::AppUtils). Without it: red and window text.
class ImmAppUtilsServices {
public:
    virtual ~ImmAppUtilsServices() = default;
    // The skin's error text colour (0x00BBGGRR).
    virtual TColor SkinErrorTextColor() = 0;
    // The skin's text colour of toolbar items in the normal state.
    virtual TColor SkinToolbarItemTextColor() = 0;
};

class TmmAppUtils {
public:
    TmmAppUtils() = delete;

    // Fills aMindMap's icon groups with the built-in ones (task, flag, pin,
    // label, star, digit, alphabet, emotion, miscellaneous, indicator), then
    // sorts them by kind. Missing built-in icons are appended; with
    // aUpdateExisting the existing ones take the built-in code, colour and name
    // (and topics follow a renamed icon).
    static void SetMindMapIconGroupsDefaultValues(TMindMap* aMindMap, bool aUpdateExisting);
    // The first group of that kind; a new one named with the kind's caption
    // when there is none; with aUpdateExisting an existing one is renamed so.
    static TmmIconGroup* EnsureIconGroupExits(
        TmmIconGroupList* aIconGroupList, TmmUserIconGroupType aGroupType, bool aUpdateExisting);
    static TmmIconGroup* EnsureMindIconGroupExits(
        TMindMap* aMindMap, TmmUserIconGroupType aGroupType, bool aUpdateExisting);
    // Every topic's icon of that kind named aOldIconName is renamed; with a
    // non-empty aNewIconGroupName its group name is set too.
    static void UpdateNewIconNameForTopics(TMindMap* aMindMap, TmmUserIconGroupType AIconGroupType,
        const QString& aOldIconName, const QString& aNewIconName, const QString& aNewIconGroupName);
    // A new indicator icon in the group "_-IndicatorIcon"; the caller owns it.
    static std::unique_ptr<TmmIcon> CreateNewIndicatorIcon(const QString& aIconName);
    // One entry per icon of the group appended to aImgList.
    static void GenerateImageListFromIconGroup(
        TmtIconFontImageList& aImgList, const TmmIconGroup& aIconGroup);
    // Entry i := icon i (appended when missing); later entries stay.
    static void UpdateImageListByIconGroup(TmtIconFontImageList& aImgList, const TmmIconGroup& aIconGroup);
    // The error colour while the word (character) target is set and not
    // reached, else the normal toolbar text colour.
    static TColor GetFontColorForWordCount(const TmmTopic* aTopic);
    static TColor GetFontColorForCharCount(const TmmTopic* aTopic);
    // "<words> of <target> target words" CR LF "<chars> of <target> target
    // characters", counts with thousand separators.
    static QString GetTopicCountInfoHint(const TmmTopic* aTopic);
    // The file name without folder and extension, or the central topic's text
    // on one line for an unsaved map or when tabs show the central topic (its
    // first kMaxTabCaptionChars characters and "…" when longer); "*"
    // appended while the map is modified.
    static constexpr int kMaxTabCaptionChars = 100;
    static QString GetMindMapTabDisplayCaption(const TMindMap* AMindMap);
    // Every hyperlink holding an absolute file path (a drive path such as
    // "C:\..." or a Linux path "/...") becomes relative to the map file's
    // folder where a relative path exists; the number of addresses changed.
    // Not undoable.
    static int ConvertAllAbsolutePathHyperlinksToRelative(TMindMap* aMindMap);

    // The word separator of icon names: the language text of
    // "lngWordSeparator" without its apostrophes.
    static QString WordSeparator();
};
