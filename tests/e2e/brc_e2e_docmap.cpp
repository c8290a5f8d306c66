// The end-to-end helper of the document editor's long documents.
//   brc_e2e_docmap map.vbrk paragraphs
//     writes a map of "Root" with "Alpha" (filled cyan), whose document holds
//     that many paragraphs ("Paragraph 1 of the long document, ..." and on,
//     about 40 characters each), and "Beta" (filled magenta), whose document
//     reads "Short".
//   brc_e2e_docmap map.vbrk paragraphs caret
//     the same, and Alpha keeps its caret at the start of paragraph number
//     caret; the text of paragraph 2 is marked yellow (ffff00) for a test
//     to find on the screen.
//   brc_e2e_docmap --probe socket seconds
//     hands the running program an empty text through its single-instance
//     channel (which only brings its window to the front) and waits for the
//     answer; exit code 0 when it came within that many seconds, else 1.

#include "model/commands/mmTopicCommandsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/mmXmlStorerU.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

namespace {

TmmTopic* AddMainTopic(TMindMap& aMap, const QString& aText)
{
    auto cmd = std::make_unique<TmmAddNewTopicCmd>(aMap.GetRootTopic(), nullptr, msRight, aText);
    TmmTopic* t = cmd->GetNewTopic();
    return aMap.ExecuteCommand(std::move(cmd)) ? t : nullptr;
}

void SetDocument(TmmTopic* aTopic, const QByteArray& aXml)
{
    aTopic->Document().EnsureDocContentObjectIsCreated();
    *aTopic->Document().GetDocContent() = aXml;
}

int Make(const QString& aFile, int aParagraphs, int aCaretParagraph = 0)
{
    QTextDocument longDoc;
    int caret = -1;
    {
        QTextCursor c(&longDoc);
        for (int i = 1; i <= aParagraphs; ++i) {
            if (i > 1)
                c.insertBlock();
            if (i == aCaretParagraph)
                caret = c.position();
            QTextCharFormat f;
            if (aCaretParagraph > 0 && i == 2)
                f.setBackground(QColor(0xFF, 0xFF, 0x00));
            c.insertText(QStringLiteral("Paragraph %1 of the long document, to read").arg(i), f);
        }
    }
    QTextDocument shortDoc;
    QTextCursor(&shortDoc).insertText(QStringLiteral("Short"));
    TMindMap map(true, true);
    {
        TmtUpdateScope scope(&map);
        map.AddRootTopic()->SetShapeText(QStringLiteral("Root"));
        TmmTopic* alpha = AddMainTopic(map, QStringLiteral("Alpha"));
        TmmTopic* beta = AddMainTopic(map, QStringLiteral("Beta"));
        if (!alpha || !beta)
            return 2;
        alpha->SetBgColor(0xFF00FFFFu);
        beta->SetBgColor(0xFFFF00FFu);
        SetDocument(alpha, TmmDocXml::Write(&longDoc));
        if (caret >= 0) {
            alpha->Document().SetDocEditorSelectStart(caret);
            alpha->Document().SetDocEditorSelectLen(0);
        }
        SetDocument(beta, TmmDocXml::Write(&shortDoc));
    }
    map.ReArrangeTopLevelTopicsFully();
    map.FlushArrangements();
    TmmXmlStorer storer;
    return storer.SaveToFile(&map, aFile, 3) ? 0 : 2;
}

int Probe(const QString& aSocket, double aSeconds)
{
    const QDeadlineTimer deadline(qint64(aSeconds * 1000));
    QLocalSocket s;
    s.connectToServer(aSocket);
    if (!s.waitForConnected(int(deadline.remainingTime())))
        return 1;
    s.write("\n");
    if (!s.waitForBytesWritten(int(deadline.remainingTime())))
        return 1;
    QByteArray answer;
    while (answer.size() < 2 && !deadline.hasExpired()) {
        if (!s.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += s.readAll();
    }
    return answer.startsWith("1\n") ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("--probe"))
        return Probe(args.at(1), args.at(2).toDouble());
    if (args.size() == 2 || args.size() == 3)
        return Make(args.at(0), args.at(1).toInt(), args.size() == 3 ? args.at(2).toInt() : 0);
    std::fprintf(stderr, "usage: brc_e2e_docmap map.vbrk paragraphs [caret] | --probe socket seconds\n");
    return 2;
}
