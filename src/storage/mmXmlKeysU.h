/*
 * Holds the entry, element and attribute names of a map file as compile-time constants, so that a
 * misspelt constant in the reader or writer fails to compile. The constants are string_views over
 * literals and can be passed straight to TmmAttrReader and TmmXmlAttrs::Find; MmKeyText gives the
 * same characters to code that wants Qt text. Lookup compares names byte for byte, case included.
 * A changed literal therefore breaks the reading of maps that hold the old name, while renaming a
 * C++ constant leaves the file format as it is.
 */
#pragma once

// The names of the map file: the entries of the archive and every element and
// attribute of "mindmap.xml". Reader and writer both take their names from this
// one table, so that a name cannot differ between them. Names marked "read
// only" come from files of older versions and are never written; names marked
// "written only" are never read back.

#include <QLatin1StringView>
#include <string_view>

// Used for its static members, with no object needed. As constexpr members they are inline, so
// many source files can include this header, and they are ready before dynamic initialisation
// runs.
struct TmmXmlKeys {
    using K = std::string_view;

    // ---- Archive entries ----
    static constexpr K MindMapXml = "mindmap.xml";
    static constexpr K DocStylesIni = "DocStyles.ini";
    // Folders of the part entries ("images\<id>"; a document "Docs\<id>.xml").
    static constexpr K ImagesFolder = "images";
    static constexpr K IconsFolder = "icons";
    static constexpr K NotesFolder = "notes";
    // The letter case is mixed across the folders ("notes", "Docs") and is part of the stored
    // entry name. By the pattern above, the document with id 12 is the entry "Docs\12.xml".
    static constexpr K DocsFolder = "Docs";
    static constexpr K AttachmentsFolder = "Attachments";

    // ---- Elements ----
    static constexpr K MindMap = "MindMap";
    static constexpr K Topic = "Topic";
    static constexpr K ParentLink = "ParentLink";
    static constexpr K ExtraLink = "ExtraLink";
    static constexpr K IconGroups = "IconGroups";
    // Differs from "IconGroups" by the last letter. Names are compared whole, so neither matches
    // the other.
    static constexpr K IconGroup = "IconGroup";
    static constexpr K IconItem = "IconItem";
    // Children of "Topic".
    static constexpr K TopicHyperlinkList = "TopicHyperlinkList";
    static constexpr K TopicHyperlink = "TopicHyperlink";
    static constexpr K TopicImage = "TopicImage";
    static constexpr K TopicIconList = "TopicIconList";
    static constexpr K TopicIcon = "TopicIcon";
    static constexpr K TopicExtraNotes = "TopicExtraNotes";
    static constexpr K DocContent = "DocContent";
    static constexpr K TopicAttachList = "TopicAttachList";
    static constexpr K TopicAttach = "TopicAttach";

    // ---- "MindMap" ----
    static constexpr K DocVer = "DocVer";
    static constexpr K LangId = "LangId";
    // As it is not read back, the value that stands here has no effect on a load; the same goes
    // for the other names with this mark.
    static constexpr K XDpi = "XDpi"; // written only
    static constexpr K YDpi = "YDpi"; // written only
    // Two elements share this constant, so a new literal would change the name in both. Which of
    // them is meant follows from the element being read.
    static constexpr K BgColor = "BgColor"; // also "Topic"
    static constexpr K Orientation = "Orientation";
    static constexpr K PageWidth = "PageWidth";
    static constexpr K PageHeight = "PageHeight";
    static constexpr K PaperType = "PaperType";
    static constexpr K ZoomRate = "ZoomRate";
    static constexpr K LeftMargin = "LeftMargin";
    static constexpr K RightMargin = "RightMargin";
    static constexpr K TopMargin = "TopMargin";
    static constexpr K BottomMargin = "BottomMargin";
    static constexpr K RootTopicObjId = "RootTopicObjId";
    static constexpr K MainTopicStdParentSpacing = "MainTopicStdParentSpacing";
    static constexpr K MainTopicStdSiblingSpacing = "MainTopicStdSiblingSpacing";
    static constexpr K SubTopicStdParentSpacing = "SubTopicStdParentSpacing";
    static constexpr K SubTopicStdSiblingSpacing = "SubTopicStdSiblingSpacing";
    static constexpr K IconSize = "IconSize";
    static constexpr K IconSpacing = "IconSpacing"; // written only
    static constexpr K StyleMgrType = "StyleMgrType";
    // Required on load, as the messages quoted in mmXmlAttrReaderU.h show: a map without it fails
    // with EConvertError, and an empty value fails in the conversion.
    static constexpr K TextMarkersColor = "TextMarkersColor";
    static constexpr K TextMarkerSpacing = "TextMarkerSpacing"; // written only
    static constexpr K TxtImgSpacing = "TxtImgSpacing"; // written only
    static constexpr K IsTaskInfoVisible = "IsTaskInfoVisible";
    static constexpr K IsTaskRelationVisible = "IsTaskRelationVisible";
    static constexpr K AutoAccumulateSubtopicsCosts = "AutoAccumulateSubtopicsCosts";
    static constexpr K AutoAccumulateSubtopicsDurationAndDates = "AutoAccumulateSubtopicsDurationAndDates";
    static constexpr K DefaultTaskDuration = "DefaultTaskDuration";
    static constexpr K WorkingHoursPerDay = "WorkingHoursPerDay";
    static constexpr K WorkingDaysPerWeek = "WorkingDaysPerWeek";
    static constexpr K ShowShadow = "ShowShadow";
    // The spelling belongs to the file format. Find compares bytes, so any other spelling here
    // would miss the attribute in maps that carry this one.
    static constexpr K GraidentType = "GraidentType";
    static constexpr K LastViewType = "LastViewType";
    static constexpr K WasDocEditorOpen = "WasDocEditorOpen";
    static constexpr K MindMapViewLastWidth = "MindMapViewLastWidth";
    static constexpr K OutlineViewLastWidth = "OutlineViewLastWidth";
    static constexpr K BackupTargetFile = "BackupTargetFile";
    static constexpr K LastBackupTime = "LastBackupTime";
    static constexpr K LastSelectedTopic = "LastSelectedTopic";
    static constexpr K MiscStates = "MiscStates";

    // ---- "Topic" ----
    static constexpr K VisibleInFolding = "VisibleInFolding";
    static constexpr K IsVisible = "IsVisible"; // also the links
    static constexpr K ObjId = "ObjId"; // also the links
    static constexpr K ZOrder = "ZOrder"; // also the links
    static constexpr K Left = "Left";
    static constexpr K Top = "Top";
    // Stands on topics and links alike, so a change made for one kind of element reaches the other
    // as well.
    static constexpr K Width = "Width"; // also the links
    static constexpr K Height = "Height";
    static constexpr K FrameColor = "FrameColor";
    static constexpr K FrameDashStyle = "FrameDashStyle";
    static constexpr K FrameWidth = "FrameWidth";
    static constexpr K Margin = "Margin";
    static constexpr K TextAlign = "TextAlign";
    // Several names below begin with these four letters. Find compares the length too, so asking
    // for this one does not return "TextWidth".
    static constexpr K Text = "Text";
    static constexpr K ChildNumberingFormat = "ChildNumberingFormat";
    static constexpr K ChildNumberingPrefix = "ChildNumberingPrefix";
    // As with "GraidentType", the letters must stay as they are for stored maps to be read.
    static constexpr K ChildNumberingSeparater = "ChildNumberingSeparater";
    static constexpr K NumberingString = "NumberingString";
    static constexpr K NumberingStringWidth = "NumberingStringWidth";
    static constexpr K NumberingStringHeight = "NumberingStringHeight";
    static constexpr K ChildNumberingType = "ChildNumberingType";
    static constexpr K CustomTextWidth = "CustomTextWidth";
    // Together with "TextHeight" the stored size of the text. Fonts differ between machines, so
    // MmFitTextSizesToFonts measures a text again when its stored size no longer holds it.
    static constexpr K TextWidth = "TextWidth";
    static constexpr K TextHeight = "TextHeight";
    static constexpr K IconsWidth = "IconsWidth";
    static constexpr K TaskInfoWidth = "TaskInfoWidth";
    static constexpr K TaskInfoHeight = "TaskInfoHeight";
    static constexpr K TextImgAlign = "TextImgAlign";
    static constexpr K IsExpanded = "IsExpanded";
    static constexpr K FrameType = "FrameType";
    static constexpr K IconAlign = "IconAlign";
    static constexpr K Level = "Level";
    static constexpr K Idx = "Idx";
    static constexpr K Side = "Side";
    static constexpr K ChildLinkType = "ChildLinkType";
    // Three letters longer than "ChildLinkType", which is the name that gets written. Dropping
    // this constant or merging the two would lose what older maps stored under it.
    static constexpr K ChildrenLinkType = "ChildrenLinkType"; // read only
    static constexpr K ChildLayout = "ChildLayout";
    // The same pairing as with the link type: "ChildLayout" is written, and this name is still
    // looked for in older maps.
    static constexpr K ChildrenLayout = "ChildrenLayout"; // read only
    static constexpr K ExtraParentSpacing = "ExtraParentSpacing";
    static constexpr K ExtraSiblingSpacing = "ExtraSiblingSpacing";
    static constexpr K TaskIsAllDay = "TaskIsAllDay";
    static constexpr K TaskIsMilestone = "TaskIsMilestone";
    static constexpr K TaskStartDate = "TaskStartDate";
    static constexpr K TaskStartDateActual = "TaskStartDateActual";
    static constexpr K TaskDueDate = "TaskDueDate";
    static constexpr K TaskDueDateActual = "TaskDueDateActual";
    static constexpr K TaskDuration = "TaskDuration";
    static constexpr K TaskDurationActual = "TaskDurationActual";
    static constexpr K TaskDurationUnit = "TaskDurationUnit";
    static constexpr K TaskCost = "TaskCost";
    static constexpr K TaskCostActual = "TaskCostActual";
    static constexpr K CreatedDateUtc = "CreatedDateUtc";
    static constexpr K DocEditedDateUtc = "DocEditedDateUtc";
    static constexpr K ExtraNotesEditedDateUtc = "ExtraNotesEditedDateUtc";
    static constexpr K DocEditorSelectStart = "DocEditorSelectStart";
    static constexpr K DocEditorSelectLen = "DocEditorSelectLen";
    static constexpr K DocCharCount = "DocCharCount";
    static constexpr K DocWordCount = "DocWordCount";
    static constexpr K TargetWordCount = "TargetWordCount";
    static constexpr K TargetCharCount = "TargetCharCount";
    static constexpr K PublishOrNot = "PublishOrNot";
    static constexpr K BreakType = "BreakType";
    static constexpr K FirstChildObjId = "FirstChildObjId";
    static constexpr K NextSiblingObjId = "NextSiblingObjId";
    static constexpr K PrevSiblingObjId = "PrevSiblingObjId";
    static constexpr K Tags = "Tags";
    // Older maps could also keep the status as an icon, marked by the group value
    // TaskStatusIconGroup, so this attribute is not the one old form of it.
    static constexpr K TaskStatus = "TaskStatus"; // read only
    static constexpr K TaskPriority = "TaskPriority"; // read only
    static constexpr K TaskContext = "TaskContext"; // read only ("DocVer" 1 or less)
    // "DocVer" picks the name: with 1 the reader looks for "TaskContext", with 2 for this one. The
    // version on "MindMap" must therefore be known before a topic is read.
    static constexpr K Context = "Context"; // read only ("DocVer" above 1)

    // ---- Fonts ("Topic", "ExtraLink") ----
    static constexpr K FontName = "FontName";
    static constexpr K FontColor = "FontColor";
    static constexpr K FontCharset = "FontCharset";
    // Positive values are points, negative ones a character height in pixels, so the sign must
    // survive reading and writing. MmMaxFontSize gives the limit, 1638.
    static constexpr K FontSize = "FontSize";
    static constexpr K FontPitch = "FontPitch";
    static constexpr K FontStyle = "FontStyle";

    // ---- Topic parts ----
    static constexpr K Caption = "Caption"; // also "ExtraLink"
    static constexpr K Url = "Url";
    static constexpr K Default = "Default";
    static constexpr K Image = "Image";
    static constexpr K ImageAlpha = "ImageAlpha";
    static constexpr K ImageDrawMode = "ImageDrawMode";
    static constexpr K ImageCombineMode = "ImageCombineMode";
    static constexpr K ImageWidth = "ImageWidth";
    static constexpr K ImageHeight = "ImageHeight";
    static constexpr K IconGroupName = "IconGroupName";
    static constexpr K IconName = "IconName";
    static constexpr K IconAlpha = "IconAlpha";
    static constexpr K UserIconGroup = "UserIconGroup";
    static constexpr K Icon = "Icon";
    // "IconGroupName" values of older versions that kept task status and
    // priority as icons; such an icon ends the topic's icon list.
    static constexpr K TaskStatusIconGroup = "~*GtdCntxt@#";
    // Like the constant before it, this is a value to compare with the text of "IconGroupName",
    // not a name to look up: ReadName would refuse its '~' at the start of a name.
    static constexpr K TaskPriorityIconGroup = "~*TskPrrt@#";
    static constexpr K ExtraNotes = "ExtraNotes";
    static constexpr K FileName = "FileName";
    static constexpr K AttachFileName = "AttachFileName";
    static constexpr K Attach = "Attach";

    // ---- "ParentLink" and "ExtraLink" ----
    static constexpr K StartCap = "StartCap";
    static constexpr K EndCap = "EndCap";
    static constexpr K Color = "Color"; // also "IconItem"
    static constexpr K DashStyle = "DashStyle";
    static constexpr K SourceGlyphObjId = "SourceGlyphObjId";
    static constexpr K TargetGlyphObjId = "TargetGlyphObjId";
    // Begins with small letters in the file as well. Case counts in the lookup, so
    // "MmParentLinkType" would not be found.
    static constexpr K mmParentLinkType = "mmParentLinkType";
    static constexpr K SourcePointX = "SourcePointX";
    static constexpr K SourcePointY = "SourcePointY";
    static constexpr K TargetPointX = "TargetPointX";
    static constexpr K TargetPointY = "TargetPointY";
    static constexpr K LinkType = "LinkType";
    static constexpr K TaskDependType = "TaskDependType";
    static constexpr K SourceCtrlPointX = "SourceCtrlPointX";
    static constexpr K SourceCtrlPointY = "SourceCtrlPointY";
    static constexpr K TargetCtrlPointX = "TargetCtrlPointX";
    static constexpr K TargetCtrlPointY = "TargetCtrlPointY";

    // ---- "IconGroup" and "IconItem" ----
    static constexpr K Name = "Name";
    // Short names like this one and "Index" do not tell their element, so the code that asks for
    // them has to know which element it stands on.
    static constexpr K Type = "Type";
    static constexpr K Code = "Code";
    static constexpr K Index = "Index";
};

// A name of the table as Qt text.
constexpr QLatin1StringView MmKeyText(std::string_view aKey)
{
    // Wraps the characters without copying them and takes the length from the view, so "Topic"
    // gives 5 and no terminating zero is needed. The result must not outlive the characters of
    // aKey, which the literals of the table satisfy. aKey has to be ASCII: a UTF-8 sequence would
    // be read as separate Latin-1 characters.
    return QLatin1StringView(aKey.data(), qsizetype(aKey.size()));
}
