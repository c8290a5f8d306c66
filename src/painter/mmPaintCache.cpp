/*
 * Keeps per-topic drawing data and rendered icon glyphs, and fills each entry when it is first
 * asked for. A drawing runs between BeginPass and EndPass: ForTopic stamps the data it hands out
 * with the current pass number, and EndPass uses that stamp to choose what to drop. Icons carry no
 * stamp and stay until ForgetIcons or Clear.
 */
#include "painter/mmPaintCache.h"

#include "model/types/mtCommonTypesU_Icons.h"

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
    // Each text has its own allocation, so references handed out earlier survive the vector's
    // growth.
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

TmmTopicPaintData& TmmPaintCache::ForTopic(const TmtGlyph* aTopic)
{
    std::unique_ptr<TmmTopicPaintData>& data = FTopics[aTopic];
    if (!data)
        data = std::make_unique<TmmTopicPaintData>();
    data->LastPass = FPass;
    return *data;
}

QImage TmmPaintCache::IconImage(
    const TmmIconGroupList* aGroups, int aGroupType, const QString& aIconName, int aSize)
{
    if (!aGroups || aSize <= 0)
        return {};
    // The key holds the catalogue's address, not its content: an icon recoloured in place still
    // finds its old picture until ForgetIcons.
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
    // A null image is stored too, so an unknown name is searched for only once.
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
    // With 500 visited topics the limit is 4096; with 2000 it is 8000.
    if (FTopics.size() <= std::max<size_t>(4096, aVisited * 4))
        return;
    for (auto it = FTopics.begin(); it != FTopics.end();) {
        if (it->second->LastPass != FPass)
            it = FTopics.erase(it);
        else
            ++it;
    }
}
