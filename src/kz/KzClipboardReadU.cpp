#include "kz/KzClipboardReadU.h"

#include "kz/KzWaitCursorU.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

bool OnX11()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::platformName() == QLatin1String("xcb");
}

xcb_atom_t Atom(xcb_connection_t* c, const char* aName)
{
    xcb_intern_atom_reply_t* r
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(aName)), aName), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

QString AtomName(xcb_connection_t* c, xcb_atom_t aAtom)
{
    xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, aAtom), nullptr);
    if (!r)
        return QString();
    const QString name = QString::fromLatin1(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r));
    std::free(r);
    return name;
}

// Browsers hand over HTML in UTF-16 (with its byte order mark) as often as
// in UTF-8.
QByteArray HtmlAsUtf8(const QByteArray& aData)
{
    const bool utf16 = aData.startsWith("\xFF\xFE") || aData.startsWith("\xFE\xFF");
    if (!utf16)
        return aData;
    // The mark gives the byte order.
    QStringDecoder decode(QStringConverter::Utf16);
    return QString(decode(aData)).toUtf8();
}

struct TFreeEvent {
    void operator()(void* p) const { std::free(p); }
};
using TEvent = std::unique_ptr<xcb_generic_event_t, TFreeEvent>;

// One read of the clipboard over a connection of its own (ICCCM: the
// selection converted into a property of a window of ours, large data in
// increments).
class TClipboardRequest {
public:
    TClipboardRequest(int aTimeoutMs, const std::atomic<bool>& aCancel, TKzSelection aWhich)
        : FTimeoutMs(aTimeoutMs)
        , FCancel(aCancel)
        , FWhich(aWhich)
    {
    }
    ~TClipboardRequest()
    {
        if (FConn)
            xcb_disconnect(FConn);
    }

    TKzClipboardContent Run(unsigned aWant)
    {
        TKzClipboardContent out;
        if (!Connect())
            return out;
        QByteArray targets;
        xcb_atom_t type = XCB_ATOM_NONE;
        if (!Convert(FTargets, targets, type))
            return out;
        QList<xcb_atom_t> offered;
        if (type == XCB_ATOM_ATOM)
            for (qsizetype i = 0; i + 4 <= targets.size(); i += 4) {
                xcb_atom_t a;
                std::memcpy(&a, targets.constData() + i, 4);
                offered << a;
                out.Formats << AtomName(FConn, a);
            }
        // The data of the MIME type aFormat when offered (empty when not);
        // false when the owner did not answer.
        const auto fetch = [&](const QString& aFormat, QByteArray& aData) {
            const qsizetype at = out.Formats.indexOf(aFormat);
            return at < 0 || Convert(offered.at(at), aData, type);
        };
        if (aWant & kcwText) {
            const struct {
                const char* Name;
                bool Utf8;
            } kinds[] = { { "UTF8_STRING", true }, { "text/plain;charset=utf-8", true }, { "STRING", false },
                { "text/plain", false } };
            for (const auto& k : kinds) {
                const xcb_atom_t a = Atom(FConn, k.Name);
                if (a == XCB_ATOM_NONE || !offered.contains(a))
                    continue;
                QByteArray data;
                if (!Convert(a, data, type))
                    return out;
                if (data.isEmpty())
                    continue; // refused: the next kind
                if (data.endsWith('\0'))
                    data.chop(1);
                out.Text = k.Utf8 ? QString::fromUtf8(data) : QString::fromLatin1(data);
                break;
            }
        }
        if (aWant & kcwPicture) {
            QStringList kinds { QStringLiteral("image/png"), QStringLiteral("image/bmp"),
                QStringLiteral("image/jpeg"), QStringLiteral("image/gif") };
            for (const QString& f : std::as_const(out.Formats))
                if (f.startsWith(QLatin1String("image/")) && !kinds.contains(f))
                    kinds << f;
            for (const QString& f : std::as_const(kinds)) {
                QByteArray data;
                if (!fetch(f, data))
                    return out;
                if (data.isEmpty())
                    continue;
                out.Picture = data;
                out.PictureFormat = f;
                break;
            }
        }
        QStringList rich;
        if (aWant & kcwRich)
            rich << QStringLiteral("text/html") << QStringLiteral("text/rtf")
                 << QStringLiteral("application/rtf") << QStringLiteral("text/richtext")
                 << QStringLiteral("text/markdown");
        if (aWant & kcwFiles)
            rich << QStringLiteral("text/uri-list");
        for (const QString& f : std::as_const(rich)) {
            QByteArray data;
            if (!fetch(f, data))
                return out;
            if (!data.isEmpty())
                out.Rich.insert(f, f == QLatin1String("text/html") ? HtmlAsUtf8(data) : data);
        }
        out.Answered = true;
        return out;
    }

private:
    bool Connect()
    {
        FConn = xcb_connect(nullptr, nullptr);
        if (!FConn || xcb_connection_has_error(FConn))
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConn)).data;
        if (!screen)
            return false;
        FWindow = xcb_generate_id(FConn);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(FConn, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        FClipboard
            = FWhich == TKzSelection::Primary ? xcb_atom_t(XCB_ATOM_PRIMARY) : Atom(FConn, "CLIPBOARD");
        FTargets = Atom(FConn, "TARGETS");
        FIncr = Atom(FConn, "INCR");
        FProperty = Atom(FConn, "BRINDLECOVE_CLIPBOARD_READ");
        return FClipboard != XCB_ATOM_NONE && FTargets != XCB_ATOM_NONE && FProperty != XCB_ATOM_NONE;
    }

    // The next event aWanted accepts, awaited at most the timeout; nullptr
    // when none comes (or the read is given up).
    template <typename TPred> TEvent WaitFor(TPred aWanted)
    {
        QElapsedTimer since;
        since.start();
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(FConn)) {
                TEvent ev(e);
                if (aWanted(ev.get()))
                    return ev;
            }
            if (xcb_connection_has_error(FConn) || FCancel.load())
                return nullptr;
            const qint64 left = FTimeoutMs - since.elapsed();
            if (left <= 0)
                return nullptr;
            pollfd p { xcb_get_file_descriptor(FConn), POLLIN, 0 };
            ::poll(&p, 1, int(std::min<qint64>(left, 50)));
        }
    }

    // Our property's value, deleted as it is read; false when it cannot be read.
    bool TakeProperty(QByteArray& aData, xcb_atom_t& aType)
    {
        xcb_get_property_reply_t* r = xcb_get_property_reply(FConn,
            xcb_get_property(FConn, 1, FWindow, FProperty, XCB_GET_PROPERTY_TYPE_ANY, 0,
                uint32_t(KzClipboardMaxBytes / 4)),
            nullptr);
        if (!r)
            return false;
        aType = r->type;
        aData = QByteArray(
            static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        const bool whole = r->bytes_after == 0;
        std::free(r);
        return whole;
    }

    // aTarget of the clipboard into aData (empty when the owner refuses);
    // false when the owner does not answer in time or sends too much.
    bool Convert(xcb_atom_t aTarget, QByteArray& aData, xcb_atom_t& aType)
    {
        aData.clear();
        aType = XCB_ATOM_NONE;
        xcb_delete_property(FConn, FWindow, FProperty);
        xcb_convert_selection(FConn, FWindow, FClipboard, aTarget, FProperty, XCB_CURRENT_TIME);
        xcb_flush(FConn);
        const TEvent ev = WaitFor([this](xcb_generic_event_t* e) {
            return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY
                && reinterpret_cast<xcb_selection_notify_event_t*>(e)->requestor == FWindow;
        });
        if (!ev)
            return false;
        if (reinterpret_cast<xcb_selection_notify_event_t*>(ev.get())->property == XCB_ATOM_NONE)
            return true; // refused
        if (!TakeProperty(aData, aType))
            return false;
        if (aType != FIncr || FIncr == XCB_ATOM_NONE)
            return true;
        // In increments: each new value of the property is the next part, an
        // empty one the end.
        aData.clear();
        xcb_flush(FConn);
        for (;;) {
            const TEvent part = WaitFor([this](xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                return p->window == FWindow && p->atom == FProperty && p->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!part)
                return false;
            QByteArray chunk;
            if (!TakeProperty(chunk, aType))
                return false;
            xcb_flush(FConn);
            if (chunk.isEmpty())
                return true;
            if (aData.size() + chunk.size() > KzClipboardMaxBytes)
                return false;
            aData += chunk;
        }
    }

    const int FTimeoutMs;
    const std::atomic<bool>& FCancel;
    const TKzSelection FWhich;
    xcb_connection_t* FConn = nullptr;
    xcb_window_t FWindow = 0;
    xcb_atom_t FClipboard = XCB_ATOM_NONE;
    xcb_atom_t FTargets = XCB_ATOM_NONE;
    xcb_atom_t FIncr = XCB_ATOM_NONE;
    xcb_atom_t FProperty = XCB_ATOM_NONE;
};

// The text box that aObject is or is the view of (a text edit's right-click
// menu starts at its viewport). A drop-down list one can type into counts:
// it has the keys and its right-click menu itself and hands both to its text
// box directly, past the application's event filters.
// Tells the person that the clipboard's holder did not answer (set with the
// text boxes' guard).
std::function<void(TKzSelection)>& NoAnswerTeller()
{
    static std::function<void(TKzSelection)> tell;
    return tell;
}

bool IsTextBox(const QObject* aObject)
{
    for (const QObject* o = aObject; o; o = o == aObject ? o->parent() : nullptr)
        if (o->inherits("QLineEdit") || o->inherits("QTextEdit") || o->inherits("QPlainTextEdit")
            || o->inherits("QAbstractSpinBox")
            || (o->inherits("QComboBox") && o->property("editable").toBool()))
            return true;
    return false;
}

class TTextBoxPasteGuard : public QObject {
public:
    std::function<void(TKzSelection)> NoAnswer;

    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        const QEvent::Type type = aEvent->type();
        if (type != QEvent::KeyPress && type != QEvent::ContextMenu && type != QEvent::MouseButtonRelease)
            return false;
        if (FAsking || !aWatched->isWidgetType() || !IsTextBox(aWatched))
            return false;
        if (type == QEvent::KeyPress
            && (!static_cast<QKeyEvent*>(aEvent)->matches(QKeySequence::Paste)
                || aWatched->property(KzPastesBoundedProperty).toBool()))
            return false;
        // The middle button pastes the selection as it is let go.
        if (type == QEvent::MouseButtonRelease
            && (static_cast<QMouseEvent*>(aEvent)->button() != Qt::MiddleButton
                || !QGuiApplication::clipboard()->supportsSelection()))
            return false;
        const TKzSelection which
            = type == QEvent::MouseButtonRelease ? TKzSelection::Primary : TKzSelection::Clipboard;
        // Qt's own copy is read at once; what anyone else holds (or nobody:
        // a program may take the clipboard meanwhile) is asked within the
        // bound first.
        if (KzClipboardOwnData(which))
            return false;
        // The box may go while the question is out.
        const QPointer<QObject> watched(aWatched);
        FAsking = true;
        const bool answered
            = KzReadOtherProgramsClipboard(kcwFormats, KzClipboardAnswerTimeoutMs, which).Answered;
        FAsking = false;
        if (answered && watched)
            return false;
        if (!answered && NoAnswer)
            NoAnswer(which);
        return true;
    }

private:
    bool FAsking = false;
};

} // namespace

void KzGuardTextBoxPastes(std::function<void(TKzSelection)> aNoAnswer)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    static QPointer<TTextBoxPasteGuard> guard;
    if (!guard) {
        guard = new TTextBoxPasteGuard;
        guard->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(guard);
    }
    NoAnswerTeller() = aNoAnswer;
    guard->NoAnswer = std::move(aNoAnswer);
}

bool KzClipboardHeldByOtherProgram(TKzSelection aWhich)
{
    if (!OnX11())
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    // The X server's word, not Qt's: right after another program took the
    // clipboard Qt still believes it holds it until it has handled the
    // server's notice, and its content would then be asked of that program.
    // The owner is this program's when the server gave its id to this
    // connection (the ids of a connection's windows share its base).
    static xcb_atom_t clipboard = Atom(c, "CLIPBOARD");
    const xcb_atom_t selection = aWhich == TKzSelection::Primary ? xcb_atom_t(XCB_ATOM_PRIMARY) : clipboard;
    xcb_get_selection_owner_reply_t* r
        = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t owner = r ? r->owner : XCB_NONE;
    std::free(r);
    if (owner == XCB_NONE)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    return !setup || (owner & ~setup->resource_id_mask) != setup->resource_id_base;
}

namespace {

// Qt's stand-in for content another program holds (its X clipboard and drops
// from other programs): each question to it is a request to that program.
bool IsStandIn(const QMimeData* aData) { return aData && aData->inherits("QInternalMimeData"); }

} // namespace

const QMimeData* KzClipboardOwnData(TKzSelection aWhich)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    // Qt hands over its own copy when the X server names this program as the
    // owner, else its stand-in; which one is decided here, once, and the
    // stand-in is never asked.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(
        aWhich == TKzSelection::Primary ? QClipboard::Selection : QClipboard::Clipboard);
    return IsStandIn(data) ? nullptr : data;
}

bool KzIsOtherProgramsClipboardData(const QMimeData* aSource)
{
    if (!IsStandIn(aSource) || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QClipboard* cb = QGuiApplication::clipboard();
    return aSource == cb->mimeData(QClipboard::Clipboard)
        || (cb->supportsSelection() && aSource == cb->mimeData(QClipboard::Selection));
}

namespace {

TKzSelection SelectionOf(const QMimeData* aStandIn)
{
    QClipboard* cb = QGuiApplication::clipboard();
    return cb->supportsSelection() && aStandIn == cb->mimeData(QClipboard::Selection)
        ? TKzSelection::Primary
        : TKzSelection::Clipboard;
}

} // namespace

bool KzOtherProgramsClipboardOffers(const QMimeData* aSource)
{
    return KzClipboardHeldByOtherProgram(SelectionOf(aSource));
}

std::unique_ptr<QMimeData> KzCopyOfOtherProgramsClipboard(const QMimeData* aSource, unsigned aWant)
{
    const TKzSelection which = SelectionOf(aSource);
    // Nothing of aSource from here on: Qt frees it when the clipboard changes.
    const TKzClipboardContent content
        = KzReadOtherProgramsClipboard(aWant, KzClipboardAnswerTimeoutMs, which);
    if (!content.Answered) {
        if (NoAnswerTeller())
            NoAnswerTeller()(which);
        return nullptr;
    }
    auto copy = std::make_unique<QMimeData>();
    if (!content.Text.isEmpty())
        copy->setText(content.Text);
    if (!content.Picture.isEmpty())
        copy->setData(content.PictureFormat, content.Picture);
    for (auto it = content.Rich.cbegin(); it != content.Rich.cend(); ++it)
        copy->setData(it.key(), it.value());
    return copy;
}

TKzClipboardContent KzReadOtherProgramsClipboard(unsigned aWant, int aAnswerTimeoutMs, TKzSelection aWhich)
{
    TKzClipboardContent result;
    if (!OnX11())
        return result;
    TKzWaitCursor wait(true);
    std::atomic<bool> cancel { false };
    std::unique_ptr<QThread> worker(QThread::create([&result, &cancel, aWant, aAnswerTimeoutMs, aWhich] {
        TClipboardRequest request(aAnswerTimeoutMs, cancel, aWhich);
        result = request.Run(aWant);
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    cancel = true;
    worker->wait();
    return result;
}

TKzClipboardSnapshot KzClipboardForPaste(unsigned aWant, int aAnswerTimeoutMs)
{
    TKzClipboardSnapshot out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return out;
    // Read at once only when this program holds the clipboard: nobody holding
    // it may change into a program that never answers by the time Qt asks.
    if (const QMimeData* own = KzClipboardOwnData(); own && !KzClipboardHeldByOtherProgram()) {
        out.Data = own;
        return out;
    }
    const TKzClipboardContent content = KzReadOtherProgramsClipboard(aWant, aAnswerTimeoutMs);
    if (!content.Answered) {
        out.Answered = false;
        return out;
    }
    out.Copy = std::make_unique<QMimeData>();
    if (!content.Text.isEmpty())
        out.Copy->setText(content.Text);
    if (!content.Picture.isEmpty())
        out.Copy->setData(content.PictureFormat, content.Picture);
    for (auto it = content.Rich.cbegin(); it != content.Rich.cend(); ++it)
        out.Copy->setData(it.key(), it.value());
    out.Data = out.Copy.get();
    return out;
}

QString KzClipboardTextForPrefill()
{
    const TKzClipboardSnapshot clip = KzClipboardForPaste(kcwText, KzClipboardPrefillTimeoutMs);
    return clip.Data ? clip.Data->text() : QString();
}
