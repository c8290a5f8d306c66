#pragma once

// What the image library and the legacy icon library sidebars share: the
// controller's busy state for a scope, desktop alerts, giving the focus back
// to the map, and the question about picture files that cannot be read.

#include <QString>
#include <QStringList>
#include <Qt>

class TmtThumbnailView;

namespace LibrarySidebar {

// The controller's busy state (wait cursor) for a scope, restored on the way out.
class TBusy {
public:
    TBusy();
    ~TBusy();
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    bool FOld;
};

// The information alert of the global data module for 4 seconds (a toast
// without one); an empty aHeader gives the default header.
void ShowInfo(const QString& aMsg, const QString& aHeader = QString());
// The map view of the active map gets the keyboard focus (nothing without a map).
void ReturnFocusToMap();

// Asks, one file at a time, "Image file %s cannot be recognized, do you want
// to delete it ...?" for the files of aView that could not be read, deletes
// those the user agrees to and reloads the view. A file reported while a
// question is open waits for its turn; a file the user chose to keep is not
// asked about again.
class TUnreadableFiles {
public:
    explicit TUnreadableFiles(TmtThumbnailView* aView)
        : FView(aView)
    {
    }
    void Add(const QString& aFile);

private:
    TmtThumbnailView* FView;
    QStringList FPending;
    QStringList FKept;
    bool FAsking = false;
};

// What both sidebars do with their thumbnail view: a mouse press remembers its
// button and hands the focus to the map; the first mouse move shows the
// start-up balloon aHintKey (a language key) at the view for 3500 ms, once;
// files the view cannot read are offered for deletion.
class TViewReactions {
public:
    TViewReactions(TmtThumbnailView* aView, const QString& aHintKey);
    Qt::MouseButton LastButton() const { return FLastButton; }
    bool StartupHintShown() const { return FHintShown; }
    TUnreadableFiles& Unreadable() { return FUnreadable; }

private:
    Qt::MouseButton FLastButton = Qt::NoButton;
    bool FHintShown = false;
    TUnreadableFiles FUnreadable;
};

} // namespace LibrarySidebar
