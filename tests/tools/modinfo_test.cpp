// Runs the real vorkalin-modinfo program on modules written by the test and checks its output.

#include "support/module_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <algorithm>
#include <sys/wait.h>

namespace fs = std::filesystem;
namespace mw = module_writer;

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
};

ToolRun RunModinfo(const std::string& args) {
    ToolRun r;
    const std::string command = std::string(VORKALIN_MODINFO) + " " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

class ModinfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vk-modinfo-XXXXXX").string();
        Dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string Save(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (Dir / name).string();
        EXPECT_TRUE(mw::SaveBytes(path, bytes));
        return path;
    }

    fs::path Dir;
};

mw::ModuleSpec TwoInstrumentSong() {
    mw::ModuleSpec song;
    song.title = "Caf\x82 \"quoted\"";  // CP437 0x82 is e-acute
    song.channels = 6;
    song.orders = {0, 1, 0};
    song.patterns = {mw::Pattern{4, {mw::Cell{0, 0, mw::kMiddleC, 1}}},
                     mw::Pattern{4, {mw::Cell{0, 1, mw::kMiddleC, 2}}}};
    song.instruments = {mw::Instrument{"lead"}, mw::Instrument{"bass\\line"}};
    return song;
}

} // namespace

TEST_F(ModinfoTest, ReportsEachFormatAsJson) {
    for (const mw::Format format : {mw::Format::Mod, mw::Format::S3m, mw::Format::Xm}) {
        SCOPED_TRACE(mw::Extension(format));
        const std::string path =
            Save(std::string("song.") + mw::Extension(format), mw::Write(format, TwoInstrumentSong()));
        const ToolRun r = RunModinfo("--json --duration " + path);
        EXPECT_EQ(r.status, 0);
        const std::string expectedStart = "{\"file\":\"" + path +
                                          "\",\"title\":\"Caf\xC3\xA9 \\\"quoted\\\"\","
                                          "\"songLength\":3,\"patterns\":2,\"channels\":6,";
        EXPECT_EQ(r.out.rfind(expectedStart, 0), 0u) << r.out;
        // .mod always has 31 sample slots; the others hold just the two.
        const std::string names = format == mw::Format::Mod
                                      ? "\"instruments\":31,\"instrumentNames\":[\"lead\",\"bass\\\\line\",\"\""
                                      : "\"instruments\":2,\"instrumentNames\":[\"lead\",\"bass\\\\line\"]";
        EXPECT_NE(r.out.find(names), std::string::npos) << r.out;
        // Three arrangement entries of 4 rows at speed 6, tempo 125: 12 rows of 0.12 s.
        const auto at = r.out.find("\"durationSeconds\":");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_NEAR(std::atof(r.out.c_str() + at + 18), 1.44, 0.01);
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    }
}

TEST_F(ModinfoTest, BadFilesGiveAnErrorLineAndTheRestGoesOn) {
    const std::string good = Save("good.xm", mw::WriteXm(mw::ModuleSpec{}));
    const std::string text = Save("notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
    std::vector<std::uint8_t> damaged = mw::WriteS3m(mw::ModuleSpec{});
    damaged.resize(40);
    const std::string cut = Save("cut.s3m", damaged);
    const std::string missing = (Dir / "missing.mod").string();

    const ToolRun r = RunModinfo("--json " + text + " " + missing + " " + cut + " " + good);
    EXPECT_EQ(r.status, 1);
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    ASSERT_EQ(all.size(), 4u) << r.out;
    EXPECT_EQ(all[0].rfind("{\"file\":\"" + text + "\",\"error\":\"", 0), 0u) << all[0];
    EXPECT_EQ(all[1], "{\"file\":\"" + missing + "\",\"error\":\"No such file or directory\"}");
    EXPECT_EQ(all[2].rfind("{\"file\":\"" + cut + "\",\"error\":\"", 0), 0u) << all[2];
    EXPECT_EQ(all[3].rfind("{\"file\":\"" + good + "\",\"title\":", 0), 0u) << all[3];
}

TEST_F(ModinfoTest, TextOutputIsOneLinePerFile) {
    const std::string good = Save("a.mod", mw::WriteMod(mw::ModuleSpec{}));
    const ToolRun r = RunModinfo(good);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(good + ": title \"vorKalin test\", song length 1, patterns 1, channels 4, "
                                 "instruments 31, names [\"square\"",
                          0),
              0u)
        << r.out;
    EXPECT_EQ(RunModinfo("--bogus " + good).status, 2);
    EXPECT_EQ(RunModinfo("").status, 2);
}
