// Runs the real vorkalin-render program on modules written by the test and reads what it wrote
// back with libsndfile: the options it takes and refuses, the format of each quality, the samples
// against libopenmpt's own render and against the render path, the length against
// vorkalin-modinfo, --from and --repeat, inputs it cannot load, outputs it must not replace,
// interrupted renders and the progress line.

#include "sound/render_path.h"
#include "support/module_writer.h"
#include "support/special_files.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <sndfile.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <libopenmpt/libopenmpt.hpp>

namespace fs = std::filesystem;
namespace mw = module_writer;

namespace {

// A sound file as libsndfile reads it back: 8-bit samples come as 16-bit values (the 8-bit
// sample in the upper byte), whether the file holds them signed or unsigned.
struct Sound {
    bool opened = false;
    SF_INFO info{};
    std::vector<short> samples;

    std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(info.channels); }
};

Sound ReadSound(const std::string& path) {
    Sound s;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &s.info);
    if (file == nullptr)
        return s;
    s.opened = true;
    s.samples.resize(static_cast<std::size_t>(s.info.frames * s.info.channels));
    const sf_count_t got = sf_readf_short(file, s.samples.data(), s.info.frames);
    s.samples.resize(static_cast<std::size_t>(got * s.info.channels));
    sf_close(file);
    return s;
}

// Plays the module once from its first arrangement entry, as the player does, in libopenmpt's
// own float samples, rounded to 16 bits as the render path rounds them.
std::vector<short> LibopenmptRender(const std::vector<std::uint8_t>& bytes) {
    std::ostream quiet(nullptr);
    openmpt::module module(bytes.data(), bytes.size(), quiet, {{"play.at_end", "stop"}});
    module.set_repeat_count(0);
    std::vector<float> block(2 * 1000);
    std::vector<short> out;
    for (;;) {
        const std::size_t got = module.read_interleaved_stereo(44100, 1000, block.data());
        for (std::size_t i = 0; i < 2 * got; ++i) {
            const float x = std::clamp(block[i] * 32767.0f, -32767.0f, 32767.0f);
            out.push_back(static_cast<short>(static_cast<int>(x + 32768.5f) - 32768));
        }
        if (got == 0)
            return out;
    }
}

// Plays the module once from its first arrangement entry through a RenderPath in `format`, as
// libsndfile would read the samples back.
std::vector<short> RenderPathRender(const std::vector<std::uint8_t>& bytes,
                                    const OutputFormat& format) {
    std::ostream quiet(nullptr);
    openmpt::module module(bytes.data(), bytes.size(), quiet, {{"play.at_end", "stop"}});
    module.set_repeat_count(0);
    RenderPath path(format);
    constexpr std::size_t kFrames = 4096;
    std::vector<std::uint8_t> block(kFrames * format.BytesPerFrame());
    std::vector<short> out;
    for (;;) {
        const std::size_t got = path.Render(module, kFrames, block.data());
        const std::size_t count = got * static_cast<std::size_t>(format.channels);
        for (std::size_t i = 0; i < count; ++i) {
            if (format.eightBit) {
                out.push_back(static_cast<short>((block[i] - 128) * 256));
            } else {
                short s = 0;
                std::memcpy(&s, block.data() + 2 * i, 2);
                out.push_back(s);
            }
        }
        if (got < kFrames)
            return out;
    }
}

// The largest difference between two equally long sample runs.
int MaxDifference(const std::vector<short>& a, const std::vector<short>& b) {
    int most = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

int Peak(const std::vector<short>& samples) {
    int peak = 0;
    for (const short s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Several instruments on several channels, so that mixing, panning and resampling all show.
mw::ModuleSpec BusySong() {
    mw::ModuleSpec song;
    song.channels = 4;
    song.orders = {0, 1, 0};
    song.patterns = {
        mw::Pattern{8,
                    {mw::Cell{0, 0, mw::kMiddleC, 1}, mw::Cell{0, 1, mw::kMiddleC + 7, 2},
                     mw::Cell{2, 2, mw::kMiddleC + 12, 1}, mw::Cell{4, 3, mw::kMiddleC - 5, 2}}},
        mw::Pattern{8,
                    {mw::Cell{0, 0, mw::kMiddleC + 3, 2}, mw::Cell{1, 1, mw::kMiddleC + 10, 1},
                     mw::Cell{3, 3, mw::kMiddleC + 15, 2}}}};
    song.instruments = {mw::Instrument{"square"},
                        mw::Instrument{"narrow", mw::Instrument::SquareWave(16, 120)}};
    return song;
}

// Three arrangement entries of 4 rows at speed 6 and tempo 125: 21168 frames each at 44100 Hz.
// Each plays one note, on a row and channel of its own, of a sample that ends long before the
// entry does, so that every entry sounds the same whatever played before it.
constexpr std::size_t kEntryFrames = 21168;
mw::ModuleSpec ThreeEntrySong() {
    mw::ModuleSpec song;
    song.orders = {0, 1, 2};
    std::vector<std::int8_t> tone;
    for (int i = 0; i < 30; ++i) {
        const auto period = mw::Instrument::SquareWave(40, 90);
        tone.insert(tone.end(), period.begin(), period.end());
    }
    song.instruments = {mw::Instrument{"tone", tone, false}};
    song.patterns = {mw::Pattern{4, {mw::Cell{0, 0, mw::kMiddleC, 1}}},
                     mw::Pattern{4, {mw::Cell{1, 1, mw::kMiddleC + 4, 1}}},
                     mw::Pattern{4, {mw::Cell{2, 2, mw::kMiddleC + 7, 1}}}};
    return song;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Dir.Path.empty());
        ASSERT_TRUE(fs::create_directory(OutDir));
    }

    std::string Save(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = Dir / name;
        EXPECT_TRUE(mw::SaveBytes(path, bytes));
        return path;
    }

    // Names in the output folder: the outputs, and any temporary file left behind.
    std::vector<std::string> OutputFolder() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(OutDir))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs `program` with `args` and gives it 20 seconds. Standard error goes to `stderrFd`
    // when given.
    ToolRun Run(const std::string& program, const std::vector<std::string>& args,
                int stderrFd = -1) {
        return RunTool(Dir.Path.string(), program, args, 20, stderrFd);
    }

    ToolRun Render(const std::vector<std::string>& args) { return Run(VORKALIN_RENDER, args); }

    TempFolder Dir;
    std::string OutDir = Dir / "out";
};

TEST_F(RenderTest, HelpDescribesTheOptionsAndQualityNames) {
    const ToolRun r = Render({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("usage: vorkalin-render [options] INPUT OUTPUT\n", 0), 0u) << r.out;
    for (const char* text :
         {"--rate", "--quality", "--filter", "--volume", "--from", "--repeat", "\"16Bit Stereo\"",
          "\"16Bit Mono\"", "\"8Bit Stereo\"", "\"8Bit Mono\"", ".flac"}) {
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
    }
    // --help wins wherever it stands, even beside mistakes.
    EXPECT_EQ(Render({"--volume", "99", "in.xm", "--help"}).status, 0);
}

// Every option with values it takes and values it refuses. A refused command line is one line
// on stderr and exit status 2, and writes nothing.
TEST_F(RenderTest, OptionsTakeTheirValuesAndRefuseOthers) {
    const std::string song = Save("song.xm", mw::WriteXm(ThreeEntrySong()));
    const std::string out = OutDir + "/out.wav";
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string message; // the line on stderr after "vorkalin-render: "; empty when none
    };
    const std::string song3 = song + " has 3 arrangement entries (0 to 2)";
    const Case cases[] = {
        {{}, 0, ""},
        {{"--rate", "33075"}, 0, ""},
        {{"--rate=8000"}, 0, ""},
        {{"--quality", "8bit mono"}, 0, ""},
        {{"--quality=16BIT STEREO"}, 0, ""},
        {{"--quality", "16Bit Mono", "--quality", "8Bit Stereo"}, 0, ""},
        {{"--filter", "less"}, 0, ""},
        {{"--filter", "MORE"}, 0, ""},
        {{"--filter=none"}, 0, ""},
        {{"--volume", "0"}, 0, ""},
        {{"--volume", "64"}, 0, ""},
        {{"--from", "2"}, 0, ""},
        {{"--repeat", "1000"}, 0, ""},
        {{"--rate", "48000"}, 2, "--rate must be 44100, 33075, 22050, 11025 or 8000, not '48000'"},
        {{"--rate", "44100.0"},
         2,
         "--rate must be 44100, 33075, 22050, 11025 or 8000, not '44100.0'"},
        {{"--rate="}, 2, "--rate must be 44100, 33075, 22050, 11025 or 8000, not ''"},
        {{"--quality", "16Bit"},
         2,
         "--quality must be \"16Bit Stereo\", \"16Bit Mono\", \"8Bit Stereo\" or \"8Bit Mono\", "
         "not '16Bit'"},
        {{"--quality", "16BitStereo"},
         2,
         "--quality must be \"16Bit Stereo\", \"16Bit Mono\", \"8Bit Stereo\" or \"8Bit Mono\", "
         "not '16BitStereo'"},
        {{"--filter", "medium"}, 2, "--filter must be none, less or more, not 'medium'"},
        {{"--volume", "65"}, 2, "--volume must be a whole number from 0 to 64, not '65'"},
        {{"--volume", "-1"}, 2, "--volume must be a whole number from 0 to 64, not '-1'"},
        {{"--volume", " 5"}, 2, "--volume must be a whole number from 0 to 64, not ' 5'"},
        {{"--volume", "99999999999999999999"},
         2,
         "--volume must be a whole number from 0 to 64, not '99999999999999999999'"},
        {{"--from", "x"}, 2, "--from must be an arrangement entry: 0 or more, not 'x'"},
        {{"--from", "3"}, 2, "--from 3: " + song3},
        {{"--repeat", "1001"}, 2, "--repeat must be a whole number from 0 to 1000, not '1001'"},
        {{"--repeat", "+1"}, 2, "--repeat must be a whole number from 0 to 1000, not '+1'"},
        {{"--bogus"}, 2, "unknown option '--bogus' (see --help)"},
        {{"--bogus=1"}, 2, "unknown option '--bogus' (see --help)"},
        {{"-v"}, 2, "unknown option '-v' (see --help)"},
        {{"--rate\x1b[2J"}, 2, "unknown option '--rate\\x1b[2J' (see --help)"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& o : c.options)
            shown += o + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> args = c.options;
        args.push_back(song);
        args.push_back(out);
        const ToolRun r = Render(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message.empty() ? "" : "vorkalin-render: " + c.message + "\n");
        EXPECT_EQ(OutputFolder(),
                  c.status == 0 ? std::vector<std::string>{"out.wav"} : std::vector<std::string>{});
        fs::remove(out);
    }

    // The value missing at the end, and the wrong number of files.
    struct Arguments {
        std::vector<std::string> args;
        std::string message;
    };
    for (const Arguments& c :
         {Arguments{{song, out, "--rate"}, "--rate needs a value (see --help)"},
          Arguments{{}, "needs an INPUT and an OUTPUT file (see --help)"},
          Arguments{{song}, "needs an INPUT and an OUTPUT file (see --help)"},
          Arguments{
              {song, out, "extra.wav"},
              "one INPUT and one OUTPUT file only; 'extra.wav' is one too many (see --help)"}}) {
        SCOPED_TRACE(c.message);
        const ToolRun r = Render(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "vorkalin-render: " + c.message + "\n");
        EXPECT_TRUE(OutputFolder().empty());
    }

    // Options after the files, and a file name that starts with '-' after "--".
    const std::string dashed = OutDir + "/-dashed.wav";
    const ToolRun r = Render({song, "--volume", "10", "--", dashed});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dashed));
}

// Each quality's channels and sample size, in both containers, at the rate asked for.
TEST_F(RenderTest, EachQualityWritesItsOwnFormat) {
    const std::vector<std::uint8_t> bytes = mw::WriteS3m(BusySong());
    const std::string song = Save("song.s3m", bytes);
    struct Case {
        std::string quality;
        std::string rate;
        std::string extension;
        int channels;
        int container;
        int subtype;
    };
    const Case cases[] = {
        {"16Bit Stereo", "44100", "wav", 2, SF_FORMAT_WAV, SF_FORMAT_PCM_16},
        {"16Bit Mono", "22050", "wav", 1, SF_FORMAT_WAV, SF_FORMAT_PCM_16},
        {"8Bit Stereo", "11025", "wav", 2, SF_FORMAT_WAV, SF_FORMAT_PCM_U8},
        {"8Bit Mono", "8000", "WAV", 1, SF_FORMAT_WAV, SF_FORMAT_PCM_U8},
        {"16Bit Stereo", "33075", "flac", 2, SF_FORMAT_FLAC, SF_FORMAT_PCM_16},
        {"16Bit Mono", "44100", "FLAC", 1, SF_FORMAT_FLAC, SF_FORMAT_PCM_16},
        {"8Bit Stereo", "22050", "flac", 2, SF_FORMAT_FLAC, SF_FORMAT_PCM_S8},
        {"8Bit Mono", "8000", "Flac", 1, SF_FORMAT_FLAC, SF_FORMAT_PCM_S8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality + " " + c.rate + " " + c.extension);
        const std::string out = OutDir + "/out." + c.extension;
        const ToolRun r = Render({"--quality", c.quality, "--rate", c.rate, song, out});
        ASSERT_EQ(r.status, 0) << r.err;
        const Sound sound = ReadSound(out);
        ASSERT_TRUE(sound.opened);
        EXPECT_EQ(sound.info.channels, c.channels);
        EXPECT_EQ(sound.info.samplerate, std::stoi(c.rate));
        EXPECT_EQ(sound.info.format & SF_FORMAT_TYPEMASK, c.container);
        EXPECT_EQ(sound.info.format & SF_FORMAT_SUBMASK, c.subtype);
        // 3 entries of 8 rows of 0.12 s, in whole frames per tick at this rate.
        const int rate = std::stoi(c.rate);
        const auto duration = MeasureDurationSeconds(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), rate);
        ASSERT_TRUE(duration.has_value());
        EXPECT_NEAR(duration->seconds, 2.88, 0.01);
        EXPECT_NEAR(static_cast<double>(sound.Frames()) / rate, duration->seconds, 0.5 / rate);
        EXPECT_GT(Peak(sound.samples), 1000);
        fs::remove(out);
    }
}

// 8-bit FLAC holds signed samples: read back, they are the very samples of the 8-bit WAV.
TEST_F(RenderTest, EightBitFlacHoldsTheSameSoundAsEightBitWav) {
    const std::string song = Save("song.xm", mw::WriteXm(BusySong()));
    for (const char* quality : {"8Bit Stereo", "8Bit Mono"}) {
        SCOPED_TRACE(quality);
        const std::string wav = OutDir + "/out.wav";
        const std::string flac = OutDir + "/out.flac";
        ASSERT_EQ(Render({"--quality", quality, "--filter", "less", song, wav}).status, 0);
        ASSERT_EQ(Render({"--quality", quality, "--filter", "less", song, flac}).status, 0);
        const Sound fromWav = ReadSound(wav);
        const Sound fromFlac = ReadSound(flac);
        EXPECT_GT(Peak(fromWav.samples), 1000);
        EXPECT_EQ(fromFlac.samples, fromWav.samples);
    }
}

// At 44100 Hz, 16Bit Stereo, no filter and full volume the file holds libopenmpt's own render,
// rounded to 16 bits, to within one unit, and exactly as many frames.
TEST_F(RenderTest, SamplesMatchLibopenmptsOwnRender) {
    for (const mw::Format format : {mw::Format::Mod, mw::Format::S3m, mw::Format::Xm}) {
        SCOPED_TRACE(mw::Extension(format));
        const std::vector<std::uint8_t> bytes = mw::Write(format, BusySong());
        const std::string song = Save(std::string("song.") + mw::Extension(format), bytes);
        const std::string out = OutDir + "/out.wav";
        ASSERT_EQ(Render({song, out}).status, 0);
        const Sound sound = ReadSound(out);
        const std::vector<short> reference = LibopenmptRender(bytes);
        EXPECT_EQ(sound.samples.size(), reference.size());
        EXPECT_LE(MaxDifference(sound.samples, reference), 1);
        EXPECT_GT(Peak(reference), 1000);
    }
}

// Rate, quality, filter and volume reach the render path as the player hands them over.
TEST_F(RenderTest, OptionsReachTheRenderPath) {
    const std::vector<std::uint8_t> bytes = mw::WriteXm(BusySong());
    const std::string song = Save("song.xm", bytes);
    struct Case {
        std::vector<std::string> options;
        OutputFormat format; // rate, channels, eightBit, filterMode, volume
    };
    const Case cases[] = {
        {{"--filter", "less"}, {44100, 2, false, 1, 64}},
        {{"--filter", "more", "--volume", "40"}, {44100, 2, false, 2, 40}},
        {{"--quality", "16Bit Mono", "--rate", "11025", "--volume", "10"},
         {11025, 1, false, 0, 10}},
        {{"--quality", "8Bit Stereo", "--filter", "more", "--rate", "33075"},
         {33075, 2, true, 2, 64}},
        {{"--quality", "8Bit Mono", "--rate", "22050", "--volume", "63"}, {22050, 1, true, 0, 63}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& o : c.options)
            shown += o + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> args = c.options;
        const std::string out = OutDir + "/out.wav";
        args.push_back(song);
        args.push_back(out);
        ASSERT_EQ(Render(args).status, 0);
        const Sound sound = ReadSound(out);
        const std::vector<short> expected = RenderPathRender(bytes, c.format);
        EXPECT_EQ(sound.samples.size(), expected.size());
        EXPECT_LE(MaxDifference(sound.samples, expected), c.format.eightBit ? 256 : 1);
        EXPECT_GT(Peak(expected), 500);
    }
}

// The length is the duration vorkalin-modinfo measures through the same render path, also for
// a tempo at which a tick is not a whole number of frames.
TEST_F(RenderTest, LengthIsTheDurationModinfoMeasures) {
    for (const mw::Format format : {mw::Format::Mod, mw::Format::S3m, mw::Format::Xm}) {
        SCOPED_TRACE(mw::Extension(format));
        mw::ModuleSpec slow = BusySong();
        slow.tempo = 97;
        slow.speed = 5;
        const std::string song =
            Save(std::string("song.") + mw::Extension(format), mw::Write(format, slow));
        const std::string out = OutDir + "/out.wav";
        ASSERT_EQ(Render({song, out}).status, 0);
        const ToolRun info = Run(VORKALIN_MODINFO, {"--json", "--duration", song});
        ASSERT_EQ(info.status, 0) << info.err;
        const std::string key = "\"durationSeconds\":";
        const auto at = info.out.find(key);
        ASSERT_NE(at, std::string::npos) << info.out;
        const double seconds = std::atof(info.out.c_str() + at + key.size());
        EXPECT_NEAR(static_cast<double>(ReadSound(out).Frames()) / 44100.0, seconds, 1e-6);
        EXPECT_GT(seconds, 2.0);
    }
}

// --from starts the first pass at an arrangement entry; each pass that --repeat adds starts at
// entry 0, as the player restarts a song that has ended.
TEST_F(RenderTest, FromAndRepeatChooseThePasses) {
    const std::vector<std::uint8_t> bytes = mw::WriteXm(ThreeEntrySong());
    const std::string song = Save("song.xm", bytes);
    const std::string fullPath = OutDir + "/full.wav";
    ASSERT_EQ(Render({song, fullPath}).status, 0);
    const std::vector<short> full = ReadSound(fullPath).samples;
    ASSERT_EQ(full.size(), 3 * kEntryFrames * 2);
    ASSERT_GT(Peak(full), 1000);

    struct Case {
        int from;
        int repeat;
        std::vector<int> entries; // the entries that play, in order
    };
    const Case cases[] = {
        {1, 0, {1, 2}},
        {2, 0, {2}},
        {0, 1, {0, 1, 2, 0, 1, 2}},
        {1, 1, {1, 2, 0, 1, 2}},
        {2, 2, {2, 0, 1, 2, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("--from " + std::to_string(c.from) + " --repeat " + std::to_string(c.repeat));
        const std::string out = OutDir + "/out.wav";
        ASSERT_EQ(Render({"--from", std::to_string(c.from), "--repeat", std::to_string(c.repeat),
                          song, out})
                      .status,
                  0);
        std::vector<short> expected;
        for (const int entry : c.entries) {
            const auto start = full.begin() + static_cast<std::ptrdiff_t>(entry * kEntryFrames * 2);
            expected.insert(expected.end(), start,
                            start + static_cast<std::ptrdiff_t>(kEntryFrames * 2));
        }
        const std::vector<short> samples = ReadSound(out).samples;
        EXPECT_EQ(samples.size(), expected.size());
        EXPECT_LE(MaxDifference(samples, expected), 1);
    }
}

// An input that cannot be loaded gives one line naming it and the reason, exit status 1, and
// leaves the output folder as it was: no output, no temporary file, an older output untouched.
TEST_F(RenderTest, UnloadableInputLeavesNothingBehind) {
    const std::string fifo = Dir / "pipe.mod";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = Dir / "folder.xm";
    fs::create_directory(folder);
    const std::string huge = Save("huge.xm", mw::WriteXm(mw::ModuleSpec{}));
    fs::resize_file(huge, std::uintmax_t{2} << 30);
    std::vector<std::uint8_t> damaged = mw::WriteS3m(mw::ModuleSpec{});
    damaged.resize(40);
    const std::string cut = Save("cut.s3m", damaged);
    const std::string text = Save("notes.xm", {'h', 'e', 'l', 'l', 'o', '\n'});
    const std::string missing = Dir / "missing.mod";
    const std::string notModule =
        "not a module the sound library can load (damaged or unknown format)";
    struct Case {
        std::string path;
        std::string reason;
    };
    for (const Case& c :
         {Case{missing, "No such file or directory"}, Case{cut, notModule}, Case{text, notModule},
          Case{fifo, "not a regular file"}, Case{folder, "not a regular file"},
          Case{huge, "larger than 134217728 bytes"}}) {
        SCOPED_TRACE(c.path);
        for (const char* name : {"new.wav", "new.flac"}) {
            const ToolRun r = Render({c.path, OutDir + "/" + name});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "vorkalin-render: " + c.path + ": " + c.reason + "\n");
            EXPECT_TRUE(OutputFolder().empty());
        }
        const std::string old = OutDir + "/old.wav";
        ASSERT_TRUE(mw::SaveBytes(old, {'o', 'l', 'd'}));
        EXPECT_EQ(Render({c.path, old}).status, 1);
        EXPECT_EQ(Slurp(old), "old");
        EXPECT_EQ(OutputFolder(), std::vector<std::string>{"old.wav"});
        fs::remove(old);
    }
}

// An output that cannot be written gives one line and exit status 1; a replaced output keeps
// its mode, and a symbolic link to it stays a link.
TEST_F(RenderTest, OutputIsReplacedInPlaceOrNotAtAll) {
    const std::string song = Save("song.mod", mw::WriteMod(mw::ModuleSpec{}));
    const std::string nowhere = Dir / "no-such-folder/out.wav";
    const ToolRun r = Render({song, nowhere});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorkalin-render: " + nowhere + ": cannot write: No such file or directory\n");

    const std::string target = OutDir + "/target.wav";
    const std::string link = OutDir + "/link.wav";
    ASSERT_TRUE(mw::SaveBytes(target, {'o', 'l', 'd'}));
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::create_symlink("target.wav", link);
    ASSERT_EQ(Render({song, link}).status, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadSound(target).info.channels, 2);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(OutputFolder(), (std::vector<std::string>{"link.wav", "target.wav"}));

    // Rendering over the input would lose the module.
    const std::string before = Slurp(song);
    const ToolRun same = Render({song, song});
    EXPECT_EQ(same.status, 2);
    EXPECT_EQ(same.err, "vorkalin-render: " + song + ": is the INPUT file itself\n");
    EXPECT_EQ(Slurp(song), before);
}

// An output that is a device, a FIFO, a socket or a folder is refused with that reason, stays
// what it was, and nothing is made beside it.
class RenderOverSpecialFile : public RenderTest,
                              public ::testing::WithParamInterface<SpecialFileKind> {};

TEST_P(RenderOverSpecialFile, IsRefusedAndLeftAlone) {
    const SpecialFileKind& kind = GetParam();
    const std::string song = Save("song.mod", mw::WriteMod(mw::ModuleSpec{}));
    for (const char* name : {"node.wav", "node.flac"}) {
        SCOPED_TRACE(name);
        const std::string out = OutDir + "/" + name;
        const std::string made = MakeSpecialFile(kind, out);
        if (!made.empty())
            GTEST_SKIP() << made;
        const ToolRun r = Render({song, out});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vorkalin-render: " + out + ": cannot write: " + kind.reason + "\n");
        EXPECT_EQ(TypeAt(out), kind.type);
        EXPECT_EQ(OutputFolder(), std::vector<std::string>{name});
        fs::remove(out);
    }
}

INSTANTIATE_TEST_SUITE_P(RenderTest, RenderOverSpecialFile, ::testing::ValuesIn(kSpecialFileKinds),
                         [](const auto& row) { return std::string(row.param.name); });

// True when the process `pid` holds a file open in `folder`, named or not.
bool HoldsAFileIn(pid_t pid, const std::string& folder) {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = fs::read_symlink(fd.path(), error).string();
        if (target.rfind(folder + "/", 0) == 0)
            return true;
    }
    return false;
}

// A render ended by a signal leaves the folder as it was: the output has no name until it is
// complete, and where the file system cannot give it none, the program removes its temporary
// file on SIGINT and SIGTERM. SIGKILL cannot be caught, so that row needs unnamed files.
TEST_F(RenderTest, InterruptedRenderLeavesNothingBehind) {
    // About 48 minutes of sound: it is still rendering when the signal comes.
    const std::string song = Save("song.xm", mw::WriteXm(BusySong()));
    const int probe = ::open(OutDir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    const bool unnamedFiles = probe >= 0;
    if (probe >= 0)
        ::close(probe);
    for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        if (signal == SIGKILL && !unnamedFiles) {
            std::printf("SIGKILL not sent: %s cannot make unnamed files\n", OutDir.c_str());
            continue;
        }
        std::vector<std::string> command = {VORKALIN_RENDER, "--repeat", "1000", song,
                                            OutDir + "/out.flac"};
        std::vector<char*> argv;
        for (std::string& arg : command)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);

        // Wait, for at most 10 seconds, for the output file to be open.
        bool started = false;
        for (int i = 0; i < 1000 && !started; ++i) {
            started = HoldsAFileIn(pid, OutDir);
            if (!started)
                ::usleep(10'000);
        }
        EXPECT_TRUE(started);
        ::kill(pid, signal);
        int raw = 0;
        pid_t ended = 0;
        for (int i = 0; i < 1000 && ended == 0; ++i) {
            ended = ::waitpid(pid, &raw, WNOHANG);
            if (ended == 0)
                ::usleep(10'000);
        }
        if (ended == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
        }
        EXPECT_EQ(ended, pid);
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == signal) << raw;
        EXPECT_TRUE(OutputFolder().empty());
    }
}

// On a terminal, standard error shows the progress line, ending at 100%; elsewhere it stays
// empty (the other tests see that).
TEST_F(RenderTest, ProgressShowsOnATerminal) {
    const std::string song = Save("song.xm", mw::WriteXm(BusySong()));
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    const ToolRun r = Run(VORKALIN_RENDER, {song, OutDir + "/out.wav"}, terminal);
    ::close(terminal);
    EXPECT_EQ(r.status, 0);

    std::string shown;
    char buffer[4096];
    pollfd ready{master, POLLIN, 0};
    while (::poll(&ready, 1, 2000) > 0) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    EXPECT_EQ(shown.rfind("\r", 0), 0u) << shown;
    EXPECT_NE(shown.find("100%  2.9 s rendered, "), std::string::npos) << shown;
    EXPECT_NE(shown.find("x real time"), std::string::npos) << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
}

} // namespace
