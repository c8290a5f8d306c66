#pragma once

// Two map files compared entry by entry, as a reader sees them.

#include "BrcTest.h"

#include "storage/mmZipArchiveU.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <utility>

// The entries of a map file in order: the folder of a part (its id is new at
// every save) or the whole name, and the bytes; "mindmap.xml" with the ids of
// the part entries masked.
inline QList<std::pair<QString, QByteArray>> MapFileEntries(const QString& aFile)
{
    TmmZipReader r;
    r.OpenFile(aFile);
    QList<std::pair<QString, QByteArray>> out;
    static const QRegularExpression partId(
        QStringLiteral(" (Image|Icon|ExtraNotes|FileName|Attach)=\"[^\"]*\""));
    for (int64_t i = 0; i < r.Count(); ++i) {
        const QString name = r.EntryName(i);
        QByteArray data = r.Extract(i);
        if (name == QLatin1String("mindmap.xml"))
            data = QString::fromUtf8(data).replace(partId, QStringLiteral(" \\1=\"#\"")).toUtf8();
        out.append({ name.contains(u'/') ? name.section(u'/', 0, 0) : name, data });
    }
    return out;
}

// Two map files hold the same map: every entry alike, apart from the ids
// that every save gives the parts afresh.
inline void CompareMapFiles(const QString& aFirst, const QString& aSecond)
{
    const auto a = MapFileEntries(aFirst);
    const auto b = MapFileEntries(aSecond);
    QCOMPARE(b.size(), a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i].first, a[i].first);
        if (a[i].second == b[i].second)
            continue;
        // Where they part, with some context, so that the field shows.
        const QByteArray& x = a[i].second;
        const QByteArray& y = b[i].second;
        qsizetype at = 0;
        while (at < x.size() && at < y.size() && x[at] == y[at])
            ++at;
        QCOMPARE(y.mid(std::max<qsizetype>(0, at - 120), 240), x.mid(std::max<qsizetype>(0, at - 120), 240));
    }
}
