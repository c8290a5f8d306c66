#pragma once

// TmtRecentMaps: the recently opened maps, at most 20, newest first, each
// file once (compared by absolute path). Kept in MRUList.ini in the per-user
// data folder, section "MRUList", and shown in every menu given to it (the
// File menu's "Recently Opened Maps" and the standard toolbar's Open button).
// Choosing an entry opens the map; a file that is gone is reported and taken
// off the list (the file on disk keeps it until the next save).
// GUI thread only.

#include "shell/globals/mtMruListU.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QMenu;

class TmtRecentMaps : public QObject {
    Q_OBJECT
public:
    // aFileName empty: TmtAppPaths::GetMruListFileName().
    explicit TmtRecentMaps(const QString& aFileName = QString(), QObject* aParent = nullptr);

    void SetMenus(const QList<QMenu*>& aMenus);
    const QStringList& Items() const { return FList.Items(); }
    const QString& FileName() const { return FFileName; }

    // Reads the file when aReload or when the list is empty, then rebuilds the menus.
    void LoadMruList(bool aReload);
    // Writes the list; False when the file cannot be written.
    bool SaveMruList() const;
    // Puts aFileName (made absolute) at the top and rebuilds the menus.
    void Add(const QString& aFileName);
    // Opens a recent map: an existing file replaces an untouched new map in
    // the active tab and is opened through the controller (True). A missing
    // file is reported when aWarn, taken off the list, and gives False.
    bool SimulateUserOpenAFile(const QString& aFileName, bool aWarn);

private:
    void RebuildMenus();

    QString FFileName;
    TmtMruList FList { 20 };
    QList<QPointer<QMenu>> FMenus;
};
