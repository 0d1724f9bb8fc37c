// Runs the real vorkalin-modinfo program on modules and other files written by the test and
// checks its output; checks the forms of its lines on reports made up by the test.

#include "modinfo/report.h"
#include "support/module_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
namespace mw = module_writer;

namespace {

// Splits on '\n' with std::getline, so a trailing newline adds no empty last line and empty text
// gives no lines; the tests rely on this to count one line per file.
std::vector<std::string> Lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The bytes named by a "fileBytes" array in `line`; empty when the line has none.
std::optional<std::string> FileBytes(const std::string& line) {
    // Reads the decimal values between the key and the next ']' one comma at a time, each becoming
    // one byte: "fileBytes":[98,255] gives 'b' followed by byte 0xFF. Without the key the result
    // is std::nullopt, not an empty string.
    const std::string key = "\"fileBytes\":[";
    const auto at = line.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    const auto end = line.find(']', at);
    std::istringstream values(line.substr(at + key.size(), end - at - key.size()));
    std::string bytes;
    for (std::string value; std::getline(values, value, ',');)
        bytes += static_cast<char>(std::stoi(value));
    return bytes;
}

// The arrangement plays pattern 0 twice, so songLength (3) and patterns (2) differ and a report
// that mixed them up would fail. The quotes in the title and the backslash in an instrument name
// check the JSON escaping.
mw::ModuleSpec TwoInstrumentSong() {
    mw::ModuleSpec song;
    song.title = "Caf\x82 \"quoted\""; // CP437 0x82 is e-acute
    song.channels = 6;
    song.orders = {0, 1, 0};
    song.patterns = {mw::Pattern{4, {mw::Cell{0, 0, mw::kMiddleC, 1}}},
                     mw::Pattern{4, {mw::Cell{0, 1, mw::kMiddleC, 2}}}};
    song.instruments = {mw::Instrument{"lead"}, mw::Instrument{"bass\\line"}};
    return song;
}

// Every test gets a fresh TempFolder; the modules it saves and the .stdout and .stderr files that
// RunTool captures all live in that folder and go with it.
class ModinfoTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test before its body runs, so no test works on an empty path.
    void SetUp() override { ASSERT_FALSE(Dir.Path.empty()); }

    // EXPECT rather than ASSERT: a failed save is reported, the path is still returned and the
    // test goes on.
    std::string Save(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = Dir / name;
        EXPECT_TRUE(mw::SaveBytes(path, bytes));
        return path;
    }

    // Runs the program with `args`, passed as they are, and gives it 10 seconds.
    ToolRun Run(const std::vector<std::string>& args) {
        // Each run truncates and reuses the same .stdout and .stderr files, so only the latest
        // run's output is read.
        return RunTool(Dir.Path.string(), VORKALIN_MODINFO, args);
    }

    TempFolder Dir;
};

TEST_F(ModinfoTest, ReportsEachFormatAsJson) {
    for (const mw::Format format : {mw::Format::Mod, mw::Format::S3m, mw::Format::Xm}) {
        SCOPED_TRACE(mw::Extension(format));
        const std::string path = Save(std::string("song.") + mw::Extension(format),
                                      mw::Write(format, TwoInstrumentSong()));
        // --duration is what adds "durationSeconds" to the line.
        const ToolRun r = Run({"--json", "--duration", path});
        EXPECT_EQ(r.status, 0);
        // The title's CP437 byte 0x82 must come out as the UTF-8 bytes C3 A9, and its quotes as
        // \". The temporary path is compared as is, since it has nothing to escape.
        const std::string expectedStart = "{\"file\":\"" + path +
                                          "\",\"title\":\"Caf\xC3\xA9 \\\"quoted\\\"\","
                                          "\"songLength\":3,\"patterns\":2,\"channels\":6,";
        // rfind(text, 0) == 0 is a prefix test: the line must start with exactly this text.
        EXPECT_EQ(r.out.rfind(expectedStart, 0), 0u) << r.out;
        // .mod always has 31 sample slots; the others hold just the two.
        const std::string names =
            format == mw::Format::Mod
                ? "\"instruments\":31,\"instrumentNames\":[\"lead\",\"bass\\\\line\",\"\""
                : "\"instruments\":2,\"instrumentNames\":[\"lead\",\"bass\\\\line\"]";
        EXPECT_NE(r.out.find(names), std::string::npos) << r.out;
        // Three arrangement entries of 4 rows at speed 6, tempo 125: 12 rows of 0.12 s.
        const auto at = r.out.find("\"durationSeconds\":");
        ASSERT_NE(at, std::string::npos) << r.out;
        // 18 is the length of "durationSeconds": with its quotes and colon, so atof reads the
        // number right after it.
        EXPECT_NEAR(std::atof(r.out.c_str() + at + 18), 1.44, 0.01);
        // That key appears only when the measurement reached its ceiling; a song this short must
        // end before it.
        EXPECT_EQ(r.out.find("durationLongerThan"), std::string::npos) << r.out;
        // One newline in all means one JSON object for the one file.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    }
}

// The bad files come before the good one, so the good line shows that the run goes on after
// errors.
TEST_F(ModinfoTest, BadFilesGiveAnErrorLineAndTheRestGoesOn) {
    const std::string good = Save("good.xm", mw::WriteXm(mw::ModuleSpec{}));
    const std::string text = Save("notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
    std::vector<std::uint8_t> damaged = mw::WriteS3m(mw::ModuleSpec{});
    // Cutting the S3M to its first 40 bytes leaves a file that exists and is regular but cannot be
    // loaded.
    damaged.resize(40);
    const std::string cut = Save("cut.s3m", damaged);
    const std::string missing = Dir / "missing.mod";

    const ToolRun r = Run({"--json", text, missing, cut, good});
    // Status 1 when any file failed, even though the last one was reported.
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> all = Lines(r.out);
    ASSERT_EQ(all.size(), 4u) << r.out;
    EXPECT_EQ(all[0].rfind("{\"file\":\"" + text + "\",\"error\":\"", 0), 0u) << all[0];
    // Only the missing file's reason is fixed text (the system's message); the others are checked
    // up to the start of their error.
    EXPECT_EQ(all[1], "{\"file\":\"" + missing + "\",\"error\":\"No such file or directory\"}");
    EXPECT_EQ(all[2].rfind("{\"file\":\"" + cut + "\",\"error\":\"", 0), 0u) << all[2];
    EXPECT_EQ(all[3].rfind("{\"file\":\"" + good + "\",\"title\":", 0), 0u) << all[3];
}

TEST_F(ModinfoTest, TextOutputIsOneLinePerFile) {
    const std::string good = Save("a.mod", mw::WriteMod(mw::ModuleSpec{}));
    const ToolRun r = Run({good});
    EXPECT_EQ(r.status, 0);
    // A default ModuleSpec gives the title, lengths and counts shown; the .mod form reports 31
    // instruments, the first named "square".
    EXPECT_EQ(r.out.rfind(good +
                              ": title \"vorKalin test\", song length 1, patterns 1, channels 4, "
                              "instruments 31, names [\"square\"",
                          0),
              0u)
        << r.out;
    // A bad option or no files at all ends with status 2, apart from the status 1 of files that
    // fail.
    EXPECT_EQ(Run({"--bogus", good}).status, 2);
    EXPECT_EQ(Run({}).status, 2);
}

// Each kind of file that is not a module is refused at once, with its own reason, in both forms.
TEST_F(ModinfoTest, ErrorLineNamesTheReason) {
    // Nothing ever writes to this FIFO, so a program that opened and read it would wait until
    // RunTool's 10-second timeout ended the run with another status.
    const std::string fifo = Dir / "pipe.mod";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = Dir / "folder.xm";
    fs::create_directory(folder);
    // A module header at the start of 2 GB that take no room on the disk.
    const std::string huge = Save("huge.xm", mw::WriteXm(mw::ModuleSpec{}));
    // 2 << 30 is 2147483648 bytes, sixteen times the 134217728-byte limit named in the expected
    // reason.
    fs::resize_file(huge, std::uintmax_t{2} << 30);
    const std::string text = Save("notes.mod", {'h', 'e', 'l', 'l', 'o', '\n'});
    const std::string missing = Dir / "missing.s3m";

    struct Case {
        std::string path;
        std::string reason;
    };
    const std::string notModule =
        "not a module the sound library can load (damaged or unknown format)";
    // Each case runs twice, once per output form, with the same reason text in both.
    for (const Case& c : {Case{fifo, "not a regular file"}, Case{folder, "not a regular file"},
                          Case{huge, "larger than 134217728 bytes"}, Case{text, notModule},
                          Case{missing, "No such file or directory"}}) {
        SCOPED_TRACE(c.path);
        const ToolRun textRun = Run({"--duration", c.path});
        EXPECT_EQ(textRun.status, 1);
        // In the text form an error goes to standard error only, prefixed with the program's name.
        EXPECT_EQ(textRun.out, "");
        EXPECT_EQ(textRun.err, "vorkalin-modinfo: " + c.path + ": " + c.reason + "\n");
        const ToolRun jsonRun = Run({"--json", c.path});
        EXPECT_EQ(jsonRun.status, 1);
        // In JSON the error is an object on standard output; standard error is not checked here.
        EXPECT_EQ(jsonRun.out, "{\"file\":\"" + c.path + "\",\"error\":\"" + c.reason + "\"}\n");
    }
}

// Names that would break the line or reach the terminal as commands are printed escaped; in
// JSON a name that is not UTF-8 also comes as its bytes.
TEST_F(ModinfoTest, FileNamesAreEscaped) {
    struct Case {
        std::string name;
        std::string text; // as the text form prints it
        std::string json; // inside the JSON string of "file"
        // Whether the JSON line also carries a "fileBytes" array with the name's raw bytes.
        bool withFileBytes;
    };
    const Case cases[] = {
        {"new\nline.xm", "new\\nline.xm", "new\\u000aline.xm", false},
        {"\x1b[31mred.xm", "\\x1b[31mred.xm", "\\u001b[31mred.xm", false},
        {"tab\tdel\x7f.xm", "tab\\tdel\\x7f.xm", "tab\\u0009del\x7f.xm", false},
        {"csi\xc2\x9b"
         "2J.xm",
         "csi\\xc2\\x9b2J.xm",
         "csi\xc2\x9b"
         "2J.xm",
         false},
        {"bad\xff\xfe.xm", "bad\\xff\\xfe.xm", "bad\xEF\xBF\xBD\xEF\xBF\xBD.xm", true},
        {"cut\xc3.xm", "cut\\xc3.xm", "cut\xEF\xBF\xBD.xm", true},
        {"back\\slash.xm", "back\\\\slash.xm", "back\\\\slash.xm", false},
        {"caf\xc3\xa9 plain.xm", "caf\xc3\xa9 plain.xm", "caf\xc3\xa9 plain.xm", false},
    };
    // Only the file's name carries escapes; the folder part of the path is expected verbatim.
    const std::string dir = Dir.Path.string() + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same default XM is saved under each odd name, so only the name changes from case to
        // case.
        const std::string path = Save(c.name, mw::WriteXm(mw::ModuleSpec{}));

        const ToolRun good = Run({path});
        EXPECT_EQ(good.status, 0);
        EXPECT_EQ(good.out.rfind(dir + c.text + ": title \"vorKalin test\"", 0), 0u) << good.out;
        // A raw newline in the name would give a second line; exactly one shows it was escaped.
        EXPECT_EQ(std::count(good.out.begin(), good.out.end(), '\n'), 1) << good.out;

        // No file with this name is made, so the error line on standard error shows the same
        // escaping.
        const ToolRun bad = Run({path + ".missing"});
        EXPECT_EQ(bad.err,
                  "vorkalin-modinfo: " + dir + c.text + ".missing: No such file or directory\n");

        const ToolRun json = Run({"--json", path});
        EXPECT_EQ(json.out.rfind("{\"file\":\"" + dir + c.json + "\",", 0), 0u) << json.out;
        const auto bytes = FileBytes(json.out);
        EXPECT_EQ(bytes.has_value(), c.withFileBytes) << json.out;
        if (bytes) {
            // fileBytes holds the whole path as given, folder included, not just the name.
            EXPECT_EQ(*bytes, path);
        }
        EXPECT_NE(json.out.find("\"title\":\"vorKalin test\""), std::string::npos) << json.out;
    }
}

// A duration that reached the ceiling is a lower bound, and the lines say so.
TEST(ModinfoReportTest, DurationShowsWhetherTheSongEnded) {
    // The Report is filled in by hand and formatted with TextLine and JsonLine, without running
    // the program.
    struct Case {
        SongDuration duration;
        std::string text;
        std::string json;
    };
    // A measured duration is printed with 3 decimals in text and 6 in JSON; one that reached the
    // ceiling is printed as whole seconds under "durationLongerThan".
    for (const Case& c :
         {Case{{1.44, false}, ", duration 1.440 s, ", ",\"durationSeconds\":1.440000}"},
          Case{{600.0, true}, ", duration longer than 600 s, ", ",\"durationLongerThan\":600}"},
          Case{{14400.0, true},
               ", duration longer than 14400 s, ",
               ",\"durationLongerThan\":14400}"}}) {
        SCOPED_TRACE(c.text);
        Report r;
        r.file = "song.xm";
        r.duration = c.duration;
        const std::string text = TextLine(r);
        const std::string json = JsonLine(r);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        // ends_with: the duration must be the last field of the JSON object.
        EXPECT_TRUE(json.ends_with(c.json)) << json;
        // A plain ASCII file name gives no fileBytes.
        EXPECT_EQ(json.find("fileBytes"), std::string::npos) << json;
    }
}

} // namespace
