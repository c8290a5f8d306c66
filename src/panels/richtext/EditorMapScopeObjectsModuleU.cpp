/*
 * Converts the map's style sheet to and from ini lines and remembers the lines it was loaded from.
 * Loading records both those lines and a fingerprint of the sheet; saving compares a fresh
 * fingerprint with it to choose between the remembered lines and a new rendering.
 */
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"

#include "panels/richtext/KzRichViewUtilsU.h"
#include "platform/mtIniFileU.h"

TdmEditorMapScopeObjects::TdmEditorMapScopeObjects(QObject* aOwner)
    : QObject(aOwner)
{
    setObjectName(QStringLiteral("dmEditorMapScopeObjects"));
    KzRichViewUtils::EnsureStandardStyleTemplates(FStyleList.StyleTemplates);
}

// Defaulted here, where TmtIniFile is a complete type, as the unique_ptr needs to delete it.
TdmEditorMapScopeObjects::~TdmEditorMapScopeObjects() = default;

TmtIniFile& TdmEditorMapScopeObjects::Buffer()
{
    if (!FIniBuffer)
        FIniBuffer = std::make_unique<TmtIniFile>();
    else
        FIniBuffer->Clear();
    return *FIniBuffer;
}

QStringList TdmEditorMapScopeObjects::Fingerprint() const
{
    TmtIniFile ini;
    FStyleList.SaveToIni(ini, DocStylesSection());
    return ini.GetStrings();
}

void TdmEditorMapScopeObjects::SaveDocStylesToStrings(QStringList& aDest)
{
    QStringList lines;
    if (!FLoadedLines.isEmpty() && Fingerprint() == FLoadedFingerprint) {
        lines = FLoadedLines;
    } else {
        // Written over the loaded lines, so that keys this program does not
        // know stay where they were.
        TmtIniFile& ini = Buffer();
        ini.SetStrings(FLoadedLines);
        FStyleList.SaveToIni(ini, DocStylesSection());
        lines = ini.GetStrings();
        ini.Clear();
    }
    aDest = lines;
}

void TdmEditorMapScopeObjects::LoadDocStylesFromStrings(const QStringList& aSource)
{
    TmtIniFile& ini = Buffer();
    ini.SetStrings(aSource);
    if (ini.HasSection(DocStylesSection())) {
        FStyleList.LoadFromIni(ini, DocStylesSection());
        FLoadedLines = aSource;
        // Taken from the sheet after reading, not from aSource, so foreign keys or another line
        // order do not look like a change.
        FLoadedFingerprint = Fingerprint();
    }
    ini.Clear();
}
