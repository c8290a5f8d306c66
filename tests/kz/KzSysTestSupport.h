#pragma once

// Helpers shared by the tests of the thread, deferred-call and system units.

#include "kz/KzExceptionReportU.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Collects what reaches the exception hook while alive.
class TReportSink {
public:
    TReportSink()
    {
        FPrev = SetKzExceptionHandler([this](const TKzExceptionReport& r) {
            std::lock_guard<std::mutex> g(FLock);
            FReports.push_back(r);
        });
    }
    ~TReportSink() { SetKzExceptionHandler(FPrev); }
    TReportSink(const TReportSink&) = delete;
    TReportSink& operator=(const TReportSink&) = delete;
    std::vector<TKzExceptionReport> Reports()
    {
        std::lock_guard<std::mutex> g(FLock);
        return FReports;
    }
    // "Class: message" of each report.
    QStringList Texts()
    {
        QStringList r;
        for (const auto& rep : Reports())
            r << rep.ClassName + QStringLiteral(": ") + rep.Message;
        return r;
    }

private:
    std::mutex FLock;
    std::vector<TKzExceptionReport> FReports;
    TKzExceptionHandlerProc FPrev;
};

// Processes events until aCond holds; false after aMs.
inline bool WaitUntil(const std::function<bool()>& aCond, int aMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!aCond()) {
        if (t.elapsed() > aMs)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
