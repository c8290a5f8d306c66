#include "panels/inbox/InboxDataTypesU.h"

#include "controller/mtPanelIntfU.h"
#include "kz/KzDateTimeUtilsU.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QSet>
#include <QUuid>

TInboxNote::TInboxNote()
    : DateCreated(Now())
{
}

int TInboxNoteList::IndexByDbId(qint64 aId) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DbId == aId)
            return i;
    return -1;
}

void TInboxNoteList::DeleteByDbIdList(const QList<qint64>& aIds)
{
    const QSet<qint64> ids(aIds.cbegin(), aIds.cend());
    for (int i = Count() - 1; i >= 0; --i)
        if (ids.contains(Items(i)->DbId))
            Delete(i);
}

namespace {
// Random per process: a payload carrying another token was made elsewhere.
const QByteArray& InstanceToken()
{
    static const QByteArray token = QUuid::createUuid().toRfc4122();
    return token;
}
constexpr quint32 PayloadMagic = 0x42524349; // "BRCI"
constexpr int MaxNotes = 1000000;
} // namespace

QByteArray InboxNoteDrag::Encode(const QList<qint64>& aDbIds)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << PayloadMagic << InstanceToken() << qint32(aDbIds.size());
    for (qint64 id : aDbIds)
        out << id;
    return data;
}

bool InboxNoteDrag::Decode(const QMimeData* aData, QList<qint64>& aDbIds)
{
    aDbIds.clear();
    const QString type = QString::fromLatin1(InboxNotesMimeType);
    if (!aData || !aData->hasFormat(type))
        return false;
    QDataStream in(aData->data(type));
    quint32 magic = 0;
    QByteArray token;
    qint32 count = 0;
    in >> magic >> token >> count;
    if (in.status() != QDataStream::Ok || magic != PayloadMagic || token != InstanceToken() || count < 0
        || count > MaxNotes)
        return false;
    for (qint32 i = 0; i < count; ++i) {
        qint64 id = 0;
        in >> id;
        aDbIds.append(id);
    }
    if (in.status() != QDataStream::Ok) {
        aDbIds.clear();
        return false;
    }
    return !aDbIds.isEmpty();
}
