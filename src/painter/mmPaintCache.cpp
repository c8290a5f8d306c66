#include "painter/mmPaintCache.h"

#include "model/mtCommonTypesU_Icons.h"

#include <QHash>
#include <algorithm>

const QImage& TmmScaledPicture::Get(const QImage& aSource, const QSize& aSize)
{
    const qint64 key = aSource.cacheKey();
    if (key != SourceKey || aSize != Size || Image.isNull() != aSource.isNull()) {
        SourceKey = key;
        Size = aSize;
        if (aSource.isNull() || aSize.isEmpty())
            Image = QImage();
        else if (aSource.size() == aSize)
            Image = aSource.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        else
            Image = aSource.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(aSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return Image;
}

TmmCachedText& TmmTopicPaintData::Tag(size_t aIdx)
{
    while (Tags.size() <= aIdx)
        Tags.push_back(std::make_unique<TmmCachedText>());
    return *Tags[aIdx];
}

TmmPaintCache::TmmPaintCache() = default;
TmmPaintCache::~TmmPaintCache() = default;

size_t TmmPaintCache::TIconKeyHash::operator()(const TIconKey& k) const
{
    return qHashMulti(0, quintptr(k.Groups), k.GroupType, k.Name, k.Size);
}

TmmTopicPaintData& TmmPaintCache::ForTopic(const TmtGlyph* aTopic, float aZoom)
{
    TTopicSlots& slots = FTopics[aTopic];
    size_t pick = TTopicSlots::Count;
    for (size_t i = 0; i < TTopicSlots::Count && pick == TTopicSlots::Count; ++i)
        if (slots.Data[i] && slots.Zoom[i] == aZoom)
            pick = i;
    if (pick == TTopicSlots::Count) {
        // A new zoom: an empty slot, else the one drawn longest ago.
        pick = 0;
        for (size_t i = 0; i < TTopicSlots::Count; ++i) {
            if (!slots.Data[i]) {
                pick = i;
                break;
            }
            if (slots.Data[i]->LastPass < slots.Data[pick]->LastPass)
                pick = i;
        }
    }
    std::unique_ptr<TmmTopicPaintData>& slot = slots.Data[pick];
    if (!slot)
        slot = std::make_unique<TmmTopicPaintData>();
    // Data taken over from another zoom is rebuilt item by item: every item
    // records the inputs it was built from.
    slots.Zoom[pick] = aZoom;
    slot->LastPass = FPass;
    return *slot;
}

bool TmmPaintCache::TTopicSlots::UsedIn(uint64_t aPass) const
{
    for (const auto& d : Data)
        if (d && d->LastPass == aPass)
            return true;
    return false;
}

QImage TmmPaintCache::IconImage(
    const TmmIconGroupList* aGroups, int aGroupType, const QString& aIconName, int aSize)
{
    if (!aGroups || aSize <= 0)
        return {};
    const TIconKey key { aGroups, aGroupType, aIconName, aSize };
    const auto it = FIcons.find(key);
    if (it != FIcons.end())
        return it->second;
    QImage image;
    const TmmIconItem* item
        = aGroups->FindIconInGroups(static_cast<TmmUserIconGroupType>(aGroupType), aIconName);
    if (item)
        image = TmtIconFontImageList::RenderGlyph(
            item->IconCode(), item->Color(), aSize, QString::fromLatin1(IconFontDesktopName));
    FIcons.emplace(key, image);
    return image;
}

void TmmPaintCache::Forget(const TmtGlyph* aGlyph) { FTopics.erase(aGlyph); }

void TmmPaintCache::ForgetIcons() { FIcons.clear(); }

void TmmPaintCache::Clear()
{
    FTopics.clear();
    FIcons.clear();
}

void TmmPaintCache::BeginPass() { ++FPass; }

void TmmPaintCache::EndPass(size_t aVisited)
{
    if (FTopics.size() <= std::max<size_t>(4096, aVisited * 4))
        return;
    for (auto it = FTopics.begin(); it != FTopics.end();) {
        if (!it->second.UsedIn(FPass))
            it = FTopics.erase(it);
        else
            ++it;
    }
}
