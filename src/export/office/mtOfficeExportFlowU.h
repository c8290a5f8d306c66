#pragma once

// The steps the PowerPoint and Word exports share: the proposed file name,
// the save dialog with the Office Open XML type and the older binary type,
// the locked-file check, the busy state around the writing, the finish
// dialog.

#include <QString>
#include <functional>

class TMindMap;

struct TmtOfficeExportTypes {
    QString NewExt; // ".pptx": written by the program
    QString NewDesc;
    QString OldExt; // ".ppt": converted by LibreOffice
    QString OldDesc;
};

// Switches the program's busy state (cursor and progress indicator) on or off.
using TmtBusySwitch = std::function<void(bool)>;

// The busy state on for the lifetime of the scope (nothing for an empty switch).
class TmtBusySwitchScope {
public:
    explicit TmtBusySwitchScope(const TmtBusySwitch& aSwitch)
        : FSwitch(aSwitch)
    {
        if (FSwitch)
            FSwitch(true);
    }
    ~TmtBusySwitchScope()
    {
        if (FSwitch)
            FSwitch(false);
    }
    TmtBusySwitchScope(const TmtBusySwitchScope&) = delete;
    TmtBusySwitchScope& operator=(const TmtBusySwitchScope&) = delete;

private:
    const TmtBusySwitch& FSwitch;
};

// The central topic's text as a file name: line breaks and characters that
// a file name cannot hold become blanks.
QString MmOfficeDefaultFileName(TMindMap* aMindMap);

// Proposes the default name with the older type's extension when LibreOffice
// can write it and the new type's otherwise, asks for the file (a name
// without either extension gets the new one), asks once whether to replace
// a file of that name and refuses a file it cannot write, saying why (a
// missing folder, a folder it may not write into, a locked file:
// MmExportTargetProblem). The chosen file, or "" when cancelled or refused.
QString MmAskOfficeExportFile(TMindMap* aMindMap, const TmtOfficeExportTypes& aTypes);
