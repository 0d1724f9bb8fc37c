#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into the program's orderly way out: the event loop ends
// with exit code 0, as after "E&xit", and the shutdown (window clean-up, settings saved) follows.
//
// The signal handler only writes a byte to a pipe; the event loop reads it. A signal that comes
// before the loop runs is handled as soon as it runs. Only one instance may exist at a time; its
// destructor puts the previous handlers back. Needs a QCoreApplication.
class TExitSignals : public QObject {
    Q_OBJECT

public:
    explicit TExitSignals(QObject* parent = nullptr);
    ~TExitSignals() override;

    TExitSignals(const TExitSignals&) = delete;
    TExitSignals& operator=(const TExitSignals&) = delete;

    // Whether the handlers are in place (false when the pipe could not be made).
    bool IsInstalled() const { return Notifier_ != nullptr; }

private:
    void OnSignalled();
    void QuitWhenLoopRuns();

    QSocketNotifier* Notifier_ = nullptr;
    struct sigaction Previous_[3] = {};
};
