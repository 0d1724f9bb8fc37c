#pragma once

#include "app/view_settings.h"
#include "platform/instance_lock.h"
#include "settings/binary_config.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <string>

class BinaryValueStore;
class MainWindowsRemote;
class MprisService;
class QApplication;
class QSplashScreen;
class QtTrayIcon;
class TExitSignals;
class TMainFrameWindow;
class lpMIDASPlayer;
struct TBinaryConfig;

// The application: the path from start-up to the event loop and back.
//
// Construction decides whether this process is the program's running instance, seeds the random
// generator and fills the settings (defaults, then the stored value on top). Run shows the
// splash bitmap when ShowSplash is set, builds the main frame with the main dialog and the lower
// frames, runs the event loop until it ends (command 1100, closing the main frame, SIGTERM,
// SIGINT, SIGHUP or the session manager's quit, all with exit code 0) and then cleans up and
// destroys the windows. The destructor saves the settings, so every way out saves them after
// the windows have stored their last values. A stored value that exists but could not be read
// at start is not overwritten: the program runs on the defaults and leaves the user's file as
// it is. That, and a save that fails, is said in one line on standard error (the windows are
// gone by then). The windows' own settings (whether the pattern frame shows) come from the INI
// file beside the settings value and go back there at the end, only when they changed.
//
// The player and the sound library exist before the application and outlive it (main() owns
// that order). User-interface thread only.
class TMainApp {
public:
    // The name of the application, passed to Qt and shown as the caption of its first boxes.
    static constexpr const char* kName = "vorKalin";
    // The splash bitmap's file name: looked up in the current directory, then in the
    // installed data folder.
    static constexpr const char* kSplashFile = "vorkalin.bmp";
    // How long the splash stays up, in milliseconds; start-up does not wait for it.
    static constexpr int kSplashTimeoutMs = 3000;

    // `argc` and `argv` must live as long as the application. `config` is filled here from
    // its defaults and `store`.
    TMainApp(int& argc, char** argv, lpMIDASPlayer& player, TBinaryConfig& config,
             BinaryValueStore& store);
    // Saves the settings.
    ~TMainApp();

    TMainApp(const TMainApp&) = delete;
    TMainApp& operator=(const TMainApp&) = delete;

    // Builds and shows the windows, runs the event loop and cleans up. Returns the loop's exit
    // code. Creates the QApplication when none exists yet (tests bring their own).
    int Run();

    // The single-instance test. This process is the running instance when it gets the instance
    // lock beside the hand-over section (InstanceLock), which it then holds for its whole life,
    // and a second instance when another process holds that lock. Only when the lock file cannot
    // be used at all does the count of this user's processes that run a program file named
    // "vorkalin" (any letter case, any extension) decide alone: more than one (this one
    // included) means a second instance. So of two starts at the same moment exactly one runs,
    // and another player of the user with another runtime folder never makes this one a second
    // instance.
    bool BecomeRunningInstance();

    // The splash bitmap's path: kSplashFile in the current directory when it exists there,
    // else in the installed data folder when it exists there, else empty.
    static QString FindSplashBitmap();

    // The main frame while Run runs, else null.
    TMainFrameWindow* Frame() const { return Frame_; }
    // The splash window while it is up, else null.
    QSplashScreen* Splash() const;

private:
    // The second instance's whole run, in place of the windows: a box without owner tells the
    // user that the command line goes to the running instance; once it is confirmed, the
    // command-line files (each relative one joined to the current directory, dropped when that
    // cannot be read) are written into the running instance's live hand-over section (waiting a
    // bounded time for a running instance that is still starting to make it), after the sender's
    // turn (see HandOverSection::TakeTurn). A section that cannot be found or used, and a
    // running instance that did not take the previous list within the turn's wait (its list is
    // never written over), are said in an "Error" box. Ends the process at once: exit code 0
    // after a completed hand-over, 1 after a failed one; no destructor runs and the settings are
    // not touched.
    // SIGTERM, SIGINT and SIGHUP end it at once too. Creates a QApplication when none exists.
    [[noreturn]] void HandOverCommandLine();
    void CreateMainWindow();
    // Puts the player on the session bus for the desktop's remote controls (media keys, sound
    // panels, playerctl), shortly after the event loop has started; without a session bus the
    // program runs without them. Does nothing once the windows are going.
    void StartRemoteControl();
    void ShowSplash();
    void DestroyWindows();

    int& Argc_;
    char** Argv_;
    lpMIDASPlayer& Player_;
    TBinaryConfig& Config_;
    BinaryValueStore& Store_;
    ConfigLoad Load_; // what loading the settings found
    std::string ViewsPath_;
    TViewSettings LoadedViews_; // as read at start
    TViewSettings Views_;       // as the windows left them
    InstanceLock Lock_;
    bool SessionEnded_ = false;
    bool WindowsGoing_ = false; // DestroyWindows has begun
    std::unique_ptr<QApplication> OwnApplication_;
    std::unique_ptr<TExitSignals> ExitSignals_;
    std::unique_ptr<QtTrayIcon> Tray_;
    std::unique_ptr<MainWindowsRemote> RemoteHost_;
    std::unique_ptr<MprisService> Remote_;
    TMainFrameWindow* Frame_ = nullptr;
    QPointer<QSplashScreen> Splash_;
};
