// Model utilities of the application: icon groups and image lists, icon
// renaming, indicator icons, count colours and hint, tab caption, relative
// hyperlinks. The built-in icon tables are in mmAppUtilsU_Icons.cpp.

#include "model/services/mmAppUtilsU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppServicesU.h"
#include "kz/KzFileUtils.h"
#include "kz/KzStrUtils.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/mmHyperlinkU.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The skin is asked on each call, so a service registered later is picked up. The fallback is red
// because the low byte of a Windows colour value is the red part.
TColor CountShortColor()
{
    ImmAppUtilsServices* skin = AppServices().AppUtils;
    return skin ? skin->SkinErrorTextColor() : TColor(0x0000FF);
}
TColor CountReachedColor()
{
    ImmAppUtilsServices* skin = AppServices().AppUtils;
    return skin ? skin->SkinToolbarItemTextColor() : clWindowText;
}
// Gives null for a glyph that is not a topic, so each caller tests the result before using it.
TmmTopic* TopicOfGlyph(TmtGlyph* g) { return dynamic_cast<TmmTopic*>(g); }

// A file path that does not depend on the current folder: a drive path
// ("C:\...", the form maps made on Windows keep) or a Linux absolute path.
bool IsAbsoluteFilePath(const QString& aUrl)
{
    // The backslash is required: "C:\docs\a.txt" matches, "C:/docs/a.txt" does not.
    if (aUrl.contains(QStringLiteral(":\\")))
        return true;
    // A leading double slash, as in "//server/share", is not taken as a local path.
    return aUrl.startsWith(u'/') && !aUrl.startsWith(QStringLiteral("//"));
}
} // namespace

TmmIconGroup* TmmAppUtils::EnsureIconGroupExits(
    TmmIconGroupList* aIconGroupList, TmmUserIconGroupType aGroupType, bool aUpdateExisting)
{
    if (!aIconGroupList)
        return nullptr;
    TmmIconGroup* group = aIconGroupList->FindByGroupType(aGroupType);
    if (!group) {
        // A new group already gets the kind's current caption, so aUpdateExisting matters only for
        // a group that was found.
        group = new TmmIconGroup(aGroupType, GetUserIconGroupTypeCaption(aGroupType));
        aIconGroupList->Add(group);
    } else if (aUpdateExisting) {
        group->SetGroupName(GetUserIconGroupTypeCaption(aGroupType));
    }
    return group;
}

TmmIconGroup* TmmAppUtils::EnsureMindIconGroupExits(
    TMindMap* aMindMap, TmmUserIconGroupType aGroupType, bool aUpdateExisting)
{
    // Null comes back for a null map and, through the called method, for a map without an icon
    // group list. Callers that use the result directly must rule out both.
    return aMindMap ? EnsureIconGroupExits(aMindMap->GetIconGroups(), aGroupType, aUpdateExisting) : nullptr;
}

void TmmAppUtils::UpdateNewIconNameForTopics(TMindMap* aMindMap, TmmUserIconGroupType AIconGroupType,
    const QString& aOldIconName, const QString& aNewIconName, const QString& aNewIconGroupName)
{
    if (!aMindMap)
        return;
    for (TmtGlyph* g : *aMindMap->GetGlyphList()) {
        TmmTopic* t = TopicOfGlyph(g);
        if (!t || !t->GetIcons())
            continue;
        // The lookup goes by kind, so one icon per topic is handled here.
        TmmIcon* icon = t->GetIcons()->FindIcon(AIconGroupType);
        if (!icon)
            continue;
        if (icon->IconName() == aOldIconName)
            icon->SetIconName(aNewIconName);
        // This does not depend on the name match above: a topic's icon of this kind takes the new
        // group name even when its own name differs from aOldIconName. An empty group name leaves
        // it as it is.
        if (!aNewIconGroupName.isEmpty())
            icon->SetGroupName(aNewIconGroupName);
    }
}

std::unique_ptr<TmmIcon> TmmAppUtils::CreateNewIndicatorIcon(const QString& aIconName)
{
    auto icon = std::make_unique<TmmIcon>(igtIndicatorIcon);
    icon->SetGroupName(QString::fromLatin1(IndicatorIconGroupName));
    icon->SetIconName(aIconName);
    return icon;
}

void TmmAppUtils::GenerateImageListFromIconGroup(
    TmtIconFontImageList& aImgList, const TmmIconGroup& aIconGroup)
{
    // Nothing is cleared first, so a second call on the same list adds the entries again. To
    // refresh a filled list use UpdateImageListByIconGroup.
    for (const TmmIconItem* item : aIconGroup.Icons())
        aImgList.Add(item->IconCode(), item->IconName(), item->Color());
}

void TmmAppUtils::UpdateImageListByIconGroup(TmtIconFontImageList& aImgList, const TmmIconGroup& aIconGroup)
{
    TmmIconGroup::UpdateImageListByIconGroup(aImgList, aIconGroup);
}

TColor TmmAppUtils::GetFontColorForWordCount(const TmmTopic* aTopic)
{
    // A target of 0 means that none is set. With a target of 500, a count of 499 gives the error
    // colour and 500 the normal one; a null topic also gets the normal one.
    if (aTopic && aTopic->Document().GetTargetWordCount() > 0
        && aTopic->Document().GetDocWordCount() < aTopic->Document().GetTargetWordCount())
        return CountShortColor();
    return CountReachedColor();
}

TColor TmmAppUtils::GetFontColorForCharCount(const TmmTopic* aTopic)
{
    if (aTopic && aTopic->Document().GetTargetCharCount() > 0
        && aTopic->Document().GetDocCharCount() < aTopic->Document().GetTargetCharCount())
        return CountShortColor();
    return CountReachedColor();
}

QString TmmAppUtils::GetTopicCountInfoHint(const TmmTopic* aTopic)
{
    if (!aTopic)
        return {};
    // All three values go into one arg() call, which replaces the markers in a single pass.
    // Chained calls would also expand a "%1" that came in with the language text.
    const QString words = QStringLiteral("%1 of %2 %3")
                              .arg(FormatThousands(aTopic->Document().GetDocWordCount()),
                                  FormatThousands(aTopic->Document().GetTargetWordCount()),
                                  GetLangStr(QStringLiteral("lngTargetWords")));
    const QString chars = QStringLiteral("%1 of %2 %3")
                              .arg(FormatThousands(aTopic->Document().GetDocCharCount()),
                                  FormatThousands(aTopic->Document().GetTargetCharCount()),
                                  GetLangStr(QStringLiteral("lngTargetCharacters")));
    return words + QStringLiteral("\r\n") + chars;
}

QString TmmAppUtils::GetMindMapTabDisplayCaption(const TMindMap* AMindMap)
{
    if (!AMindMap)
        return {};
    QString caption;
    // An unsaved map has no file name to show, so it takes the topic text whatever the setting
    // says. Without a central topic the caption stays empty.
    if (AMindMap->GetFileName().isEmpty() || GetAppSetting().TabDisplayType != tdtFileName) {
        if (const TmmTopic* root = AMindMap->GetRootTopic()) {
            // The lines joined by one blank: the shape's text form ends with a
            // line break, which would leave a trailing blank in the caption.
            caption = root->GetText().join(u' ');
            // A tab, the window's title and the list of open maps show a few
            // dozen characters; a central topic of thousands was laid out
            // whole on each change of the map (seconds for long Thai text).
            if (caption.size() > kMaxTabCaptionChars) {
                // A text of 150 characters is cut to 100 and then gets the ellipsis, so the result
                // has at most 101. The length is counted in UTF-16 units.
                caption.truncate(kMaxTabCaptionChars);
                // The cut may fall inside a surrogate pair, as with an emoji at units 100 and 101.
                // The left-over first half is dropped, since it is not a valid character alone.
                if (caption.back().isHighSurrogate())
                    caption.chop(1);
                caption = caption.trimmed() + u'\u2026';
            }
        }
    } else {
        caption = ExtractFileNameOnlyNoExt(AMindMap->GetFileName());
    }
    // Added after the shortening, so the mark is never cut off and a long caption ends in "…*".
    if (AMindMap->GetIsDirty())
        caption += u'*';
    return caption;
}

int TmmAppUtils::ConvertAllAbsolutePathHyperlinksToRelative(TMindMap* aMindMap)
{
    // Without a file name there is no folder the paths could be relative to.
    if (!aMindMap || aMindMap->GetFileName().isEmpty())
        return 0;
    const QString folder = QFileInfo(aMindMap->GetFileName()).absolutePath();
    int converted = 0;
    for (TmtGlyph* g : aMindMap->GetGlyphList()->ToVector()) {
        TmmTopic* t = TopicOfGlyph(g);
        TmmHyperlinkList* links = t ? t->GetHyperlinkList() : nullptr;
        if (!links)
            continue;
        bool changed = false;
        for (TmmHyperLink* link : *links) {
            const QString url = link->Url();
            if (!IsAbsoluteFilePath(url))
                continue;
            // True only for an existing file; a folder and a path that does not exist both give
            // false.
            const bool isFile = QFileInfo(QDir::fromNativeSeparators(url)).isFile();
            const QString relative = GetRelativePath(url, folder, isFile, true);
            // An unchanged address means that no relative form was found. It is neither counted
            // nor reported as a change.
            if (relative == url)
                continue;
            link->SetUrl(relative);
            changed = true;
            ++converted;
        }
        // The topic is notified once after all its links are done, while the returned number
        // counts links: three converted links in one topic give one call and add 3.
        if (changed)
            t->Changed(true);
    }
    return converted;
}
