#include "shell/chrome/mtWindowStateCheckU.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtEndian>

namespace {

// The markers of Qt's record (qmainwindowlayout_p.h, qdockarealayout_p.h,
// qtoolbararealayout_p.h; unchanged since Qt 5).
constexpr qint32 VersionMarker = 0xff;
constexpr quint8 DockWidgetStateMarker = 0xfd;
constexpr quint8 FloatingDockWidgetTabMarker = 0xf9;
constexpr quint8 ToolBarStateMarker = 0xfe;
constexpr quint8 ToolBarStateMarkerEx = 0xfc;
// Inside a dock area.
constexpr quint8 SequenceMarker = 0xfc;
constexpr quint8 TabMarker = 0xfa;
constexpr quint8 WidgetMarker = 0xfb;
constexpr quint8 StateFlagVisible = 1;
constexpr quint8 StateFlagFloating = 2;
// QInternal::DockCount: left, right, top, bottom.
constexpr qint32 DockCount = 4;

// What a window of this program can hold; anything beyond is damage. A
// coordinate or size in pixels stays within what the window system can
// address at all (X11 coordinates are 16-bit); a window has a few dozen
// panels and tool bars. A floating panel or tool bar is a window of its own:
// it is never larger than the screens together (TStateReader::FScreens).
constexpr qint32 MaxExtent = 0x7fff;
constexpr qint32 MaxRowItems = 256; // in one row, one tab group or one tool bar line
constexpr int MaxStateEntries = 1024; // panels, placeholders and tool bars in all
constexpr int MaxRowDepth = 16; // rows and tab groups nested in each other
constexpr quint32 MaxNameBytes = 2 * 1024; // an object name, UTF-16

class TStateReader {
public:
    TStateReader(const QByteArray& aBytes, const QSize& aScreens)
        : FBytes(aBytes)
        , FScreens(aScreens)
    {
    }

    TmtWindowStateVerdict Check(int aVersion, QString* aWhy)
    {
        if (FBytes.isEmpty())
            Fail(QStringLiteral("it is empty"));
        if (Int() != VersionMarker)
            Fail(QStringLiteral("it does not start as a window layout does"));
        const qint32 version = Int();
        if (FWhy.isEmpty() && version != aVersion)
            return TmtWindowStateVerdict::OtherVersion;
        bool docks = false;
        bool toolBars = false;
        while (FWhy.isEmpty() && FAt < FBytes.size()) {
            const quint8 marker = Byte();
            if (marker == DockWidgetStateMarker && !docks) {
                docks = true;
                DockAreas();
            } else if (marker == FloatingDockWidgetTabMarker) {
                Rect(true, "floating group of panels");
                Row(0);
            } else if ((marker == ToolBarStateMarker || marker == ToolBarStateMarkerEx) && !toolBars) {
                toolBars = true;
                ToolBars(marker == ToolBarStateMarkerEx);
            } else
                Fail(QStringLiteral("an unknown part (marker %1) at byte %2").arg(marker).arg(FAt - 1));
        }
        if (FWhy.isEmpty())
            return TmtWindowStateVerdict::Sound;
        if (aWhy)
            *aWhy = FWhy;
        return TmtWindowStateVerdict::Damaged;
    }

private:
    void Fail(const QString& aWhy)
    {
        if (FWhy.isEmpty())
            FWhy = aWhy;
    }
    bool Take(qsizetype aBytes)
    {
        if (!FWhy.isEmpty())
            return false;
        if (FBytes.size() - FAt < aBytes) {
            Fail(QStringLiteral("it ends in the middle (after %1 bytes)").arg(FBytes.size()));
            return false;
        }
        FAt += aBytes;
        return true;
    }
    quint8 Byte() { return Take(1) ? quint8(FBytes[FAt - 1]) : 0; }
    qint32 Int() { return Take(4) ? qFromBigEndian<qint32>(FBytes.constData() + FAt - 4) : 0; }
    qint32 Ranged(qint32 aMin, qint32 aMax, const char* aWhat)
    {
        const qint32 v = Int();
        if (FWhy.isEmpty() && (v < aMin || v > aMax))
            Fail(QStringLiteral("a %1 of %2").arg(QLatin1String(aWhat)).arg(v));
        return v;
    }
    qint32 Coordinate(const char* aWhat) { return Ranged(-MaxExtent, MaxExtent, aWhat); }
    // A size of Qt's: -1 for "none", else 0 or more.
    qint32 Extent(const char* aWhat) { return Ranged(-1, MaxExtent, aWhat); }
    void Size(const char* aWhat)
    {
        Extent(aWhat);
        Extent(aWhat);
    }
    // The place of a floating window: x, y, width, height; or QRect's left,
    // top, right, bottom. Its size fits on the screens. The size is reckoned
    // in 64 bits: the corners of a damaged record may lie anywhere in 32.
    void Rect(bool aCorners, const char* aWhat)
    {
        const qint64 left = Coordinate(aWhat);
        const qint64 top = Coordinate(aWhat);
        qint64 width = 0;
        qint64 height = 0;
        if (aCorners) {
            width = Coordinate(aWhat) - left + 1;
            height = Coordinate(aWhat) - top + 1;
        } else {
            width = Extent(aWhat);
            height = Extent(aWhat);
        }
        WindowSize(width, height, aWhat);
    }
    void WindowSize(qint64 aWidth, qint64 aHeight, const char* aWhat)
    {
        if (FWhy.isEmpty() && (aWidth > FScreens.width() || aHeight > FScreens.height()))
            Fail(QStringLiteral("a %1 of %2 x %3 pixels").arg(QLatin1String(aWhat)).arg(aWidth).arg(aHeight));
    }
    // An object name: its byte count (0xffffffff: none), then UTF-16.
    QString Name()
    {
        const quint32 bytes = quint32(Int());
        if (!FWhy.isEmpty() || bytes == 0xffffffffu)
            return QString();
        if (bytes > MaxNameBytes || bytes % 2 != 0) {
            Fail(QStringLiteral("a panel name of %1 bytes").arg(bytes));
            return QString();
        }
        if (!Take(bytes))
            return QString();
        QString name(qsizetype(bytes / 2), Qt::Uninitialized);
        for (qsizetype i = 0; i < name.size(); ++i)
            name[i] = QChar(qFromBigEndian<quint16>(FBytes.constData() + FAt - bytes + 2 * i));
        return name;
    }
    bool Entry()
    {
        if (++FEntries > MaxStateEntries) {
            Fail(QStringLiteral("more than %1 panels and tool bars").arg(MaxStateEntries));
            return false;
        }
        return FWhy.isEmpty();
    }

    void DockAreas()
    {
        const qint32 count = Ranged(0, DockCount, "dock area count");
        bool seen[DockCount] = {};
        for (qint32 i = 0; i < count && FWhy.isEmpty(); ++i) {
            // Qt indexes its four dock areas with this value unchecked.
            const qint32 pos = Ranged(0, DockCount - 1, "dock area position");
            if (!FWhy.isEmpty())
                return;
            if (seen[pos]) {
                Fail(QStringLiteral("the dock area %1 twice").arg(pos));
                return;
            }
            seen[pos] = true;
            Size("dock area size");
            Row(0);
        }
        Size("size of the map area");
        for (int corner = 0; corner < 4; ++corner) {
            const qint32 area = Int();
            if (FWhy.isEmpty() && area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea
                && area != Qt::TopDockWidgetArea && area != Qt::BottomDockWidgetArea)
                Fail(QStringLiteral("a corner given to the dock area %1").arg(area));
        }
    }

    // A row of panels side by side or a group of tabbed panels, with rows and
    // groups nested in it.
    void Row(int aDepth)
    {
        if (aDepth > MaxRowDepth) {
            Fail(QStringLiteral("panels nested more than %1 deep").arg(MaxRowDepth));
            return;
        }
        const quint8 marker = Byte();
        if (FWhy.isEmpty() && marker != SequenceMarker && marker != TabMarker) {
            Fail(QStringLiteral("an unknown kind of dock row (marker %1)").arg(marker));
            return;
        }
        const qint32 current = marker == TabMarker ? Int() : -1;
        const quint8 orientation = Byte();
        if (FWhy.isEmpty() && orientation != Qt::Horizontal && orientation != Qt::Vertical) {
            Fail(QStringLiteral("a dock row of orientation %1").arg(orientation));
            return;
        }
        const qint32 count = Ranged(0, MaxRowItems, "count of panels in a dock row");
        if (FWhy.isEmpty() && (current < -1 || (current >= 0 && current >= count)))
            Fail(QStringLiteral("the current tab %1 of %2 tabs").arg(current).arg(count));
        for (qint32 i = 0; i < count && Entry(); ++i) {
            const quint8 kind = Byte();
            if (kind == WidgetMarker) {
                Name();
                const quint8 flags = Byte();
                if (FWhy.isEmpty() && (flags & ~(StateFlagVisible | StateFlagFloating)) != 0)
                    Fail(QStringLiteral("panel flags %1").arg(flags));
                if (flags & StateFlagFloating)
                    Rect(false, "floating panel");
                else {
                    Extent("panel position");
                    Extent("panel size");
                    Int(); // its least size, which Qt writes (up to 16777215) and never reads
                    Int();
                }
            } else if (kind == SequenceMarker) {
                Extent("row position");
                Extent("row size");
                Int(); // least size, as above
                Int();
                Row(aDepth + 1);
            } else if (FWhy.isEmpty())
                Fail(QStringLiteral("an unknown kind of dock item (marker %1)").arg(kind));
        }
    }

    void ToolBars(bool aExtended)
    {
        const qint32 lines = Ranged(0, MaxRowItems, "count of tool bar lines");
        for (qint32 l = 0; l < lines && FWhy.isEmpty(); ++l) {
            Ranged(0, DockCount - 1, "tool bar area");
            const qint32 count = Ranged(0, MaxRowItems, "count of tool bars in a line");
            for (qint32 i = 0; i < count && Entry(); ++i) {
                Name();
                Byte(); // shown (bit 0) and vertical when floating (bit 1)
                Coordinate("tool bar position");
                Extent("tool bar size");
                // The floating place, packed into 16-bit halves (the width
                // one bit short); bit 0: floating. The older record has no place.
                const quint32 place0 = quint32(Int());
                if (!aExtended)
                    continue;
                const quint32 place1 = quint32(Int());
                if (place0 & 1)
                    WindowSize(qint32((place0 >> 17) & 0xffff), qint32(place1 >> 16), "floating tool bar");
            }
        }
    }

    const QByteArray& FBytes;
    const QSize FScreens;
    qsizetype FAt = 0;
    int FEntries = 0;
    QString FWhy;
};

} // namespace

TmtWindowStateVerdict MtCheckMainWindowState(
    const QByteArray& aState, int aVersion, QString* aWhy, const QSize& aScreens)
{
    QSize screens = aScreens;
    if (screens.isEmpty()) {
        // The screens of this session together.
        QRect all;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            for (const QScreen* s : QGuiApplication::screens())
                all |= s->geometry();
        screens = all.isEmpty() ? QSize(MaxExtent, MaxExtent) : all.size();
    }
    return TStateReader(aState, screens.boundedTo(QSize(MaxExtent, MaxExtent))).Check(aVersion, aWhy);
}
