#pragma once

#include <QString>

// The icon font ("Material Design Icons", installed from the npm package
// @mdi/font by the setup script). Its glyphs are the icons of icon groups,
// pickers and the interface; code points are the 5-digit values such as 0xF0415.
class TmtIconFont {
public:
    // Registers the font with the application's font database. Looks at the
    // BRINDLECOVE_MDI_FONT environment variable first, then the installed path.
    // Returns false when the font file is missing or unreadable. Safe to call twice.
    static bool Register();
    static bool IsRegistered();
    // Family name to use in QFont (valid after a successful Register()).
    static QString FamilyName();
    // Path tried last by Register().
    static QString DefaultFontPath();
};
