#pragma once

// TmtCommandIcons: the picture of every command. Each entry of the command
// table names its glyph of the program's icon font (Material Design Icons;
// TmtActionSpec::Glyph), as each submenu and toolbar drop-down menu does
// where the main menus declare it; Apply hands the icons to the actions, so
// the menus show them beside the captions and the toolbars show them as their
// buttons (whose tooltips, ToolTip, carry the caption and the shortcut).
//
// The icons are drawn on demand at the size and device pixel ratio they are
// asked for, in the text colour of the application palette: they follow the
// skin (light or dark) and the screen's scale without being rebuilt. Disabled
// items get the palette's disabled text colour, highlighted menu items its
// highlighted-text colour.
//
// A command without a glyph has no icon (Missing lists such commands).
//
// GUI thread only.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QAction;
class TfrmActions;

class TmtCommandIcons {
public:
    TmtCommandIcons() = delete;

    // An icon that draws aCode (see above); a null icon for 0.
    static QIcon Icon(int aCode);
    // aCode over a bar of aBar (the colour a palette button applies); with
    // aNoColor a white bar crossed out.
    static QIcon IconWithColorBar(int aCode, const QColor& aBar, bool aNoColor = false);
    // Gives every action of the table that has no icon yet the icon of its glyph.
    static void Apply(TfrmActions* aActions);
    // The tooltip of a toolbar button: the caption without access key and
    // "...", then the shortcut ("Save (Ctrl+S)"), then on a second line the
    // action's hint when it says more than the caption.
    static QString ToolTip(const QAction* aAction);
    // The names of the table's actions that have no glyph.
    static QStringList Missing(const TfrmActions* aActions);
    // The icon size of the toolbars: 22 design pixels scaled to the screen.
    static int ToolbarIconSize();
    // The glyph of a pixel size aSize in aColor, centred on transparency
    // (device pixels; aDpr is set on the result).
    static QPixmap Render(int aCode, int aSize, const QColor& aColor, qreal aDpr = 1.0);
};
