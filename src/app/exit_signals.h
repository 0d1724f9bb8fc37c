#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into the program's orderly way out: the event loop ends
// with exit code 0, as after "E&xit", and the shutdown (window clean-up, settings saved) follows.
// After a signal, every event loop that runs is ended as soon as it runs: a box shown during
// start-up or after the signal closes at once instead of keeping the program alive.
//
// InstallExitSignalHandlers puts the handlers in place for the rest of the process's life; the
// program calls it before the shared libraries' own initialisers run (and main calls it again),
// so a signal in the first moments of a run cannot kill the program. A handler only writes a byte
// to a pipe. A TExitSignals object watches that pipe from the event loop: a signal that came before
// the object or the loop existed is handled as soon as the loop runs. Once the object is gone (the
// way out has begun), further signals are left unread in the pipe, so a second SIGTERM during the
// shutdown changes nothing.

// Installs the handlers and unblocks the three signals in the calling thread (a parent may have
// blocked them; the program's other threads start later and inherit the mask). Later calls do
// nothing. Returns false when the pipe could not be made (the signals then keep their previous
// action).
bool InstallExitSignalHandlers();

// The watcher of the pipe. Only one instance may exist at a time. Needs a QCoreApplication.
class TExitSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers when main did not, and watches the pipe.
    explicit TExitSignals(QObject* parent = nullptr);
    ~TExitSignals() override;

    TExitSignals(const TExitSignals&) = delete;
    TExitSignals& operator=(const TExitSignals&) = delete;

    // Whether the handlers are in place and watched.
    bool IsInstalled() const { return Notifier_ != nullptr; }
    // Whether a signal has asked the program to end.
    bool Signalled() const { return Signalled_; }

private:
    void OnSignalled();
    void QuitWhenLoopRuns();

    QSocketNotifier* Notifier_ = nullptr;
    bool Signalled_ = false;
};
