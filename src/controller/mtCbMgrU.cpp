#include "controller/mtCbMgrU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "controller/mtControllerPrivU.h"
#include "controller/mtTopicTextU.h"
#include "kz/KzClipboardReadU.h"
#include "kz/KzWaitCursorU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mmSingletonU.h"
#include "model/types/mtBitmap32U.h"
#include "painter/mmPaintBuffer.h"
#include "platform/mtExceptions.h"
#include "platform/mtPictureReaderU.h"
#include "platform/mtScreenDpi.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TmtCbMgr* gCbMgr = nullptr;

// When the program ends (the application object goes), the manager stops
// watching and frees the kept copies, while the model's shared objects still
// exist.
void FinalizeManager()
{
    if (TmtCbMgr* mgr = TmtCbMgr::AccessInstance(0))
        mgr->CloseClipboard();
    TmtCbMgr::ReleaseInstance();
}

// The system clipboard; nullptr without a GUI application.
QClipboard* SystemClipboard()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}

const QLatin1String kCrLf("\r\n");

// A caption on one line: its line breaks become blanks (runs of blanks
// collapsed when aCollapse); the break after the last line adds none.
QString CaptionOnOneLine(const TmmTopic* aTopic, bool aCollapse)
{
    QString s = aTopic->GetTextNoLineBreak(QStringLiteral(" "), aCollapse);
    if (!aTopic->GetText().isEmpty() && s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// The part of the drawn view that shows the glyphs whose frame is aFrame (page
// pixels at the view's zoom), at most aMaxWidth pixels wide (0: no limit).
// The frame grows by one pixel on every side and is cut to the part of the
// page the buffer holds before the picture's size is taken, so a selection
// partly outside the view is neither stretched nor allowed to ask for a
// picture larger than the buffer. A null image when nothing of it is drawn.
QImage CutPicture(const TmmPaintBuffer& aBuffer, TRect aFrame, int aMaxWidth)
{
    if (aBuffer.IsEmpty())
        return {};
    aFrame.Left -= 1;
    aFrame.Top -= 1;
    aFrame.Right += 1;
    aFrame.Bottom += 1;
    const QPoint origin = aBuffer.Origin();
    TRect r { aFrame.Left - origin.x(), aFrame.Top - origin.y(), aFrame.Right - origin.x(),
        aFrame.Bottom - origin.y() };
    TmtHelperGeo::EnsureRectInsideBmp(aBuffer.Image().size(), r);
    const int w = r.Width();
    const int h = r.Height();
    if (w <= 0 || h <= 0)
        return {};
    int pw = w;
    int ph = h;
    if (aMaxWidth > 0 && aMaxWidth < w) {
        pw = aMaxWidth;
        ph = int(std::nearbyint(double(aMaxWidth) / w * h)); // half to even, as Round
    }
    if (pw <= 0 || ph <= 0)
        return {};
    QImage pic(pw, ph, QImage::Format_ARGB32);
    if (pic.isNull())
        return {};
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRect(0, 0, pw, ph), aBuffer.Image(), QRect(r.Left, r.Top, w, h));
    p.end();
    return pic;
}

} // namespace

const QString TmtCbMgr::TopicsMimeType = QStringLiteral("application/x-brindlecove-topics");
// With its terminating zero, as the marker has always been stored.
const QByteArray TmtCbMgr::TopicsMarker = QByteArray("topics are not really copied to the clipboard", 46);

// ------------------------------------------------------------------ life cycle

TmtCbMgr& TmtCbMgr::Instance() { return *AccessInstance(1); }

void TmtCbMgr::ReleaseInstance() { delete AccessInstance(0); }

TmtCbMgr* TmtCbMgr::AccessInstance(int aRequest)
{
    return mmAccessInstance(gCbMgr, aRequest, [] {
        auto* mgr = new TmtCbMgr(TCreateInstance {});
        static bool finalizerAdded = false;
        if (!finalizerAdded && QCoreApplication::instance()) {
            qAddPostRoutine(&FinalizeManager);
            finalizerAdded = true;
        }
        return mgr;
    });
}

TmtCbMgr::TmtCbMgr() { throw Exception(QStringLiteral("Access class TmtCbMgr through Instance only")); }

TmtCbMgr::TmtCbMgr(TCreateInstance)
{
    FPrivateMap = std::make_unique<TMindMap>(true, false);
    FKeptTopics = std::make_unique<TmmTopicList>(FPrivateMap.get(), false);
}

TmtCbMgr::~TmtCbMgr()
{
    QObject::disconnect(FWatch);
    FKeptTopics.reset();
    FPrivateMap.reset();
    if (gCbMgr == this)
        AccessInstance(2);
}

void TmtCbMgr::ClearKeptTopics()
{
    if (FKeptTopics->IsEmpty() && FPrivateMap->GetGlyphList()->IsEmpty())
        return;
    // A new map rather than freeing the copies one by one: the old map frees
    // all its glyphs in one linear pass.
    FKeptTopics.reset();
    FPrivateMap = std::make_unique<TMindMap>(true, false);
    FKeptTopics = std::make_unique<TmmTopicList>(FPrivateMap.get(), false);
}

// ------------------------------------------------------------------ watching

void TmtCbMgr::OpenClipboard()
{
    FOpened = true;
    // The text boxes' own pastes wait for another program no longer than
    // the program's pastes do, and say so when it does not answer.
    KzGuardTextBoxPastes([](TKzSelection aWhich) {
        mtHelper->MsgBoxErr(
            GetLangStr(aWhich == TKzSelection::Primary ? QStringLiteral("sSelectionNoAnswer")
                                                       : QStringLiteral("sClipboardNoAnswer")));
    });
    QObject::disconnect(FWatch);
    if (QClipboard* cb = SystemClipboard())
        FWatch = QObject::connect(cb, &QClipboard::dataChanged, cb, [this] { RefreshFlags(); });
    RefreshFlags();
}

void TmtCbMgr::CloseClipboard()
{
    ClearKeptTopics();
    QObject::disconnect(FWatch);
    FWatch = {};
    FOpened = false;
}

void TmtCbMgr::RefreshFlags()
{
    const QClipboard* cb = SystemClipboard();
    FOtherTextRead = false;
    FOtherPictureRead = false;
    FOtherText.clear();
    FOtherPicture = QImage();
    FOtherProgram = cb && KzClipboardHeldByOtherProgram();
    if (FOtherProgram) {
        // Asking the other program what it holds could hold the window: the
        // paste commands stay on, and a paste reads the content first.
        FHasTopics = false;
        ClearKeptTopics();
        FHasWideString = true;
        FHasAnsiString = true;
        FHasBitmap = true;
        if (OnClipboardDataChanged)
            OnClipboardDataChanged();
        return;
    }
    // Only this program's own copy is looked into; nobody holding the
    // clipboard (or a program taking it right now, told by the next notice)
    // is an empty one.
    const QMimeData* mime = cb ? KzClipboardOwnData() : nullptr;
    FHasTopics = mime && mime->hasFormat(TopicsMimeType);
    if (!FHasTopics)
        ClearKeptTopics(); // another program has replaced the clipboard: the copies are stale
    FHasWideString = mime && mime->hasText();
    FHasAnsiString = FHasWideString;
    FHasBitmap = mime && mime->hasImage();
    if (OnClipboardDataChanged)
        OnClipboardDataChanged();
}

bool TmtCbMgr::ReadOtherProgramsContent(bool aPicture)
{
    // Another program may have taken the clipboard after the last notice of
    // a change: Qt's clipboard would ask it, on the window's thread.
    if (!FOtherProgram && SystemClipboard() && KzClipboardHeldByOtherProgram())
        RefreshFlags();
    if (!FOtherProgram || (FOtherTextRead && (FOtherPictureRead || !aPicture)))
        return true;
    const bool picture = aPicture && !FOtherPictureRead;
    const TKzClipboardContent content
        = KzReadOtherProgramsClipboard(kcwText | (picture ? kcwPicture : kcwFormats));
    if (!content.Answered) {
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("sClipboardNoAnswer")));
        return false;
    }
    FOtherTextRead = true;
    FOtherText = content.Text;
    if (picture) {
        FOtherPictureRead = true;
        // Read by the bounded picture reader before a decoder sees the bytes.
        FOtherPicture = content.Picture.isEmpty()
            ? QImage()
            : TmtPictureReader::Read(content.Picture, TmtBitmap32::MaxSide, TmtBitmap32::MaxPixels);
    }
    FHasWideString = !FOtherText.isEmpty();
    FHasAnsiString = FHasWideString;
    // A picture not read yet may still be there.
    FHasBitmap = FOtherPictureRead ? !FOtherPicture.isNull()
                                   : content.Formats.filter(QStringLiteral("image/")).size() > 0;
    if (OnClipboardDataChanged)
        OnClipboardDataChanged();
    return true;
}

// ------------------------------------------------------------------ copying

bool TmtCbMgr::CopyToClipboard(const TmtGlyphList* aGlyphList, const TmmPaintBuffer* aDrawnBmp,
    float aDrawnZoomRate, bool includeChild, bool copyAsText, bool CopyAsBmp, bool CopyAsTmmTopics,
    int MaxBmpWidth)
{
    if (!aGlyphList)
        return false;
    TmmTopicList sources(nullptr, false);
    for (TmtGlyph* g : *aGlyphList)
        if (dynamic_cast<TmmTopic*>(g))
            sources.Add(g);
    if (sources.IsEmpty())
        return false;
    if (!FOpened)
        OpenClipboard();
    TKzWaitCursor wait(true);

    TRect frame = sources.GetFrameRect(TmtHelperGeo::PixPerInchX(), TmtScreenDpi::PixPerInchY());
    if (aDrawnZoomRate != 1)
        TmtHelperGeo::ZoomRect(frame, aDrawnZoomRate);

    ClearKeptTopics();
    {
        TmtUpdateScope scope(FPrivateMap.get());
        TmmAutoArrangeOff arrangeOff(FPrivateMap.get());
        FKeptTopics->DeepCopy(&sources, includeChild);
    }
    if (FKeptTopics->IsEmpty())
        return false;

    QClipboard* cb = SystemClipboard();
    if (!cb)
        return true; // no system clipboard: the copies are kept, nobody can ask for them
    auto mime = std::make_unique<QMimeData>();
    if (copyAsText)
        mime->setText(ConvertTopicListToWideString(FKeptTopics.get()));
    if (CopyAsBmp && aDrawnBmp) {
        const QImage pic = CutPicture(*aDrawnBmp, frame, MaxBmpWidth);
        if (!pic.isNull())
            mime->setImageData(pic);
    }
    if (CopyAsTmmTopics)
        mime->setData(TopicsMimeType, TopicsMarker);
    cb->setMimeData(mime.release());
    // The change signal may come later on some platforms; the flags must be
    // right when this returns.
    RefreshFlags();
    return true;
}

void TmtCbMgr::CopyBitmap32(const TmtBitmap32& aBmp32)
{
    QClipboard* cb = SystemClipboard();
    if (!cb || aBmp32.Empty())
        return;
    cb->setImage(aBmp32.Image());
    RefreshFlags();
}

// ------------------------------------------------------------------ text

QString TmtCbMgr::ConvertTopicListToWideString(const TmmTopicList* aTopicList)
{
    if (!aTopicList || aTopicList->IsEmpty())
        return {};
    const int minLevel = aTopicList->GetMinLevel();
    TmmTopicList tops(aTopicList->GetDoc(), false);
    aTopicList->GetTopLevelTopicList(&tops);
    tops.SortLeftTopicsOrder(false);
    QString out;
    for (qsizetype i = 0; i < tops.Count(); ++i) {
        const TmmTopic* t = tops.Items(i);
        out += CaptionOnOneLine(t, true) + kCrLf;
        out += ConvertTopicToWideString(t, minLevel);
    }
    return out;
}

QString TmtCbMgr::ConvertTopicToWideString(const TmmTopic* aTopic, int aMinLevel)
{
    if (!aTopic)
        return {};
    QString out;
    // Pre-order walk with an explicit stack (a deep branch cannot exhaust the
    // call stack): a topic's children are pushed so that they pop in the
    // order they are written.
    std::vector<const TmmTopic*> stack;
    std::vector<const TmmTopic*> kids;
    auto pushChildren = [&](const TmmTopic* t) {
        kids.clear();
        for (const TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
            kids.push_back(c);
        const bool shownReversed = t->GetLevel() >= 2 && t->GetSide() == msLeft;
        if (shownReversed)
            stack.insert(stack.end(), kids.begin(), kids.end());
        else
            stack.insert(stack.end(), kids.rbegin(), kids.rend());
    };
    pushChildren(aTopic);
    while (!stack.empty()) {
        const TmmTopic* c = stack.back();
        stack.pop_back();
        out += QString(2 * std::max(0, c->GetLevel() - aMinLevel), QLatin1Char(' '));
        out += CaptionOnOneLine(c, false);
        out += kCrLf;
        pushChildren(c);
    }
    return out;
}

void TmtCbMgr::ConvertWideStringToTopicList(const QString& aText, TmmTopicList* aOutTopicList)
{
    MtConvertWideStringToTopicList(aText, aOutTopicList);
}

// ------------------------------------------------------------------ reading

TmmTopicList* TmtCbMgr::GetAsTopics() const { return FHasTopics ? FKeptTopics.get() : nullptr; }

QString TmtCbMgr::GetAsAnsiString() { return GetAsWideString(); }

QString TmtCbMgr::GetAsWideString()
{
    if (!ReadOtherProgramsContent(false))
        return QString();
    if (FOtherProgram)
        return FOtherText;
    const QMimeData* own = SystemClipboard() ? KzClipboardOwnData() : nullptr;
    return own && (FHasWideString || FHasAnsiString) ? own->text() : QString();
}

QImage TmtCbMgr::GetAsBitmap()
{
    if (!ReadOtherProgramsContent(true))
        return QImage();
    if (FOtherProgram)
        return FOtherPicture;
    // Read by the bounded picture reader before a decoder sees the bytes
    // (Qt's own conversion would hand them over unchecked).
    const QMimeData* data = SystemClipboard() && FHasBitmap ? KzClipboardOwnData() : nullptr;
    return data ? TmtPictureReader::FromMimeData(*data, TmtBitmap32::MaxSide, TmtBitmap32::MaxPixels)
                : QImage();
}

std::unique_ptr<TmtBitmap32> TmtCbMgr::GetAsBitmap32()
{
    const QImage img = GetAsBitmap();
    // A picture from another program stays within the limits every outside
    // picture is held to.
    if (img.isNull() || img.width() > TmtBitmap32::MaxSide || img.height() > TmtBitmap32::MaxSide
        || qint64(img.width()) * img.height() > TmtBitmap32::MaxPixels)
        return nullptr;
    auto bmp = std::make_unique<TmtBitmap32>();
    bmp->SetImage(img);
    bmp->SetDrawMode(dmBlend);
    bmp->SetResamplerClassName(QString::fromLatin1(LinearResamplerClass));
    return bmp;
}
