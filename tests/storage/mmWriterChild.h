#pragma once

// What the other programs of the storage tests share: those tests start this
// test executable again to write one file at the same time as another
// process (see BRC_TEST_MAIN_EARLY). Such a program writes once per round
// the test asks for (TWriterChildren), so that two processes write at the
// same time round after round without a process start for every write.

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>

// A map whose central topic reads aText, with 50 sub-topics whose notes
// read it too.
inline std::unique_ptr<TMindMap> MapReading(const QString& aText)
{
    auto map = std::make_unique<TMindMap>(true, true);
    TmtUpdateScope scope(map.get());
    map->AddRootTopic()->SetShapeText(aText);
    for (int i = 0; i < 50; ++i) {
        auto* t = new TmmTopic(map.get());
        map->GetRootTopic()->InsertSubTopicBefore(t, nullptr);
        t->AddExtraNotes("{\\rtf1 " + aText.toUtf8() + "}", aText);
    }
    return map;
}

// Runs aWrite and tells the test how it went: aText when it reported success
// (exit code 0), "failed: " and the message otherwise (exit code 1).
inline int ReportWrite(const QString& aText, const std::function<void()>& aWrite)
{
    try {
        aWrite();
    } catch (const Exception& e) {
        std::printf("failed: %s\n", qPrintable(e.Message()));
        return 1;
    }
    std::printf("%s\n", qPrintable(aText));
    return 0;
}

// The loop of a writing program: every line of its standard input ("<text>
// <number>", no blank in the text) is one write of aText with the number,
// answered with one line on its standard output as ReportWrite tells it;
// returns at the end of the input.
inline int WriteRounds(const std::function<void(const QString& aText, int aNumber)>& aWrite)
{
    char line[1024];
    while (std::fgets(line, sizeof line, stdin)) {
        const QStringList words = QString::fromLocal8Bit(line).trimmed().split(u' ');
        const QString text = words.value(0);
        const int number = words.value(1).toInt();
        ReportWrite(text, [&] { aWrite(text, number); });
        std::fflush(stdout);
    }
    return 0;
}

// Writing programs (this test program again, each started with its own
// arguments, running WriteRounds) that write on request: Round hands each
// its line at once, so that the writes run at the same time, and waits for
// every answer.
class TWriterChildren {
public:
    TWriterChildren(const QString& aProgram, const QList<QStringList>& aArguments)
    {
        for (const QStringList& args : aArguments) {
            auto* p = new QProcess;
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(aProgram, args);
            FChildren << p;
        }
    }
    ~TWriterChildren()
    {
        for (QProcess* p : FChildren) {
            p->closeWriteChannel();
            if (!p->waitForFinished(120000))
                p->kill();
            p->waitForFinished(10000);
            delete p;
        }
    }
    TWriterChildren(const TWriterChildren&) = delete;
    TWriterChildren& operator=(const TWriterChildren&) = delete;

    // Each child's line of aRequests ("<text> <number>") at once, then the
    // answers: the texts of the writes that reported success. A write that
    // failed is named by a warning; a child that does not answer within two
    // minutes, or has ended, counts as failed.
    QStringList Round(const QStringList& aRequests)
    {
        for (qsizetype i = 0; i < FChildren.size(); ++i)
            FChildren[i]->write(aRequests.value(i).toLocal8Bit() + '\n');
        // Out to every child before waiting for any (QProcess writes while it waits).
        for (QProcess* p : FChildren)
            p->waitForBytesWritten(10000);
        QStringList written;
        for (qsizetype i = 0; i < FChildren.size(); ++i) {
            QProcess* p = FChildren[i];
            while (!p->canReadLine() && p->state() == QProcess::Running && p->waitForReadyRead(120000)) { }
            const QString answer = QString::fromLocal8Bit(p->readLine()).trimmed();
            const QString text = aRequests.value(i).section(u' ', 0, 0);
            if (!text.isEmpty() && answer == text)
                written << answer;
            else
                qWarning("a write failed: %s",
                    qPrintable(answer.isEmpty() ? QStringLiteral("no answer") : answer));
        }
        return written;
    }
    // Every child still runs (none has crashed or ended).
    bool AllRunning() const
    {
        for (const QProcess* p : FChildren)
            if (p->state() != QProcess::Running)
                return false;
        return true;
    }

private:
    QList<QProcess*> FChildren;
};
