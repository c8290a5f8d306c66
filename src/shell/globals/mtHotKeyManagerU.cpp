/*
 * Grabs hot keys for the whole desktop on the X server and reports their presses as signals. A
 * packed hot key holds a virtual key in its low byte and modifier bits above it. Adding one turns
 * the virtual key into a keysym, then a key code, and grabs that code on the root window once for
 * each Caps Lock and Num Lock state. FGrabs lists the grabs held: the native event filter looks
 * presses up in it, and removal releases from it. Conversion to and from text shares one table of
 * key names.
 */
#include "shell/globals/mtHotKeyManagerU.h"

#include "model/settings/AppSettingU.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// X modifier masks.
constexpr uint16_t XShift = 1; // ShiftMask
constexpr uint16_t XLock = 2; // LockMask (Caps Lock)
constexpr uint16_t XControl = 4; // ControlMask
constexpr uint16_t XMod1 = 8; // Alt
constexpr uint16_t XMod2 = 16; // Num Lock
constexpr uint16_t XMod4 = 64; // Super (the Windows key)
// X matches a grab's modifiers exactly, so without these variants a hot key would fail while Caps
// Lock or Num Lock is on. Ctrl+A is grabbed with masks 4, 6, 20 and 22.
constexpr uint16_t LockVariants[4] = { 0, XLock, XMod2, XLock | XMod2 };

xcb_connection_t* Connection()
{
    // Null before the application object exists or when Qt does not run on X11; callers then do
    // without grabs.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* aConn)
{
    const xcb_setup_t* setup = xcb_get_setup(aConn);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem > 0 ? it.data->root : 0;
}

// The first key code whose mapping holds aKeysym; 0 when none.
uint8_t KeyCodeOf(xcb_connection_t* aConn, uint32_t aKeysym)
{
    const xcb_setup_t* setup = xcb_get_setup(aConn);
    const uint8_t first = setup->min_keycode;
    // X key codes start at 8 or higher, so the count is at most 255 - 8 + 1 = 248 and fits the
    // one-byte argument below.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        aConn, xcb_get_keyboard_mapping(aConn, first, uint8_t(count)), nullptr);
    if (!reply)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int per = reply->keysyms_per_keycode;
    uint8_t found = 0;
    // The table is flat, with per entries for each key code: with first 8 and per 7, k = 30 and i
    // = 1 read entry 211, which belongs to key code 38.
    for (int k = 0; k < count && !found; ++k)
        for (int i = 0; i < per; ++i)
            if (syms[k * per + i] == aKeysym) {
                found = uint8_t(first + k);
                break;
            }
    // xcb allocates replies with malloc and leaves them to the caller.
    std::free(reply);
    return found;
}

// Waits until the server has handled every request sent so far, so that
// another program sees a released grab at once.
void Sync(xcb_connection_t* aConn)
{
    // The server handles a connection's requests in order, so any answer proves the earlier ones
    // are done. The answer itself is not needed.
    std::free(xcb_get_input_focus_reply(aConn, xcb_get_input_focus(aConn), nullptr));
}

} // namespace

TmtHotKeyManager::TmtHotKeyManager(QObject* aParent)
    : QObject(aParent)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

TmtHotKeyManager::~TmtHotKeyManager()
{
    // If the application object is already gone, there is no connection and the entries are just
    // dropped.
    ClearHotKeys();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool TmtHotKeyManager::IsAvailable() { return Connection() != nullptr; }

uint32_t TmtHotKeyManager::VirtualKeyToKeysym(int aVirtualKey)
{
    // Letters use the lower-case keysym, 'A' (65) giving 'a' (97); Shift belongs to the modifier
    // mask.
    if (aVirtualKey >= 'A' && aVirtualKey <= 'Z')
        return uint32_t(aVirtualKey - 'A' + 'a');
    if (aVirtualKey >= '0' && aVirtualKey <= '9')
        return uint32_t(aVirtualKey);
    // For example, F5 is 0x74 and gives 0xFFBE + 4 = 0xFFC2.
    if (aVirtualKey >= 0x70 && aVirtualKey <= 0x87) // F1..F24
        return 0xFFBE + uint32_t(aVirtualKey - 0x70);
    if (aVirtualKey >= 0x60 && aVirtualKey <= 0x69) // numeric keypad 0..9
        return 0xFFB0 + uint32_t(aVirtualKey - 0x60);
    switch (aVirtualKey) {
    case 0x08:
        return 0xFF08; // BackSpace
    case 0x09:
        return 0xFF09; // Tab
    case 0x0D:
        return 0xFF0D; // Return
    case 0x13:
        return 0xFF13; // Pause
    case 0x1B:
        return 0xFF1B; // Escape
    case 0x20:
        return 0x20; // space
    case 0x21:
        return 0xFF55; // Prior
    case 0x22:
        return 0xFF56; // Next
    case 0x23:
        return 0xFF57; // End
    case 0x24:
        return 0xFF50; // Home
    case 0x25:
        return 0xFF51; // Left
    case 0x26:
        return 0xFF52; // Up
    case 0x27:
        return 0xFF53; // Right
    case 0x28:
        return 0xFF54; // Down
    case 0x2C:
        return 0xFF61; // Print
    case 0x2D:
        return 0xFF63; // Insert
    case 0x2E:
        return 0xFFFF; // Delete
    // Punctuation keys by their US layout, unshifted; a printable ASCII keysym equals its
    // character code.
    case 186:
        return ';';
    case 187:
        return '=';
    case 188:
        return ',';
    case 189:
        return '-';
    case 190:
        return '.';
    case 191:
        return '/';
    case 192:
        return '`';
    case 219:
        return '[';
    case 220:
        return '\\';
    case 221:
        return ']';
    case 222:
        return '\'';
    default:
        // Without a keysym AddHotKey refuses the key.
        return 0;
    }
}

uint16_t TmtHotKeyManager::ModifierMask(uint32_t aPackedHotKey)
{
    // Lock bits are left out here, as AddHotKey combines them in. Ctrl+Alt gives 4 + 8 = 12.
    uint16_t m = 0;
    if (aPackedHotKey & TmmAppSetting::HotKeyShift)
        m |= XShift;
    if (aPackedHotKey & TmmAppSetting::HotKeyCtrl)
        m |= XControl;
    if (aPackedHotKey & TmmAppSetting::HotKeyAlt)
        m |= XMod1;
    if (aPackedHotKey & TmmAppSetting::HotKeyWin)
        m |= XMod4;
    return m;
}

QString TmtHotKeyManager::KeyName(int aVirtualKey)
{
    const int vk = aVirtualKey;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return QString(QChar(vk));
    if (vk >= 0x70 && vk <= 0x87)
        return QStringLiteral("F%1").arg(vk - 0x70 + 1);
    if (vk >= 0x60 && vk <= 0x69)
        return QStringLiteral("Num %1").arg(vk - 0x60);
    switch (vk) {
    case 0x08:
        return QStringLiteral("Backspace");
    case 0x09:
        return QStringLiteral("Tab");
    case 0x0D:
        return QStringLiteral("Enter");
    case 0x13:
        return QStringLiteral("Pause");
    case 0x1B:
        return QStringLiteral("Esc");
    case 0x20:
        return QStringLiteral("Space");
    case 0x21:
        return QStringLiteral("Page Up");
    case 0x22:
        return QStringLiteral("Page Down");
    case 0x23:
        return QStringLiteral("End");
    case 0x24:
        return QStringLiteral("Home");
    case 0x25:
        return QStringLiteral("Left");
    case 0x26:
        return QStringLiteral("Up");
    case 0x27:
        return QStringLiteral("Right");
    case 0x28:
        return QStringLiteral("Down");
    case 0x2C:
        return QStringLiteral("Print Screen");
    case 0x2D:
        return QStringLiteral("Insert");
    case 0x2E:
        return QStringLiteral("Delete");
    default:
        break;
    }
    // Punctuation is named by its own character, so 188 gives ",". The bounds keep out keysyms
    // beyond ASCII, and an unknown key gets an empty name.
    if (const uint32_t sym = VirtualKeyToKeysym(vk); sym > 0x20 && sym < 0x7F)
        return QString(QChar(char16_t(sym)));
    return QString();
}

QString TmtHotKeyManager::HotKeyToText(uint32_t aPackedHotKey)
{
    if (aPackedHotKey == 0)
        return QString();
    QStringList parts;
    if (aPackedHotKey & TmmAppSetting::HotKeyWin)
        parts << QStringLiteral("Win");
    if (aPackedHotKey & TmmAppSetting::HotKeyCtrl)
        parts << QStringLiteral("Ctrl");
    if (aPackedHotKey & TmmAppSetting::HotKeyAlt)
        parts << QStringLiteral("Alt");
    if (aPackedHotKey & TmmAppSetting::HotKeyShift)
        parts << QStringLiteral("Shift");
    const int vk = int(aPackedHotKey & 0xFF);
    // A key without a name is written by number, as in "Ctrl+#200", which TextToHotKey reads back.
    const QString name = KeyName(vk);
    parts << (name.isEmpty() ? QStringLiteral("#%1").arg(vk) : name);
    return parts.join(QLatin1Char('+'));
}

uint32_t TmtHotKeyManager::TextToHotKey(const QString& aText)
{
    QString text = aText.trimmed();
    if (text.isEmpty())
        return 0;
    uint32_t mods = 0;
    // Modifier words first; what remains is the key (which may be "+").
    for (;;) {
        // "Ctrl+Alt+F5" loses "Ctrl" and "Alt" in two rounds; "F5" has no plus and ends the loop.
        const int plus = text.indexOf(QLatin1Char('+'));
        if (plus <= 0)
            break;
        const QString word = text.left(plus).trimmed();
        uint32_t bit = 0;
        if (word.compare(QLatin1String("Win"), Qt::CaseInsensitive) == 0)
            bit = TmmAppSetting::HotKeyWin;
        else if (word.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0)
            bit = TmmAppSetting::HotKeyCtrl;
        else if (word.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0)
            bit = TmmAppSetting::HotKeyAlt;
        else if (word.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
            bit = TmmAppSetting::HotKeyShift;
        // An unknown word stays in the text, so "Foo+A" matches no key name and gives 0.
        if (!bit)
            break;
        mods |= bit;
        text = text.mid(plus + 1).trimmed();
    }
    if (text.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const int vk = text.mid(1).toInt(&ok);
        // The number must fit the low byte, or it would spill into the modifier bits.
        return ok && vk > 0 && vk < 256 ? mods | uint32_t(vk) : 0;
    }
    // Searching through KeyName keeps both directions in step: a name added there can be read here
    // too.
    for (int vk = 1; vk < 256; ++vk)
        if (const QString name = KeyName(vk); !name.isEmpty() && name.compare(text, Qt::CaseInsensitive) == 0)
            return mods | uint32_t(vk);
    return 0;
}

bool TmtHotKeyManager::HasHotKey(uint32_t aPackedHotKey) const
{
    return std::any_of(
        FGrabs.begin(), FGrabs.end(), [aPackedHotKey](const TGrab& g) { return g.HotKey == aPackedHotKey; });
}

bool TmtHotKeyManager::AddHotKey(uint32_t aPackedHotKey)
{
    if (aPackedHotKey == 0)
        return false;
    if (HasHotKey(aPackedHotKey))
        return true;
    xcb_connection_t* conn = Connection();
    if (!conn)
        return false;
    const uint32_t sym = VirtualKeyToKeysym(int(aPackedHotKey & 0xFF));
    const uint8_t code = sym ? KeyCodeOf(conn, sym) : 0;
    const xcb_window_t root = RootWindow(conn);
    if (!code || !root)
        return false;
    const uint16_t mods = ModifierMask(aPackedHotKey);
    std::vector<uint16_t> grabbed;
    bool refused = false;
    for (uint16_t lock : LockVariants) {
        // The checked call lets xcb_request_check wait for the verdict; the server refuses a
        // combination that another client has grabbed.
        const xcb_void_cookie_t c = xcb_grab_key_checked(
            conn, 1, root, uint16_t(mods | lock), code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* err = xcb_request_check(conn, c)) {
            std::free(err);
            refused = true;
            break;
        }
        grabbed.push_back(uint16_t(mods | lock));
    }
    // All variants or none: a partial grab would make the key depend on the lock keys.
    if (refused) {
        for (uint16_t m : grabbed)
            xcb_ungrab_key(conn, code, root, m);
        Sync(conn);
        return false;
    }
    // Entered only after full success, so HasHotKey means that all four variants are held.
    for (uint16_t m : grabbed)
        FGrabs.push_back({ aPackedHotKey, code, m });
    xcb_flush(conn);
    return true;
}

void TmtHotKeyManager::RemoveHotKey(uint32_t aPackedHotKey)
{
    xcb_connection_t* conn = Connection();
    const xcb_window_t root = conn ? RootWindow(conn) : 0;
    // remove_if tests each entry exactly once, so the release can happen inside the test. Entries
    // go even without a connection.
    auto it = std::remove_if(FGrabs.begin(), FGrabs.end(), [&](const TGrab& g) {
        if (g.HotKey != aPackedHotKey)
            return false;
        if (root)
            xcb_ungrab_key(conn, g.KeyCode, root, g.Modifiers);
        return true;
    });
    FGrabs.erase(it, FGrabs.end());
    if (conn)
        Sync(conn);
}

void TmtHotKeyManager::ClearHotKeys()
{
    // Each round drops all entries of one key, so the loop ends even when nothing can be released.
    while (!FGrabs.empty())
        RemoveHotKey(FGrabs.front().HotKey);
}

bool TmtHotKeyManager::nativeEventFilter(const QByteArray& aEventType, void* aMessage, qintptr*)
{
    if (FGrabs.empty() || aEventType != "xcb_generic_event_t")
        return false;
    auto* ev = static_cast<xcb_generic_event_t*>(aMessage);
    // The top bit only marks events sent by another client.
    if ((ev->response_type & 0x7F) != XCB_KEY_PRESS)
        return false;
    auto* kp = reinterpret_cast<xcb_key_press_event_t*>(ev);
    // Lock keys and mouse buttons are dropped from the state, and lock bits from the stored mask.
    // Ctrl+A with Num Lock on arrives as 20 and is compared as 4.
    const uint16_t state = uint16_t(kp->state & (XShift | XControl | XMod1 | XMod4));
    for (const TGrab& g : FGrabs)
        if (g.KeyCode == kp->detail && (g.Modifiers & ~(XLock | XMod2)) == state) {
            // The loop ends right after the signal: all four variants compare equal, and a slot
            // may change FGrabs. Returning true keeps the press from Qt.
            Q_EMIT HotKeyPressed(g.HotKey);
            return true;
        }
    return false;
}
