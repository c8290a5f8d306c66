#include "kz/widgets/KzMessageBoxFitU.h"
#include "kz/widgets/KzKeysBackU.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <array>

namespace {

const QChar kEllipsis(0x2026);

// The controls that had the keys, the latest first. A control that goes, or
// whose window hides, drops out of reach by itself (KzFocusBeforeModal skips it).
class TKzFocusHistory : public QObject {
public:
    static constexpr std::size_t Depth = 8;

    static TKzFocusHistory& Instance()
    {
        static TKzFocusHistory* inst = new TKzFocusHistory(qApp);
        return *inst;
    }

    QWidget* Latest() const
    {
        for (const QPointer<QWidget>& w : FWidgets)
            if (w && w->isVisible() && w->isEnabled())
                return w.data();
        return nullptr;
    }

private:
    explicit TKzFocusHistory(QObject* aParent)
        : QObject(aParent)
    {
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* aNow) { Push(aNow); });
    }

    void Push(QWidget* aWidget)
    {
        if (!aWidget)
            return;
        auto it = std::find(FWidgets.begin(), FWidgets.end(), aWidget);
        if (it == FWidgets.end())
            it = FWidgets.end() - 1;
        std::rotate(FWidgets.begin(), it, it + 1);
        FWidgets.front() = aWidget;
    }

    std::array<QPointer<QWidget>, Depth> FWidgets;
};

// The history listens from the application's start, before the first box.
void StartFocusHistory()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        TKzFocusHistory::Instance();
}
Q_COREAPP_STARTUP_FUNCTION(StartFocusHistory)

// The rows a line takes at the wrap width, counted generously: words wrap
// before the edge, so a line fills less than the whole width.
int RowsOf(const QFontMetrics& aMetrics, const QString& aLine, int aWrap)
{
    if (aLine.isEmpty())
        return 1;
    return 1 + int(qint64(aMetrics.horizontalAdvance(aLine)) * 5 / 4 / aWrap);
}

// Runs of characters without a blank wider than aWrap get a break
// opportunity (a zero-width space) before they reach it: a box widens for
// a word it cannot break, up to the screen's width.
QString BreakLongWords(const QString& aText, const QFontMetrics& aMetrics, int aWrap)
{
    const QChar breakHere(0x200B);
    QString out;
    int run = 0;
    for (const QChar c : aText) {
        if (c.isSpace() || c == breakHere) {
            run = 0;
        } else {
            const int w = aMetrics.horizontalAdvance(c);
            if (run > 0 && run + w > aWrap * 9 / 10) {
                out += breakHere;
                run = 0;
            }
            run += w;
        }
        out += c;
    }
    return out;
}

} // namespace

int KzMessageWrapWidth(const QRect& aScreen)
{
    // The box's icon and margins take about 100 pixels of its width.
    return std::max(150, std::min(aScreen.width() / 2, 500) - 100);
}

QString KzFitMessageText(const QString& aText, const QFont& aFont, const QRect& aScreen)
{
    const QFontMetrics fm(aFont);
    const int wrap = KzMessageWrapWidth(aScreen);
    const int maxRows = std::max(3, aScreen.height() / 2 / std::max(1, fm.lineSpacing()));
    // A line is measured on as many characters as could fill the rows at
    // all, so that a line of millions is never laid out whole.
    const qsizetype probe = qsizetype(maxRows) * std::max(1, wrap / std::max(1, fm.averageCharWidth() / 2));
    QStringList kept;
    int rows = 0;
    bool cut = false;
    qsizetype from = 0;
    while (from <= aText.size()) {
        qsizetype end = from;
        while (end < aText.size() && aText[end] != QLatin1Char('\n') && aText[end] != QLatin1Char('\r'))
            ++end;
        const int room = maxRows - rows;
        if (room <= 0) {
            cut = true;
            break;
        }
        const qsizetype length = end - from;
        const QString line = aText.mid(from, std::min(length, probe));
        const int need = length <= probe ? RowsOf(fm, line, wrap) : room + 1;
        if (need <= room) {
            kept << line;
            rows += need;
        } else {
            // The longest start of the line that fits, with the ellipsis.
            qsizetype lo = 0;
            qsizetype hi = line.size();
            while (lo < hi) {
                const qsizetype mid = (lo + hi + 1) / 2;
                if (RowsOf(fm, line.left(mid) + kEllipsis, wrap) <= room)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            kept << line.left(lo) + kEllipsis;
            cut = true;
            break;
        }
        if (end >= aText.size())
            break;
        // "\r\n" is one break.
        from = end
            + ((aText[end] == QLatin1Char('\r') && end + 1 < aText.size()
                   && aText[end + 1] == QLatin1Char('\n'))
                    ? 2
                    : 1);
    }
    if (cut && !kept.last().endsWith(kEllipsis))
        kept.last() += kEllipsis;
    const QString fitted = cut ? kept.join(QLatin1Char('\n')) : aText;
    return BreakLongWords(fitted, fm, wrap);
}

QWidget* KzFocusBeforeModal()
{
    if (QWidget* now = QApplication::focusWidget())
        return now;
    return TKzFocusHistory::Instance().Latest();
}

TKzFocusReturn::TKzFocusReturn()
    : FControl(KzFocusBeforeModal())
{
}

TKzFocusReturn::~TKzFocusReturn() { Restore(); }

bool TKzFocusReturn::Restore()
{
    if (FDone)
        return false;
    FDone = true;
    // At once: the control is its window's focus, the window Qt's active one
    // and the window system's keyboard goes there (see KzKeysBackU.h).
    return KzGiveKeysBackTo(FControl.data(), nullptr);
}
