#pragma once

// The notes of the inbox (a scratch pad kept outside any map) and the drag
// payload that carries selected notes from the inbox sidebar to a map view.
//
// The payload (InboxNotesMimeType, controller/mtPanelIntfU.h) holds only the
// notes' record ids and a random token of this program instance; the receiver
// asks the inbox (IInboxForm) for the texts, so a drop from another program or
// another instance of this one is refused.

#include "kz/KzObjectList.h"
#include "kz/KzTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QMimeData;

enum TInboxNoteType : int { intNote, intFileLink, intWebLink, intEmail };

class TInboxNote {
public:
    // DateCreated: now (local time); NoteType intNote; no tags; not stored (DbId 0).
    TInboxNote();
    QString Notes;
    TDateTime DateCreated = 0;
    TInboxNoteType NoteType = intNote;
    QString TagsCsv;
    qint64 DbId = 0;
    // False when Notes holds only the beginning of the stored text: the list
    // reads long notes so (TInboxDb::ListedChars), and the rest is read when
    // it is needed (TInboxDb::CompleteNote).
    bool NotesComplete = true;
};

class TInboxNoteList : public TKzObjectList<TInboxNote> {
public:
    using TKzObjectList<TInboxNote>::TKzObjectList;
    // The index of the first note with that id; -1 when none (linear search).
    int IndexByDbId(qint64 aId) const;
    // Deletes (frees, when owning) every note whose id is in aIds.
    void DeleteByDbIdList(const QList<qint64>& aIds);
};

namespace InboxNoteDrag {
// The payload for the notes with aDbIds (in that order).
QByteArray Encode(const QList<qint64>& aDbIds);
// The ids of a payload of this program instance; False for anything else
// (another instance's token, a damaged payload, no payload).
bool Decode(const QMimeData* aData, QList<qint64>& aDbIds);
}
