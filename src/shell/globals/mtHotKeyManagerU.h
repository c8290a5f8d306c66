#pragma once

// System-wide hot keys on X11: each hot key is a passive key grab on the root
// window of the display, made four times (plain, with NumLock, with CapsLock,
// with both) so that the lock keys do not hide a press. A grab that the X
// server refuses (another program holds the key) makes the whole hot key fail
// and leaves nothing grabbed. Presses arrive through the application's native
// event filter and are announced by HotKeyPressed.
//
// On a session without X11 (Wayland, the offscreen platform) nothing can be
// grabbed: every AddHotKey fails.
//
// A packed hot key is a virtual-key code in the low byte plus the modifier
// bits Shift $2000, Ctrl $4000, Alt $8000 and Win $10000; 0 means none.
// GUI thread only.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

class TmtHotKeyManager : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TmtHotKeyManager(QObject* aParent = nullptr);
    ~TmtHotKeyManager() override;

    // True when the session can grab keys (an X11 display).
    static bool IsAvailable();
    // Grabs the hot key; False when it is 0, has no key the display knows,
    // there is no X11 display, or the server refused it.
    bool AddHotKey(uint32_t aPackedHotKey);
    // Releases a hot key grabbed before (nothing otherwise).
    void RemoveHotKey(uint32_t aPackedHotKey);
    void ClearHotKeys();
    bool HasHotKey(uint32_t aPackedHotKey) const;

    // "Ctrl+Alt+Shift+I", "Win+F12": the text of a packed hot key.
    static QString HotKeyToText(uint32_t aPackedHotKey);
    // The packed hot key of such a text (modifiers in any order, any letter
    // case); 0 when the text names no key.
    static uint32_t TextToHotKey(const QString& aText);
    // The name of a virtual-key code the manager can grab ("F12", "Backspace",
    // "A", ";"); empty for a code it does not know.
    static QString KeyName(int aVirtualKey);
    // The X keysym of a virtual-key code (0 when it has none).
    static uint32_t VirtualKeyToKeysym(int aVirtualKey);
    // The X modifier mask of the packed hot key's modifier bits.
    static uint16_t ModifierMask(uint32_t aPackedHotKey);

    bool nativeEventFilter(const QByteArray& aEventType, void* aMessage, qintptr* aResult) override;

Q_SIGNALS:
    void HotKeyPressed(uint32_t aPackedHotKey);

private:
    struct TGrab {
        uint32_t HotKey;
        uint8_t KeyCode;
        uint16_t Modifiers;
    };
    std::vector<TGrab> FGrabs;
};
