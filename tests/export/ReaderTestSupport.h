#pragma once

// The readers that judge the exports: LibreOffice (with a profile of the
// test's own, never the user's), poppler's pdftotext and pdfimages, and
// xmllint checking a part against the small schema fragments in
// tests/data/ooxml. Each helper gives a null result when its program is
// missing, so a test can skip saying why.

#include "storage/mmZipArchiveU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>

// The standard output of aProgram; a null string when it is missing or fails.
inline QString ReaderRun(const QString& aProgram, const QStringList& aArgs, int aTimeoutMs = 240000)
{
    const QString exe = QStandardPaths::findExecutable(aProgram);
    if (exe.isEmpty())
        return QString();
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(exe, aArgs);
    if (!p.waitForFinished(aTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool ReaderHas(const QString& aProgram) { return !QStandardPaths::findExecutable(aProgram).isEmpty(); }

// aFiles converted by LibreOffice with aFilter ("pdf", "odt", "txt:Text (encoded):UTF8")
// into aWork/out. The folder of the results. LibreOffice runs with a profile
// of the test process's own, made at its first start and kept for the next
// conversions (making one takes LibreOffice a while).
inline QString ReaderLibreOffice(const QStringList& aFiles, const QString& aFilter, const QString& aWork)
{
    static QTemporaryDir profile;
    const QString out = aWork + QStringLiteral("/out");
    QDir().mkpath(out);
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStandardPaths::findExecutable(QStringLiteral("soffice")),
        QStringList {
            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), aFilter, QStringLiteral("--outdir"),
            out }
            + aFiles);
    p.waitForFinished(240000);
    return out;
}

// The text of pages aFirst to aLast (from 1) of a PDF file, as pdftotext reads it.
inline QString ReaderPdfText(const QString& aPdf, int aFirst = 0, int aLast = 0)
{
    QStringList args;
    if (aFirst > 0)
        args << QStringLiteral("-f") << QString::number(aFirst) << QStringLiteral("-l")
             << QString::number(aLast > 0 ? aLast : aFirst);
    args << aPdf << QStringLiteral("-");
    return ReaderRun(QStringLiteral("pdftotext"), args);
}

// The pages of a PDF file, as pdfinfo counts them; -1 when it cannot.
inline int ReaderPdfPages(const QString& aPdf)
{
    static const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = re.match(ReaderRun(QStringLiteral("pdfinfo"), { aPdf }));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The pictures a PDF file holds, as pdfimages lists them (masks left out); -1 when it cannot.
inline int ReaderPdfImages(const QString& aPdf)
{
    const QString list = ReaderRun(QStringLiteral("pdfimages"), { QStringLiteral("-list"), aPdf });
    if (list.isNull())
        return -1;
    int n = 0;
    // Two heading lines, then one line per picture: page, num, type ("image", "smask", ...).
    for (const QString& line : list.split(u'\n').mid(2)) {
        const QStringList cols = line.simplified().split(u' ');
        if (cols.size() > 2 && cols[2] == u"image")
            ++n;
    }
    return n;
}

// The lines of a text, trimmed, without the empty ones.
inline QStringList ReaderLines(const QString& aText)
{
    QStringList out;
    for (QString line : aText.split(QRegularExpression(QStringLiteral("[\r\n\u2028\u2029\f]+")))) {
        line = line.trimmed();
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

// One part of a zip archive (an Office file).
inline QByteArray ReaderZipPart(const QString& aFile, const QString& aPart)
{
    TmmZipReader zip;
    zip.OpenFile(aFile);
    const int64_t i = zip.IndexOf(aPart);
    return i < 0 ? QByteArray() : zip.Extract(i);
}

// What xmllint finds wrong with aXml against the schema aXsd (a file of
// tests/data/ooxml): empty when it is valid, null when xmllint is missing.
inline QString ReaderSchemaErrors(const QByteArray& aXml, const QString& aXsd)
{
    if (!ReaderHas(QStringLiteral("xmllint")))
        return QString();
    QTemporaryFile xml;
    if (!xml.open())
        return QStringLiteral("cannot write a temporary file");
    xml.write(aXml);
    xml.flush();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStandardPaths::findExecutable(QStringLiteral("xmllint")),
        { QStringLiteral("--noout"), QStringLiteral("--schema"),
            QStringLiteral(BRC_TEST_DATA_DIR "/ooxml/") + aXsd, xml.fileName() });
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    const QString out = QString::fromUtf8(p.readAll());
    return p.exitCode() == 0 ? QStringLiteral("") : out;
}

// The lines of aFile as its reader shows them, by its extension: LibreOffice
// (a UTF-8 text made in aWork) for "docx", "rtf", "html" and "odt",
// pdftotext for "pdf", the text of cmark's HTML for "md", UTF-16 for "txt".
// Empty when the reader is missing.
inline QStringList ReaderShownLines(const QString& aFile, const QString& aWork)
{
    const QString ext = QFileInfo(aFile).suffix();
    QFile f(aFile);
    if (ext == u"txt") {
        if (!f.open(QIODevice::ReadOnly))
            return {};
        auto dec = QStringDecoder(QStringDecoder::Utf16LE);
        return ReaderLines(dec.decode(f.readAll().mid(2)));
    }
    if (ext == u"pdf")
        return ReaderLines(ReaderPdfText(aFile));
    if (ext == u"md") {
        if (!ReaderHas(QStringLiteral("cmark")))
            return {};
        QTextDocument doc;
        doc.setHtml(ReaderRun(QStringLiteral("cmark"), { aFile }));
        return ReaderLines(doc.toPlainText());
    }
    if (!ReaderHas(QStringLiteral("soffice")))
        return {};
    // Converted before with the others (ReaderLibreOfficeTexts), or now.
    QFile text(
        aWork + QStringLiteral("/out/") + QFileInfo(aFile).completeBaseName() + QStringLiteral(".txt"));
    if (!text.exists())
        ReaderLibreOffice({ aFile }, QStringLiteral("txt:Text (encoded):UTF8"), aWork);
    if (!text.open(QIODevice::ReadOnly))
        return { QStringLiteral("<no output>") };
    return ReaderLines(QString::fromUtf8(text.readAll()));
}

// aFiles (of distinct base names) turned into UTF-8 text by one run of
// LibreOffice in aWork, for ReaderShownLines with the same aWork; nothing
// without LibreOffice. One run instead of one a file: LibreOffice takes its
// time to start.
inline void ReaderLibreOfficeTexts(const QStringList& aFiles, const QString& aWork)
{
    if (ReaderHas(QStringLiteral("soffice")) && !aFiles.isEmpty())
        ReaderLibreOffice(aFiles, QStringLiteral("txt:Text (encoded):UTF8"), aWork);
}

// The headings of a Word file's word/document.xml with their paragraph
// style, in order: "Heading3:Inner part".
inline QStringList ReaderWordHeadings(const QString& aDocx)
{
    QXmlStreamReader x(ReaderZipPart(aDocx, QStringLiteral("word/document.xml")));
    QStringList out;
    QString style, text;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"pStyle")
            style = x.attributes().value(QLatin1String("w:val")).toString();
        else if (x.isStartElement() && x.name() == u"t")
            text += x.readElementText();
        else if (x.isEndElement() && x.name() == u"p") {
            if (style.startsWith(QStringLiteral("Heading")))
                out << style + u':' + text;
            style.clear();
            text.clear();
        }
    }
    return out;
}
