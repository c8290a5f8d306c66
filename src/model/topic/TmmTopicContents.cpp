// Topic contents: notes, icons, picture, relationship lines, tags, the topic
// document and the background taken from the frame. Hyperlinks and
// attachments are in TmmTopicAttachments.cpp.
//
// These operations change the topic directly; undo, where there is one, is
// the business of the commands that call them.

#include "model/topic/TmmTopic.h"

#include "kz/KzDateTimeUtilsU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"
#include "platform/rtf/mtRtfUtils.h"
#include "platform/rtf/mtRtfWriter.h"

#include <QFile>
#include <QTextDocument>

#include <algorithm>
#include <optional>

namespace {
constexpr const char* kTopicContentsUnit = "src/model/TmmTopic";

// Notes files larger than this are refused: notes are typed text, and the
// whole file is held in memory twice while it is converted.
constexpr qint64 MaxNotesFileBytes = 64 * 1024 * 1024;

// Plain text as the notes keep it: lines separated by CR LF.
QString NotesPlainText(const QString& aText)
{
    QString s = aText;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    s.replace(QChar(0x2029), u'\n');
    s.replace(QChar(0x2028), u'\n');
    s.replace(u'\n', QStringLiteral("\r\n"));
    return s;
}
} // namespace

// ---------------------------------------------------------------- notes

bool TmmTopic::HasExtraNotes() const
{
    return !FExtraNotesText.isEmpty() || (FExtraNotes && !FExtraNotes->isEmpty());
}

bool TmmTopic::AddExtraNotes(const QByteArray& aStream, const QString& aText)
{
    if (&aStream == FExtraNotes.get() && aText == FExtraNotesText)
        return false;
    FExtraNotesText = aText;
    if (FExtraNotes) {
        if (&aStream != FExtraNotes.get())
            *FExtraNotes = aStream;
    } else {
        FExtraNotes = std::make_unique<QByteArray>(aStream);
    }
    if (!IsLoading())
        UpdateIndicatorIcons(true);
    FExtraNotesEditedDateUtc = TKzDateTimeUtils::NowUtc();
    Changed(true);
    return true;
}

void TmmTopic::ClearExtraNotes()
{
    FExtraNotes.reset();
    FExtraNotesText.clear();
    UpdateIndicatorIcons(true);
    FExtraNotesEditedDateUtc = TKzDateTimeUtils::NowUtc();
    Changed(true);
}

bool TmmTopic::LoadExtraNotesFromRtf(const QString& aFileName)
{
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxNotesFileBytes)
        return false;
    QByteArray bytes = f.read(MaxNotesFileBytes + 1);
    if (f.error() != QFileDevice::NoError || bytes.size() > MaxNotesFileBytes)
        return false;
    QString plain;
    if (IsRtfText(QByteArrayView(bytes))) {
        plain = RtfToPlainText(bytes);
    } else {
        // Not rich text: the file's text becomes the notes, kept as RTF.
        plain = QString::fromUtf8(bytes);
        QTextDocument doc;
        doc.setPlainText(plain);
        bytes = TmtRtfWriter::Write(&doc);
    }
    // The stream is replaced, never appended to: two RTF documents in one
    // stream would show only the first.
    if (FExtraNotes)
        *FExtraNotes = std::move(bytes);
    else
        FExtraNotes = std::make_unique<QByteArray>(std::move(bytes));
    FExtraNotesText = NotesPlainText(plain);
    FExtraNotesEditedDateUtc = TKzDateTimeUtils::NowUtc();
    return true;
}

// ---------------------------------------------------------------- icons

void TmmTopic::EnsureIconListCreate()
{
    if (!FIcons)
        FIcons = std::make_unique<TmmIconList>(true, this);
}

int TmmTopic::GetIconCount() const { return FIcons ? FIcons->Count() : 0; }

TmmIcon* TmmTopic::FindIconByGroupAndName(const QString& aGroup, const QString& aFileName) const
{
    return HasIcon() ? FIcons->FindIconByGroupAndName(aGroup, aFileName) : nullptr;
}

TmmIcon* TmmTopic::ExtractIcon(TmmIcon* aIcon) { return FIcons ? FIcons->Extract(aIcon) : nullptr; }

TmmIcon* TmmTopic::GetSelectedIcon() const
{
    if (!FMindMap)
        return nullptr;
    const int i = FMindMap->GetSelectedIconIdxOfSelectedTopic();
    return i >= 0 && i < GetIconCount() ? FIcons->Items(i) : nullptr;
}

TmmIcon* TmmTopic::GetIconAtCurrMousePos() const
{
    const int i = FIconIdxAtCurrMousePos;
    return i >= 0 && i < GetIconCount() ? FIcons->Items(i) : nullptr;
}

QString TmmTopic::GetIconNameByIconGroupType(TmmUserIconGroupType AIconGroupType) const
{
    return FIcons ? FIcons->FindIconNameByIconGroupType(AIconGroupType) : QString();
}

// ---------------------------------------------------------------- picture

bool TmmTopic::AddImage(const QString& aFileName)
{
    if (FImage) {
        if (!FImage->LoadFromFile(aFileName))
            return false;
    } else {
        // Loaded before it is given to the topic: a file that cannot be read
        // leaves the topic without an empty picture (and its margins as they were).
        auto image = std::make_unique<TmmTopicImage>();
        if (!image->LoadFromFile(aFileName))
            return false;
        SetImage(std::move(image));
    }
    if (!IsLoading())
        CalcMarginAndSize();
    return true;
}

void TmmTopic::SetImagePixelWidth(int aWidth)
{
    if (!FImage)
        return;
    FImage->SetWidth(aWidth);
    Changed(true);
}

void TmmTopic::SetImagePixelHeight(int aHeight)
{
    if (!FImage)
        return;
    FImage->SetHeight(aHeight);
    Changed(true);
}

// ---------------------------------------------------------------- relationship lines

void TmmTopic::AddExtraLink(TmmExtraLink* aLink)
{
    mtAssert(aLink != nullptr, kTopicContentsUnit, __LINE__);
    mtAssert(
        aLink->GetSourceGlyph() == this || aLink->GetTargetGlyph() == this, kTopicContentsUnit, __LINE__);
    if (!FExtraLinks)
        FExtraLinks = std::make_unique<TmmExtraLinkList>(FDoc, false);
    // A line that joins the topic at both ends is listed once.
    if (!FExtraLinks->Contains(aLink))
        FExtraLinks->Add(aLink);
    Changed(true);
}

void TmmTopic::ExtractExtraLink(TmmExtraLink* aLink)
{
    mtAssert(aLink != nullptr, kTopicContentsUnit, __LINE__);
    if (!FExtraLinks)
        return;
    FExtraLinks->Extract(aLink);
    if (FExtraLinks->IsEmpty())
        FExtraLinks.reset();
    Changed(true);
}

// ---------------------------------------------------------------- tags

bool TmmTopic::HasAnyTextTags() const { return FTags->Count() > 0; }

void TmmTopic::SetTags(const QStringList& aTags)
{
    std::optional<TmtUpdateScope> scope;
    if (FDoc)
        scope.emplace(FDoc);
    FTags->Clear();
    FTags->AddStrings(aTags);
}

bool TmmTopic::AddTag(const QString& aTag)
{
    std::optional<TmtUpdateScope> scope;
    if (FDoc)
        scope.emplace(FDoc);
    if (FTags->ContainsTag(aTag))
        return false;
    FTags->Add(aTag);
    return true;
}

bool TmmTopic::RemoveTag(const QString& aTag)
{
    std::optional<TmtUpdateScope> scope;
    if (FDoc)
        scope.emplace(FDoc);
    const int i = FTags->IndexOf(aTag);
    if (i < 0)
        return false;
    FTags->Delete(i);
    return true;
}

// ---------------------------------------------------------------- topic document

void TmmTopicDocument::EnsureDocContentObjectIsCreated()
{
    if (!FDocContent)
        FDocContent = std::make_unique<QByteArray>();
}

bool TmmTopicDocument::TargetWordCountIsSetButNotAchieved() const
{
    return FTargetWordCount > 0 && FDocWordCount < FTargetWordCount;
}

bool TmmTopicDocument::TargetCharCountIsSetButNotAchieved() const
{
    return FTargetCharCount > 0 && FDocCharCount < FTargetCharCount;
}

void TmmTopicDocument::AssignDocument(const TmmTopicDocument& aSource)
{
    FDocEditedDateUtc = aSource.FDocEditedDateUtc;
    FDocWordCount = aSource.FDocWordCount;
    FDocCharCount = aSource.FDocCharCount;
    FTargetWordCount = aSource.FTargetWordCount;
    FTargetCharCount = aSource.FTargetCharCount;
    FPublishOrNot = aSource.FPublishOrNot;
    FExportTopicAsHeading = aSource.FExportTopicAsHeading;
    FBreakType = aSource.FBreakType;
    if (aSource.FDocContent) {
        if (FDocContent)
            *FDocContent = *aSource.FDocContent;
        else
            FDocContent = std::make_unique<QByteArray>(*aSource.FDocContent);
    }
}

// ---------------------------------------------------------------- background

void TmmTopic::SetTransparentBgColorByFrameColor(int aTransparency)
{
    // An unfilled topic stays unfilled.
    if (FBgColor == clNone32 || IsRoot() || IsFloating())
        return;
    if (FFrameType != sftUnderLine) {
        const auto alpha = uint8_t(std::clamp(aTransparency, 0, 255));
        const TColor32 frame = GetFrameColor();
        SetBgColor(Color32(RedComponent(frame), GreenComponent(frame), BlueComponent(frame), alpha));
    } else if (FMindMap) {
        SetBgColor(FMindMap->GetBgColor());
    }
}
