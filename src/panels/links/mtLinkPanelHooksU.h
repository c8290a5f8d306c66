#pragma once

// What the hyperlink and attachment panels need of the shell above them: the
// recent-file histories of the global data module and the dialog that reports
// a file written. The shell fills these at start-up; without them a history is
// empty and nothing is reported.
//
// GUI thread only.

#include <QString>
#include <QStringList>
#include <functional>

struct TmtLinkPanelHooks {
    enum THistory { hHyperlinks, hAttachments };
    // Entries of a history, newest first.
    std::function<QStringList(THistory)> HistoryItems;
    // Adds an entry and saves the history at once.
    std::function<void(THistory, const QString&)> AddHistory;
    // Empties a history and saves it.
    std::function<void(THistory)> ClearHistory;
    // The "Export/Save Finished" report for a file written by the user.
    std::function<void(const QString&)> FileWritten;

    static TmtLinkPanelHooks& Get();

    QStringList Items(THistory aKind) const { return HistoryItems ? HistoryItems(aKind) : QStringList(); }
    void Add(THistory aKind, const QString& aEntry) const
    {
        if (AddHistory && !aEntry.isEmpty())
            AddHistory(aKind, aEntry);
    }
};

class QMenu;

// Refills a history popup: "Clear History Files" (asks first; "No History
// Files", disabled, when empty), then up to 20 entries with their icons;
// choosing an entry runs aPick with it.
void FillHistoryMenu(
    QMenu* aMenu, TmtLinkPanelHooks::THistory aKind, std::function<void(const QString&)> aPick);

// Paths a link keeps: aPath relative to the folder of aMapFile (".\sub\a.txt")
// when the map has a file name and aPath lies in that folder or below it;
// otherwise aPath unchanged.
QString LinkPathRelativeToMap(const QString& aPath, const QString& aMapFile);

// aText without CR and LF.
QString WithoutLineBreaks(const QString& aText);
