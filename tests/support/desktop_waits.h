#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

// Waits and helper programs for the tests that drive the real program on a desktop. Every wait
// is bounded by kDesktopWaitMs, which only something broken reaches.

inline constexpr int kDesktopWaitMs = 20000;

// Polls `condition` every 50 ms, processing events, until it holds or kDesktopWaitMs pass.
inline bool WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > kDesktopWaitMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Runs a helper program (xdotool, xprop, ...) to its end, bounded, and returns its standard
// output; empty when it did not end in time.
inline QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kDesktopWaitMs)) {
        process.kill();
        process.waitForFinished(kDesktopWaitMs);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}
