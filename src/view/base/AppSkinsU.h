#pragma once

// The two interface skins, light and dark: Qt's Fusion style with a light or
// a dark palette. The user picks one in the View menu; the choice is kept in
// the settings (LastSpTbxSkinName) and applied at the next start. Forms follow
// a skin change through their base (TmtFormSupport::UIThemeSwitched), the
// interface icons change colour with it, and the painter reads its error
// colours from TAppSkin.

#include "painter/mmSkinColors.h"

#include <QPalette>
#include <QString>
#include <QStringList>
#include <vector>

class TmtFormSupport;

inline const QString& LightSkinName()
{
    static const QString name = QString::fromUtf8("Light (浅色)");
    return name;
}
inline const QString& DarkSkinName()
{
    static const QString name = QString::fromUtf8("Dark (深色)");
    return name;
}

// The colours that mark errors in forms (Windows colour values).
class TAppSkin : public ImmSkinColors {
public:
    static TAppSkin& Inst();
    // $000000FF (red).
    TColor GetFontColorForErrorMessage() const override;
    // $00C7BAF2 (light pink).
    TColor GetBackColorForErrorStateEditBox() const override;
};

class TAppSkinManager {
public:
    static TAppSkinManager& Inst();

    // Empties the list and registers "Dark (深色)" and "Light (浅色)" (at
    // start-up and whenever the interface language changes).
    void RegisterSkins();
    // The registered skin names, in registration order.
    const QStringList& SkinNames() const { return FSkinNames; }
    bool IsRegistered(const QString& aName) const { return FSkinNames.contains(aName); }

    // The saved skin when it is registered, else "Light (浅色)".
    void ApplySavedSkin();
    // Applies a registered skin (False for another name): style and palette of
    // the application, icon colours, LastSpTbxSkinName, then every registered
    // form's UIThemeSwitched.
    bool SetSkin(const QString& aName);
    // The skin in use ("" before any was applied).
    const QString& CurrentSkinName() const { return FCurrent; }
    bool IsDark() const { return FCurrent == DarkSkinName(); }

    static QPalette LightPalette();
    static QPalette DarkPalette();

    // Forms register when first polished and unregister when destroyed.
    void RegisterForm(TmtFormSupport* aForm);
    void UnregisterForm(TmtFormSupport* aForm);

private:
    TAppSkinManager() = default;
    QStringList FSkinNames;
    QString FCurrent;
    std::vector<TmtFormSupport*> FForms;
};
