#include "app/exit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; -1 while no TExitSignals exists.
int ReadEnd = -1;
int WriteEnd = -1;

extern "C" void OnExitSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request to quit; nothing is lost when this write fails.
    [[maybe_unused]] const ssize_t written = ::write(WriteEnd, &byte, 1);
    errno = saved;
}

} // namespace

TExitSignals::TExitSignals(QObject* parent) : QObject(parent) {
    int fds[2];
    if (ReadEnd != -1 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    ReadEnd = fds[0];
    WriteEnd = fds[1];

    Notifier_ = new QSocketNotifier(ReadEnd, QSocketNotifier::Read, this);
    connect(Notifier_, &QSocketNotifier::activated, this, &TExitSignals::OnSignalled);

    struct sigaction action = {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &action, &Previous_[i]);
}

TExitSignals::~TExitSignals() {
    if (Notifier_ == nullptr)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &Previous_[i], nullptr);
    delete Notifier_;
    ::close(ReadEnd);
    ::close(WriteEnd);
    ReadEnd = WriteEnd = -1;
}

void TExitSignals::OnSignalled() {
    char buffer[64];
    while (::read(ReadEnd, buffer, sizeof buffer) > 0) {
    }
    QuitWhenLoopRuns();
}

void TExitSignals::QuitWhenLoopRuns() {
    // exit() ends only a running loop. Start-up processes events before the loop runs (the
    // splash window does); a signal seen then waits for the loop.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
    else
        QTimer::singleShot(0, this, &TExitSignals::QuitWhenLoopRuns);
}
