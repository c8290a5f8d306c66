#pragma once

// What the image library and the legacy icon library sidebars share: the
// controller's busy state for a scope, desktop alerts, giving the focus back
// to the map, and the question about picture files that cannot be read.

#include <QString>
#include <QStringList>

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

} // namespace LibrarySidebar
