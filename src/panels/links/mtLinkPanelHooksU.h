#pragma once

// What the hyperlink and attachment panels need of the shell above them: the
// recent-file histories of the global data module and the dialog that reports
// a file written (TmtAppServices::LinkPanel). Without it a history is empty
// and nothing is reported.
//
// GUI thread only.

#include <QString>
#include <QStringList>
#include <functional>

class ImtLinkPanelServices {
public:
    enum THistory { hHyperlinks, hAttachments };
    virtual ~ImtLinkPanelServices() = default;
    // Entries of a history, newest first.
    virtual QStringList HistoryItems(THistory aKind) = 0;
    // Adds an entry and saves the history at once.
    virtual void AddHistory(THistory aKind, const QString& aEntry) = 0;
    // Empties a history and saves it.
    virtual void ClearHistory(THistory aKind) = 0;
    // The "Export/Save Finished" report for a file written by the user.
    virtual void FileWritten(const QString& aFile) = 0;
};

// The entries of a history through the registered service (none without it).
QStringList LinkHistoryItems(ImtLinkPanelServices::THistory aKind);
// Adds a non-empty entry to a history through the registered service.
void AddLinkHistory(ImtLinkPanelServices::THistory aKind, const QString& aEntry);

class QMenu;

// Refills a history popup: "Clear History Files" (asks first; "No History
// Files", disabled, when empty), then up to 20 entries with their icons;
// choosing an entry runs aPick with it.
void FillHistoryMenu(
    QMenu* aMenu, ImtLinkPanelServices::THistory aKind, std::function<void(const QString&)> aPick);

// Paths a link keeps: aPath relative to the folder of aMapFile (".\sub\a.txt")
// when the map has a file name and aPath lies in that folder or below it;
// otherwise aPath unchanged.
QString LinkPathRelativeToMap(const QString& aPath, const QString& aMapFile);

// aText without CR and LF.
QString WithoutLineBreaks(const QString& aText);
