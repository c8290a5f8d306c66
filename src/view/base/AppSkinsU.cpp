/*
 * Switches the colours of the running application between a dark and a light scheme. Every change
 * goes through SetSkin: it records the name, then updates the Qt style and palette, the icons, the
 * setting and the painter's colours, and tells the forms last, so that they find everything else
 * already switched. ApplySavedSkin only chooses the name to pass on. RegisterSkins has to run
 * before either, because SetSkin refuses names that are not in the list. Forms are held as plain
 * pointers and must unregister before they go away.
 */
#include "view/base/AppSkinsU.h"

#include "controller/AppGlobals.h"
#include "model/settings/AppSettingU.h"
#include "view/base/BaseForm.h"
#include "view/base/mtUiIconsU.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>

// ------------------------------------------------------------------ TAppSkin

TAppSkin& TAppSkin::Inst()
{
    static TAppSkin skin;
    return skin;
}

// Windows colour values keep red in the lowest byte, so 0x000000FF is pure red and 0x00C7BAF2
// below means red F2, green BA, blue C7.
TColor TAppSkin::GetFontColorForErrorMessage() const { return TColor(0x000000FF); }

TColor TAppSkin::GetBackColorForErrorStateEditBox() const { return TColor(0x00C7BAF2); }

// ------------------------------------------------------------------ TAppSkinManager

TAppSkinManager& TAppSkinManager::Inst()
{
    static TAppSkinManager manager;
    return manager;
}

void TAppSkinManager::RegisterSkins()
{
    // Emptied first, so registering again does not list the names twice. FCurrent is left alone
    // and the skin in use stays.
    FSkinNames.clear();
    FSkinNames << DarkSkinName() << LightSkinName();
}

QPalette TAppSkinManager::LightPalette()
{
    // setColor without a colour group fills the active, inactive and disabled groups alike. The
    // lines for Disabled must therefore stay at the end, or the general ones would overwrite them.
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    p.setColor(QPalette::ToolTipBase, QColor(0xEE, 0xE6, 0xE5));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Button, QColor(0xF0, 0xF0, 0xF0));
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xE3, 0xE3, 0xE3));
    p.setColor(QPalette::Mid, QColor(0xA0, 0xA0, 0xA0));
    p.setColor(QPalette::Dark, QColor(0xAB, 0xAB, 0xAB)); // the canvas surround (application workspace)
    p.setColor(QPalette::Shadow, QColor(0x69, 0x69, 0x69));
    p.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x00, 0x66, 0xCC));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

QPalette TAppSkinManager::DarkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2D, 0x2D, 0x30));
    p.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
    p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x38));
    p.setColor(QPalette::ToolTipBase, QColor(0x3C, 0x3C, 0x40));
    p.setColor(QPalette::ToolTipText, QColor(0xE8, 0xE8, 0xE8));
    p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    p.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3E));
    p.setColor(QPalette::ButtonText, QColor(0xE8, 0xE8, 0xE8));
    p.setColor(QPalette::BrightText, QColor(0xFF, 0x60, 0x60));
    // From Light to Shadow the greys fall step by step, with Button (3A) between Midlight (45) and
    // Mid (30), so that bevels keep their light and dark edges on a dark ground.
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x55));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x4A));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
    p.setColor(QPalette::Dark, QColor(0x25, 0x25, 0x27));
    p.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    p.setColor(QPalette::Highlight, QColor(0x26, 0x4F, 0x78));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x4E, 0xA1, 0xF0));
    // A middle grey, darker than the normal text (E8) yet readable on the window colour (2D). As
    // in the light palette, these lines have to come last.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7F, 0x7F, 0x7F));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7F, 0x7F, 0x7F));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x7F, 0x7F, 0x7F));
    return p;
}

void TAppSkinManager::ApplySavedSkin()
{
    const QString saved = GetAppSetting().LastSpTbxSkinName;
    // An empty or unregistered name falls back to the light skin. SetSkin then stores that name,
    // so the unusable one in the settings is replaced.
    SetSkin(!saved.isEmpty() && IsRegistered(saved) ? saved : LightSkinName());
}

bool TAppSkinManager::SetSkin(const QString& aName)
{
    // Checked before anything changes: a refused name leaves skin, setting and forms as they were.
    if (!IsRegistered(aName))
        return false;
    // Must come before IsDark, which compares FCurrent.
    FCurrent = aName;
    const bool dark = IsDark();
    // Without a QApplication there are no widgets to style; the icons, the setting and the
    // painter's colours are still updated.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // create returns null when the style is not available, and the current style then stays.
        // setStyle takes ownership of the new one.
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
        QApplication::setPalette(dark ? DarkPalette() : LightPalette());
        // A style sheet's palette(...) colours are taken when the sheet is
        // applied (the new style applies it, with the old palette): each
        // sheet is applied again, now with the new palette.
        for (QWidget* w : QApplication::allWidgets())
            if (!w->styleSheet().isEmpty())
                w->setStyleSheet(w->styleSheet());
    }
    TmtUiIcons::UpdateIconColorMode(dark);
    GetAppSetting().LastSpTbxSkinName = FCurrent;
    // Passes the address of a static object, so it stays valid until the program ends.
    SetSkinColors(&TAppSkin::Inst());
    // A form may unregister (be destroyed) while another one re-applies its colours.
    const std::vector<TmtFormSupport*> forms = FForms;
    // Walks the copy but looks each pointer up in the live list first, and only by value, so a
    // form destroyed meanwhile is never touched. A form that registers during the loop is not
    // called in this round.
    for (TmtFormSupport* f : forms)
        if (std::find(FForms.begin(), FForms.end(), f) != FForms.end())
            f->UIThemeSwitched();
    return true;
}

void TAppSkinManager::RegisterForm(TmtFormSupport* aForm)
{
    // Registering twice must not add a second entry, or the form would be told twice about each
    // change.
    if (std::find(FForms.begin(), FForms.end(), aForm) == FForms.end())
        FForms.push_back(aForm);
}

void TAppSkinManager::UnregisterForm(TmtFormSupport* aForm)
{
    // Does nothing for a form that is not in the list; the others keep their order.
    FForms.erase(std::remove(FForms.begin(), FForms.end(), aForm), FForms.end());
}
