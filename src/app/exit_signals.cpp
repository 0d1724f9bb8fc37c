#include "app/exit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; -1 until the handlers are installed. They stay open until the process ends.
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

bool InstallExitSignalHandlers() {
    if (ReadEnd != -1)
        return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    ReadEnd = fds[0];
    WriteEnd = fds[1];

    struct sigaction action = {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t ours;
    sigemptyset(&ours);
    for (const int signal : kSignals) {
        sigaction(signal, &action, nullptr);
        sigaddset(&ours, signal);
    }
    // A parent may have started us with these signals blocked; from now on they are handled.
    pthread_sigmask(SIG_UNBLOCK, &ours, nullptr);
    return true;
}

TExitSignals::TExitSignals(QObject* parent) : QObject(parent) {
    if (!InstallExitSignalHandlers())
        return;
    Notifier_ = new QSocketNotifier(ReadEnd, QSocketNotifier::Read, this);
    connect(Notifier_, &QSocketNotifier::activated, this, &TExitSignals::OnSignalled);
}

TExitSignals::~TExitSignals() {
    delete Notifier_;
}

void TExitSignals::OnSignalled() {
    char buffer[64];
    while (::read(ReadEnd, buffer, sizeof buffer) > 0) {
    }
    Signalled_ = true;
    QuitWhenLoopRuns();
}

void TExitSignals::QuitWhenLoopRuns() {
    // exit() ends the loops that run now. Start-up runs loops of its own before the main loop
    // (the splash window, boxes), and a box may open after the signal: each of them, and then the
    // main loop, is ended in turn by the call queued here, which fires in whatever loop runs next.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
    QTimer::singleShot(0, this, &TExitSignals::QuitWhenLoopRuns);
}
