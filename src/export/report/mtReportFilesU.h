#pragma once

// The report's file formats that are written from its rows rather than from
// its pages (one endless page: the title once at the top): HTML with its
// pictures as PNG files beside it, plain text, and OpenDocument text and
// spreadsheet (zip archives: "mimetype" stored first, then content, styles,
// meta and manifest, pictures under "Pictures/").
//
// Each writer returns the bytes or files it made; the caller decides where
// they go (see TmtReportExporter, which writes them without ever leaving a
// half-written file at the target).

#include "export/report/mtReportU.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The HTML page. aPictureStem: the file name (no folder) that the pictures
// beside the page start with; aPictures receives (file name, PNG bytes).
QByteArray MmReportHtml(
    const TmtReportData& aData, const QString& aPictureStem, QList<QPair<QString, QByteArray>>& aPictures);
// The outlined plain text (UTF-8, LF line ends): four blanks per indent step.
QByteArray MmReportText(const TmtReportData& aData);
// The OpenDocument text; written into aFileName (made from empty). Raises on failure.
void MmWriteReportOdt(const TmtReportData& aData, const QString& aFileName);
// The OpenDocument spreadsheet: one sheet "TopicList", a row per topic with
// the caption in the column of its depth and the notes in the row below.
void MmWriteReportOds(const TmtReportData& aData, const QString& aFileName);
