// Reading "mindmap.xml" written in chunks (see MmDeflateChunk): worker threads
// inflate the chunks and read each into records (topics converted, links and
// the icon groups kept for later), while the loading thread makes the map of
// the records in the order of the document. Nothing of the document is held
// longer than its piece takes to be read: the whole text never is.
//
// A piece is read on its own on the assumption that it begins between two
// children of the root (where the writer cuts). That holds for the first
// piece (it begins the document) and for every piece whose predecessor ended
// between two children, which its reading checks. Whatever breaks the chain
// (a piece that does not inflate, read or end cleanly, or a failure of its
// content) sends the rest of the load the way a document is read whole:
// "mindmap.xml" is extracted whole, checked against its CRC, and read on from
// where the last sound piece ended, so a damaged or foreign file fails (or
// reads) exactly as it does when read whole.

#include "storage/mmXmlStorerU.h"

#if __has_include("model/map/TMindMap.h")

#include "model/map/TMindMap.h"
#include "storage/mmParallelU.h"
#include "storage/mmXmlKeysU.h"
#include "storage/mmXmlStorerLoad.h"
#include "storage/mmZipDeflateU.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using K = TmmXmlKeys;

// One piece of the document as a worker left it.
struct TPiece {
    enum TKind : uint8_t { kTopic, kParentLink, kExtraLink, kIconGroups };
    bool Ok = false; // inflated, read, and ended between two children of the root
    bool Final = false; // ends the document
    int64_t End = 0; // where its chunk ends in the stored bytes
    int64_t Size = 0; // its text
    uint32_t Crc = 0;
    bool HasRoot = false;
    TmmOwnedAttrs Root; // the first piece: the root's attributes
    std::vector<std::pair<TKind, uint32_t>> Order;
    std::vector<TmmTopicRecord> Topics;
    std::vector<TmmOwnedAttrs> Links;
    std::vector<QByteArray> Raw; // elements read again whole (the icon groups)
    std::unique_ptr<TmmXmlStorer::TLoad::TTopicParse> Parse;
};

// Worker threads that read the pieces that begin at the candidate offsets,
// in order and at most Window ahead of the piece the loading thread waits for.
class TPieceReaders {
public:
    // aThreads readers.
    template <class TRead>
    TPieceReaders(size_t aCount, int aThreads, TRead aRead)
        : FPieces(aCount)
        , FState(aCount, 0)
    {
        const unsigned threads = unsigned(std::max(1, aThreads));
        FWindow = 3 * size_t(threads);
        for (unsigned t = 0; t < threads; ++t)
            FThreads.emplace_back([this, aRead] { Run(aRead); });
    }
    ~TPieceReaders()
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FStop = true;
        }
        FWake.notify_all();
        for (std::thread& t : FThreads)
            t.join();
    }
    TPieceReaders(const TPieceReaders&) = delete;
    TPieceReaders& operator=(const TPieceReaders&) = delete;

    // The piece at candidate aIndex, once read; the readers go on past it.
    TPiece& TakeWhenRead(size_t aIndex)
    {
        std::unique_lock<std::mutex> lock(FLock);
        FWanted = aIndex;
        FWake.notify_all();
        FDone.wait(lock, [&] { return FState[aIndex] == 2; });
        return FPieces[aIndex];
    }
    // Frees the pieces before aIndex (read or not: the chain passed them).
    void Drop(size_t aIndex)
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (size_t i = FDropped; i < aIndex && i < FPieces.size(); ++i)
            if (FState[i] == 2)
                FPieces[i] = TPiece();
        FDropped = std::max(FDropped, aIndex);
    }

private:
    template <class TRead> void Run(const TRead& aRead)
    {
        for (;;) {
            size_t i = 0;
            {
                std::unique_lock<std::mutex> lock(FLock);
                FWake.wait(
                    lock, [&] { return FStop || (FNext < FPieces.size() && FNext < FWanted + FWindow); });
                if (FStop)
                    return;
                // Candidates the chain already passed are not read.
                FNext = std::max(FNext, FDropped);
                if (FNext >= FPieces.size())
                    continue;
                i = FNext++;
                FState[i] = 1;
            }
            TPiece piece;
            aRead(i, piece);
            {
                std::lock_guard<std::mutex> lock(FLock);
                if (i >= FDropped)
                    FPieces[i] = std::move(piece);
                FState[i] = 2;
            }
            FDone.notify_all();
        }
    }

    std::vector<TPiece> FPieces;
    std::vector<int> FState; // 0 waiting, 1 being read, 2 read
    std::vector<std::thread> FThreads;
    std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FDone;
    size_t FNext = 0;
    size_t FWanted = 0;
    size_t FDropped = 0;
    size_t FWindow = 8;
    bool FStop = false;
};

} // namespace

void TmmXmlStorer::ReadDocumentInPieces(TLoad& L)
{
    const char* packed = L.XmlPacked;
    const int64_t packedSize = L.XmlPackedSize;
    const std::vector<int64_t>& starts = L.XmlChunkStarts;
    const int64_t declared = L.Zip->EntrySize(L.XmlIndex);
    const TLoad* load = &L;

    // A worker: inflate the chunk at candidate i and read it into records.
    const auto read = [=](size_t i, TPiece& p) {
        QByteArray text;
        if (!MmInflateChunkAt(packed, packedSize, starts, i, declared, text, p.End, p.Final))
            return;
        p.Size = text.size();
        p.Crc = MmCrc32(text.constData(), text.size());
        p.Parse = std::make_unique<TLoad::TTopicParse>(load);
        try {
            TmmXmlReader x(text, starts[i] == 0, p.Final, K::MindMap);
            text = QByteArray(); // the reader keeps the bytes
            if (starts[i] == 0) {
                if (x.Next() != TmmXmlReader::tkStartElement || !x.NameIs(K::MindMap))
                    return;
                p.HasRoot = true;
                p.Root = TmmOwnedAttrs(x.Attrs());
            }
            for (;;) {
                const TmmXmlReader::TToken t = x.Next();
                if (t == TmmXmlReader::tkEndPiece)
                    break;
                if (t == TmmXmlReader::tkEndElement && x.Depth() == 0) {
                    if (x.Next() != TmmXmlReader::tkEndDocument)
                        return;
                    break;
                }
                if (t != TmmXmlReader::tkStartElement)
                    continue;
                if (x.NameIs(K::Topic)) {
                    p.Order.push_back({ TPiece::kTopic, uint32_t(p.Topics.size()) });
                    TLoad::ParseTopic(*p.Parse, x, p.Topics.emplace_back());
                } else if (x.NameIs(K::ParentLink) || x.NameIs(K::ExtraLink)) {
                    p.Order.push_back({ x.NameIs(K::ParentLink) ? TPiece::kParentLink : TPiece::kExtraLink,
                        uint32_t(p.Links.size()) });
                    p.Links.emplace_back(x.Attrs());
                    x.SkipElement();
                } else if (x.NameIs(K::IconGroups)) {
                    const qsizetype from = x.TokenOffset();
                    x.SkipElement();
                    const std::string_view bytes = x.Bytes(from, x.Offset());
                    p.Order.push_back({ TPiece::kIconGroups, uint32_t(p.Raw.size()) });
                    p.Raw.push_back(QByteArray(bytes.data(), qsizetype(bytes.size())));
                } else {
                    x.SkipElement();
                }
            }
            p.Ok = true;
        } catch (const Exception&) {
            // Not a piece that reads on its own: the load goes on whole from here.
        }
    };

    // A reader per processor: the loading thread, which makes the map of the
    // pieces (a check makes nothing), waits for them whenever it is ahead.
    TPieceReaders readers(starts.size(), MmWorkerThreads(), read);
    int64_t pos = 0; // in the stored bytes
    qsizetype textPos = 0; // in the text
    int64_t total = 0;
    uint32_t crc = 0;
    // The rest of the document read whole, from where the chain stands.
    const auto readOnWhole = [&](std::exception_ptr aFailure) {
        const QByteArray xml = ExtractMapXml(L); // fails as a whole read fails
        if (aFailure)
            std::rethrow_exception(aFailure);
        ReadDocumentWhole(L, xml, textPos == 0 ? -1 : textPos);
    };
    for (;;) {
        const auto at = std::lower_bound(starts.begin(), starts.end(), pos);
        if (at == starts.end() || *at != pos)
            return readOnWhole(nullptr);
        const size_t index = size_t(at - starts.begin());
        readers.Drop(index);
        TPiece& p = readers.TakeWhenRead(index);
        if (!p.Ok || total + p.Size > declared)
            return readOnWhole(nullptr);
        try {
            if (p.HasRoot)
                ReadMapAttributes(L, p.Root.Attrs);
            for (const auto& [kind, k] : p.Order) {
                switch (kind) {
                case TPiece::kTopic:
                    L.ApplyTopic(p.Topics[k]);
                    p.Topics[k] = TmmTopicRecord(); // its memory goes now
                    break;
                case TPiece::kParentLink:
                    ReadParentLink(L, p.Links[k].Attrs);
                    break;
                case TPiece::kExtraLink:
                    ReadExtraLink(L, p.Links[k].Attrs);
                    break;
                case TPiece::kIconGroups: {
                    TmmXmlReader x(p.Raw[k]);
                    x.Next();
                    ReadIconGroups(L, x);
                    break;
                }
                }
            }
        } catch (const EmmXmlDtdError&) {
            throw;
        } catch (const Exception&) {
            // A damaged file fails as it does read whole: its CRC first.
            return readOnWhole(std::current_exception());
        }
        L.Arena.Adopt(std::move(p.Parse->Arena));
        // The document is most of a load: 2 to 60 percent.
        Progress(2 + int(58 * p.End / std::max<int64_t>(1, packedSize)));
        crc = total == 0 ? p.Crc : MmCrc32Combine(crc, p.Crc, p.Size);
        total += p.Size;
        textPos += qsizetype(p.Size);
        if (p.Final)
            break;
        pos = p.End;
    }
    // The pieces joined are the document the archive declares.
    if (total != declared || crc != L.Zip->EntryCrc(L.XmlIndex))
        return readOnWhole(nullptr);
    L.Zip->MarkRead(L.XmlIndex);
}

#endif
