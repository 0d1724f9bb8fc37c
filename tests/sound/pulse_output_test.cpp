// The own PulseAudio output against a real PulseAudio server of the test's own (a null sink,
// nothing is heard): the stream plays and names the program, its buffer stays within the one
// buffer that a Stop or a volume change may take to be heard, a suspend corks it, and a play
// after the server went away connects to the new one. Without a server, play goes on through
// SDL.

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "sound/openmpt_sound_library.h"
#include "sound/pulse_output.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

// Output of a shell command (standard error dropped).
std::string Shell(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        std::array<char, 4096> chunk{};
        while (const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe))
            text.append(chunk.data(), got);
        ::pclose(pipe);
    }
    return text;
}

// A PulseAudio server with one null sink, in a runtime folder of its own that this process's
// libpulse finds through XDG_RUNTIME_DIR (and pactl too).
class PulseServer {
public:
    explicit PulseServer(const std::string& folder) : Folder_(folder) {
        ::mkdir((Folder_ + "/home").c_str(), 0700);
        ::mkdir((Folder_ + "/run").c_str(), 0700);
        ::setenv("HOME", (Folder_ + "/home").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (Folder_ + "/run").c_str(), 1);
        ::unsetenv("PULSE_SERVER");
        ::unsetenv("SDL_AUDIODRIVER"); // the program's choice: its own PulseAudio output
        Start();
    }
    ~PulseServer() { Stop(); }

    void Start() {
        Pid_ = ::fork();
        if (Pid_ == 0) {
            const std::string log = Folder_ + "/pulseaudio.log";
            std::freopen(log.c_str(), "a", stdout);
            std::freopen(log.c_str(), "a", stderr);
            ::execlp("pulseaudio", "pulseaudio", "--system=false", "--daemonize=no",
                     "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                     "--load=module-null-sink sink_name=test_null",
                     "--load=module-native-protocol-unix", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        Ready_ =
            WaitFor([] { return Shell("pactl info").find("Server Name") != std::string::npos; });
    }
    void Stop() {
        if (Pid_ > 0) {
            ::kill(Pid_, SIGTERM);
            ::waitpid(Pid_, nullptr, 0);
            Pid_ = -1;
        }
    }
    bool Ready() const { return Ready_; }

private:
    std::string Folder_;
    pid_t Pid_ = -1;
    bool Ready_ = false;
};

// This process's stream as `pactl list sink-inputs` shows it; empty when there is none.
std::string OurStream() {
    const std::string list = Shell("pactl list sink-inputs");
    const std::string mark = "application.process.id = \"" + std::to_string(::getpid()) + "\"";
    const std::size_t at = list.find(mark);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = list.rfind("Sink Input #", at);
    const std::size_t end = list.find("Sink Input #", at);
    return list.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::optional<double> Microseconds(const std::string& stream, const std::string& what) {
    std::smatch match;
    if (!std::regex_search(stream, match, std::regex(what + ": ([0-9.]+) usec")))
        return std::nullopt;
    return std::stod(match[1]);
}

MIDASplayStatus StatusOf(SoundLibrary& library, MIDASmodulePlayHandle play) {
    MIDASplayStatus status{};
    library.MIDASgetPlayStatus(play, &status);
    return status;
}

class PulseOutputTest : public testing::Test {
protected:
    void SetUp() override {
        if (Shell("command -v pulseaudio pactl").empty())
            GTEST_SKIP() << "pulseaudio and pactl are not installed";
        Server_.emplace(Dir_.Path.string());
        ASSERT_TRUE(Server_->Ready()) << "the test's PulseAudio server did not start";
        ModuleSpec song = ThreeOrderSong();
        song.speed = 3;
        Module_ = Library_.MIDASloadModule(Dir_.Save("song", Format::Xm, song));
        ASSERT_NE(Module_, 0u);
    }

    // Plays and waits until the stream runs on the server and the position moves.
    MIDASmodulePlayHandle Play() {
        const MIDASmodulePlayHandle play = Library_.MIDASplayModuleSection(Module_, 0, 2, 0, true);
        EXPECT_NE(play, 0u);
        Library_.MIDASsetMusicVolume(play, 64);
        EXPECT_TRUE(WaitFor([] { return !OurStream().empty(); }));
        const std::uint32_t row = StatusOf(Library_, play).row;
        EXPECT_TRUE(WaitFor([&] { return StatusOf(Library_, play).row != row; }));
        return play;
    }

    TempDir Dir_;
    std::optional<PulseServer> Server_;
    OpenMptSoundLibrary Library_;
    MIDASmodule Module_ = 0;
};

TEST_F(PulseOutputTest, PlaysWithinOneBufferAndCorksWhileSuspended) {
    const MIDASmodulePlayHandle play = Play();
    ASSERT_NE(play, 0u);
    // Several requests have been filled: the server's figures have settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string stream = OurStream();
    EXPECT_NE(stream.find("application.name = \"vorKalin\""), std::string::npos) << stream;
    EXPECT_NE(stream.find("media.role = \"music\""), std::string::npos) << stream;
    EXPECT_NE(stream.find("Corked: no"), std::string::npos) << stream;
    // What is queued between the program and the sink's output: what a Stop, a volume change or
    // a new title waits behind. One buffer is 2048 frames, 46.4 ms at 44.1 kHz.
    const std::optional<double> buffer = Microseconds(stream, "Buffer Latency");
    const std::optional<double> sink = Microseconds(stream, "Sink Latency");
    ASSERT_TRUE(buffer && sink) << stream;
    EXPECT_LE(*buffer + *sink, 50'000.0) << stream;
    std::printf("queued ahead of the loudspeaker: %.1f ms (buffer %.1f, sink %.1f)\n",
                (*buffer + *sink) / 1000, *buffer / 1000, *sink / 1000);

    ASSERT_TRUE(Library_.MIDASsuspend());
    EXPECT_TRUE(WaitFor([] { return OurStream().find("Corked: yes") != std::string::npos; }));
    const std::uint32_t held = StatusOf(Library_, play).row;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(StatusOf(Library_, play).row, held);
    ASSERT_TRUE(Library_.MIDASresume());
    EXPECT_TRUE(WaitFor([&] { return StatusOf(Library_, play).row != held; }));
}

TEST_F(PulseOutputTest, APlayAfterTheServerWentAwayConnectsAgain) {
    ASSERT_NE(Play(), 0u);
    Server_->Stop();
    Server_->Start();
    ASSERT_TRUE(Server_->Ready());
    const MIDASmodulePlayHandle play = Play();
    ASSERT_NE(play, 0u);
    EXPECT_FALSE(OurStream().empty());
}

// A server that is not there, or one that takes the connection and never answers (a stopped
// one): the output says why it cannot open, and within its deadline.
TEST(PulseOutputWithoutServerTest, FailsWithAReason) {
    TempDir dir;
    const std::string silent = dir.Path.string() + "/silent";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, silent.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    for (const std::string& server : {dir.Path.string() + "/none", silent}) {
        SCOPED_TRACE(server);
        ::setenv("PULSE_SERVER", ("unix:" + server).c_str(), 1);
        PulseOutput output;
        std::string reason;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(output.Open(
            OutputFormat{}, [](void*, std::uint8_t*, int) {}, nullptr, false, reason));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_FALSE(reason.empty());
        EXPECT_FALSE(output.IsOpen());
    }
    ::close(listener);
    ::unsetenv("PULSE_SERVER");
}

// Without a server the library plays through SDL (here its dummy driver, the last resort), so
// the position still moves.
TEST(PulseOutputWithoutServerTest, TheLibraryPlaysOnThroughSdl) {
    TempDir dir;
    ::setenv("PULSE_SERVER", ("unix:" + dir.Path.string() + "/none").c_str(), 1);
    ::unsetenv("SDL_AUDIODRIVER");
    OpenMptSoundLibrary library;
    const MIDASmodule module =
        library.MIDASloadModule(dir.Save("song", Format::Mod, ThreeOrderSong()));
    ASSERT_NE(module, 0u);
    const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(module, 0, 2, 0, true);
    ASSERT_NE(play, 0u);
    library.MIDASsetMusicVolume(play, 64);
    const std::uint32_t row = StatusOf(library, play).row;
    EXPECT_TRUE(WaitFor([&] { return StatusOf(library, play).row != row; }));
    ::unsetenv("PULSE_SERVER");
}

} // namespace
