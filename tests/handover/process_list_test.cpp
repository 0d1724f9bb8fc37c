// Counting the user's processes by program name.

#include "platform/process_list.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kWaitLimit = 20s;

// Polls `condition` until it holds or the limit passes; returns whether it held.
bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The state letter of process `pid` (R, S, Z, ...), or 0 when it is gone.
char ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// Copies of the `sleep` program under a name of their own, started as children that the test
// ends and reaps.
class ProcessCountTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Folder.Path.empty());
        // Other users must reach the copy when a test starts it as one of them.
        std::filesystem::permissions(Folder.Path, std::filesystem::perms::owner_all |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::group_exec |
                                                      std::filesystem::perms::others_read |
                                                      std::filesystem::perms::others_exec);
        // A name no other process has, in lower case, once with an extension and once without.
        Name = "vkcount" + std::to_string(::getpid());
        Program = Folder / (Name + ".bin");
        Plain = Folder / Name;
        for (const std::string& copy : {Program, Plain}) {
            std::filesystem::copy_file("/usr/bin/sleep", copy);
            ::chmod(copy.c_str(), 0755);
        }
    }

    void TearDown() override {
        for (const pid_t child : Children) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }

    // Starts `program`, as `uid` when that is not -1; returns its id once it runs `program`.
    pid_t Start(const std::string& program, uid_t uid = static_cast<uid_t>(-1)) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (uid != static_cast<uid_t>(-1) && (::setgid(uid) != 0 || ::setuid(uid) != 0))
                ::_exit(3);
            ::execl(program.c_str(), program.c_str(), "60", static_cast<char*>(nullptr));
            ::_exit(4);
        }
        if (child < 0)
            return child;
        Children.push_back(child);
        // Between fork and exec the child still runs the test's program file.
        const std::string exe = "/proc/" + std::to_string(child) + "/exe";
        const bool runs = WaitFor([&] {
            std::error_code error;
            const auto target = std::filesystem::read_symlink(exe, error).string();
            return !error && target.starts_with(program);
        });
        return runs ? child : -1;
    }

    int Count() const { return CountProcesses(Upper(Name)); }

    TempFolder Folder;
    std::string Name;
    std::string Program; // with the extension ".bin"
    std::string Plain;   // without an extension
    std::vector<pid_t> Children;
};

TEST_F(ProcessCountTest, CountsTheUsersRunningProcessesOfTheName) {
    EXPECT_EQ(Count(), 0);
    ASSERT_GT(Start(Program), 0);
    const pid_t second = Start(Plain);
    ASSERT_GT(second, 0);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(CountProcesses(Name), 2) << "the letter case does not matter";
    EXPECT_EQ(CountProcesses(Name + ".bin"), 0) << "the extension is not part of the name";
    EXPECT_EQ(CountProcesses(Name.substr(1)), 0);

    // Ended but not yet waited for: not running any more.
    ASSERT_EQ(::kill(second, SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return ProcessState(second) == 'Z'; }));
    EXPECT_EQ(Count(), 1);
}

TEST_F(ProcessCountTest, AProcessWhoseProgramFileWasDeletedStillCounts) {
    ASSERT_GT(Start(Plain), 0);
    ASSERT_TRUE(std::filesystem::remove(Plain));
    EXPECT_EQ(Count(), 1);
}

TEST_F(ProcessCountTest, ProcessesOfOtherUsersAreNotCounted) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process as another user";
    ASSERT_GT(Start(Program, 65534), 0);
    EXPECT_EQ(Count(), 0);
    ASSERT_GT(Start(Program), 0);
    EXPECT_EQ(Count(), 1);
}

TEST(ProcessListTest, TheCallerCountsItself) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_GE(CountProcesses(Upper(BaseNameWithoutExtension(self))), 1);
}

struct NameCase {
    const char* path;
    const char* expected;
};

class ProcessNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ProcessNameTest, LastPartWithoutExtension) {
    EXPECT_EQ(BaseNameWithoutExtension(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProcessNameTest,
                         testing::Values(NameCase{"/usr/bin/vorkalin", "vorkalin"},
                                         NameCase{"/work/main/build/src/app/vorkalin", "vorkalin"},
                                         NameCase{"VORKALIN.EXE", "VORKALIN"},
                                         NameCase{"/a.b/vorkalin", "vorkalin"},
                                         NameCase{"/x/vorkalin.tar.gz", "vorkalin.tar"},
                                         NameCase{"/x/", ""}, NameCase{"", ""}));

} // namespace
