#pragma once

// The objects one open map's document editors share: the map-wide style sheet
// that every topic document of the map numbers its formats into. Owned by the
// map's view container; created with the sheet of a new map (the "Normal"
// text style, the "Left" paragraph style and the standard style templates).
//
// The sheet travels in the map's DocStyles list as the "key=value" lines of
// the ini section "MindMapScopeDocStyles" (see TmtDocStyleSheet). The view
// container loads the list when it binds its map (when the list holds a line)
// and writes it back before the map is saved, exported or closed. A sheet that
// has not changed since it was loaded is written back as exactly the lines it
// was loaded from, so a map's stored sheet survives open and save unchanged,
// also when it holds keys this program does not read.

#include "panels/richtext/mtDocStyleSheetU.h"

#include <QObject>
#include <QStringList>
#include <memory>

class TmtIniFile;

class TdmEditorMapScopeObjects : public QObject {
    Q_OBJECT
public:
    explicit TdmEditorMapScopeObjects(QObject* aOwner = nullptr);
    ~TdmEditorMapScopeObjects() override;

    static QString DocStylesSection() { return QStringLiteral("MindMapScopeDocStyles"); }

    TmtDocStyleSheet& StyleList() { return FStyleList; }
    const TmtDocStyleSheet& StyleList() const { return FStyleList; }

    // Replaces aDest's lines with the sheet in stored form.
    void SaveDocStylesToStrings(QStringList& aDest);
    // Reads the sheet from lines in stored form. Lines without the section (or
    // an empty list) leave the sheet as it is.
    void LoadDocStylesFromStrings(const QStringList& aSource);

private:
    // The sheet's own stored form, without foreign lines: compared to tell
    // whether the sheet changed since it was loaded.
    QStringList Fingerprint() const;
    TmtIniFile& Buffer();

    TmtDocStyleSheet FStyleList;
    std::unique_ptr<TmtIniFile> FIniBuffer; // scratch, emptied after each use
    QStringList FLoadedLines; // the lines last loaded (empty: none)
    QStringList FLoadedFingerprint;
};
