/*
 * Compares two ways of getting module titles for the same files: the player's ReadModuleName
 * through OpenMptSoundLibrary, and a full libopenmpt load of each file's bytes followed by the
 * title logic the library applies. Files come from every regular file under a given folder, or
 * else from a temporary folder of generated modules plus three non-modules. Both ways are timed as
 * files per second over repeated passes. Each entry is then checked for equal titles, for
 * agreement with libopenmpt's plain ASCII title, and for both ways failing on the same files.
 */
#include "retrieval_bench.h"

#include "engine/lp_midas_player.h"
#include "platform/code_page.h"
#include "platform/whole_file.h"
#include "sound/module_header.h"
#include "sound/openmpt_sound_library.h"
#include "support/module_writer.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace mw = module_writer;

constexpr int kRounds = 5;
// Each round passes over all files as often as it takes to fill this much time.
constexpr double kRoundSeconds = 0.3;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Synthetic modules: every format, titles with and without code page 437 letters, a few
// kilobytes of sample data each, and some files that are no modules at all.
std::vector<std::string> WriteSyntheticModules(const std::string& folder) {
    std::vector<std::string> paths;
    const mw::Format formats[] = {mw::Format::Mod, mw::Format::S3m, mw::Format::Xm};
    // The 300 modules cycle through MOD, S3M and XM by i % 3, and every fifth one (i % 5 == 0)
    // gets a title with non-ASCII bytes.
    for (int i = 0; i < 300; ++i) {
        const mw::Format format = formats[i % 3];
        mw::ModuleSpec song;
        song.title = "Synthetic tune " + std::to_string(i);
        if (i % 5 == 0)
            song.title = "\x8e\x99\x9a ber \x84\xe1 " + std::to_string(i); // Ä Ö Ü, ä ß
        // S3M gets 8 channels, and MOD and XM get 4, 8, 12 or 16 by i % 4, e.g. i = 5 is XM with 4
        // + 1 * 4 = 8 channels.
        song.channels = format == mw::Format::S3m ? 8 : 4 + (i % 4) * 4;
        song.instruments.clear();
        for (int s = 0; s < 8; ++s) {
            mw::Instrument instrument;
            instrument.name = "sample " + std::to_string(s);
            instrument.data.assign(4096, 0);
            for (std::size_t k = 0; k < instrument.data.size(); ++k)
                instrument.data[k] = static_cast<std::int8_t>((k * (s + 3)) % 200 - 100);
            song.instruments.push_back(instrument);
        }
        song.patterns.clear();
        song.orders.clear();
        for (int p = 0; p < 4; ++p) {
            mw::Pattern pattern{64, {}};
            // Only even rows carry notes, with every channel filled on each of them; notes run
            // 1..36 and instruments 1..8.
            for (int row = 0; row < 64; row += 2)
                for (int ch = 0; ch < song.channels; ++ch)
                    pattern.cells.push_back(
                        mw::Cell{row, ch, 1 + (row + ch * 3 + p) % 36, 1 + (row / 2 + ch) % 8});
            song.patterns.push_back(pattern);
            song.orders.push_back(p);
        }
        const std::string path =
            folder + "/synthetic" + std::to_string(i) + "." + mw::Extension(format);
        // A module whose file cannot be written is left out of the list, while the three
        // non-modules below are listed whether or not their writes succeed.
        if (mw::SaveBytes(path, mw::Write(format, song)))
            paths.push_back(path);
    }
    // No modules: an empty file, text, and a cut-off extended module.
    mw::SaveBytes(folder + "/empty.mod", {});
    paths.push_back(folder + "/empty.mod");
    const std::string text = "This is no module at all, only a line of text.\n";
    mw::SaveBytes(folder + "/text.s3m", std::vector<std::uint8_t>(text.begin(), text.end()));
    paths.push_back(folder + "/text.s3m");
    // An XM written from a default spec that keeps only its first 40 bytes.
    std::vector<std::uint8_t> cut = mw::WriteXm(mw::ModuleSpec{});
    cut.resize(40);
    mw::SaveBytes(folder + "/cut.xm", cut);
    paths.push_back(folder + "/cut.xm");
    return paths;
}

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    // Symlinked folders are followed, any iteration error ends the walk with what was found so
    // far, and an entry whose type cannot be read is skipped.
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::follow_directory_symlink, error),
         end;
         it != end; it.increment(error)) {
        if (error)
            break;
        if (it->is_regular_file(error))
            paths.push_back(it->path().string());
    }
    // Sorting gives a file order that does not depend on the order of the directory listing.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A full load as a player without the fast path would make it.
std::optional<openmpt::module> FullLoad(const std::string& bytes) {
    try {
        // A stream with a null buffer discards libopenmpt's log output, and a load that throws
        // openmpt::exception becomes nullopt.
        std::ostream quiet(nullptr);
        return std::optional<openmpt::module>(std::in_place, bytes.data(), bytes.size(), quiet);
    } catch (const openmpt::exception&) {
        return std::nullopt;
    }
}

// What the sound library's title logic makes of a fully loaded module: the raw header title of
// the formats whose header it reads, else libopenmpt's title in code page 437; cut to the 31
// bytes the module information holds; then converted from code page 437 as ReadModuleName does.
std::string LibraryTitleOfFullLoad(const openmpt::module& module, const std::string& bytes) {
    std::optional<ModuleHeaderText> header;
    // The raw header is read only when libopenmpt reports no container, and only for the types
    // mod, s3m and xm; any other file falls back to libopenmpt's title converted to code page 437.
    if (module.get_metadata("container").empty()) {
        const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                bytes.size());
        const std::string type = module.get_metadata("type");
        if (type == "mod")
            header = ReadModHeaderText(raw, module.get_num_samples());
        if (type == "s3m")
            header = ReadS3mHeaderText(raw);
        if (type == "xm")
            header = ReadXmHeaderText(raw);
    }
    std::string oem = header ? header->title : CharToOem(module.get_metadata("title"));
    // A 40-byte title, for example, keeps its first 31 bytes before it is converted back from code
    // page 437.
    if (oem.size() > 31)
        oem.resize(31);
    return OemToChar(oem);
}

bool PlainAscii(const std::string& text) {
    // Bytes outside 0x20..0x7e fail whether char is signed or not, and an empty string passes.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

std::string WithoutTrailingSpaces(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        // Printable ASCII other than quote and backslash passes through, and everything else
        // becomes \xNN (a tab becomes \x09), so each report stays on one line.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            quoted += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            quoted += escape;
        }
    }
    return quoted + "\"";
}

// Files per second of one round of `pass` (one pass over all files).
template <class Pass> double RateOf(std::size_t files, Pass&& pass) {
    int passes = 0;
    const auto start = Clock::now();
    double seconds = 0;
    // The pass runs at least once even when it takes longer than kRoundSeconds, and the rate
    // counts whole passes: 303 files in 4 passes over 0.32 s give 303 * 4 / 0.32, about 3788
    // files/s.
    do {
        pass();
        ++passes;
        seconds = SecondsSince(start);
    } while (seconds < kRoundSeconds);
    return static_cast<double>(files) * passes / seconds;
}

} // namespace

void RunRetrievalBench(std::ostream& out, const std::string& folder) {
    std::string synthetic;
    std::vector<std::string> paths;
    // An empty folder argument selects synthetic mode; only then is `synthetic` non-empty, and
    // later it decides both the cleanup and how the source is printed.
    if (folder.empty()) {
        synthetic = (fs::temp_directory_path() / "vk-bench-modules-XXXXXX").string();
        if (::mkdtemp(synthetic.data()) == nullptr) {
            out << "module name benchmark: no temporary folder\n";
            return;
        }
        paths = WriteSyntheticModules(synthetic);
    } else {
        paths = FilesBelow(folder);
    }
    // In synthetic mode paths always holds at least the three non-module files, so only a given
    // folder with no readable files returns here.
    if (paths.empty()) {
        out << "module name benchmark: no files in " << folder << "\n";
        return;
    }

    // The files' bytes, read once: the cache is warm from here on, and the full loads below
    // read the files anew each time all the same, as the sound library does.
    std::uintmax_t totalBytes = 0;
    for (const std::string& path : paths)
        totalBytes += ReadWholeFile(path, kMaxModuleFileBytes).bytes.size();

    OpenMptSoundLibrary library;
    lpMIDASPlayer player(library);
    // Entries start with an empty name, and the comparison loop below reads whatever name the
    // timed ReadModuleName passes left on each entry.
    for (const std::string& path : paths)
        player.AddEntry(path, "");
    const int count = player.GetCount();

    // The retrieval: what "Retrieve names" runs for every entry.
    const auto retrieve = [&] {
        for (int i = 0; i < count; ++i)
            player.ReadModuleName(*player.EntryAt(i));
    };
    const auto fullLoad = [&] {
        for (const std::string& path : paths) {
            const WholeFile file = ReadWholeFile(path, kMaxModuleFileBytes);
            if (file.Ok())
                FullLoad(file.bytes);
        }
    };

    retrieve(); // warm-up of both, not counted
    fullLoad();
    double retrievalRate = 0;
    double fullRate = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each rate keeps the highest files per second of its kRounds rounds.
        retrievalRate = std::max(retrievalRate, RateOf(static_cast<std::size_t>(count), retrieve));
        fullRate = std::max(fullRate, RateOf(paths.size(), fullLoad));
    }

    // The names, compared file by file.
    int mismatches = 0;
    int asciiCompared = 0;
    int asciiMismatches = 0;
    int asciiPadded = 0;
    int asciiLeftOut = 0;
    int retrievalFailed = 0;
    int fullFailed = 0;
    int failureDisagreements = 0;
    std::vector<std::string> reports;
    std::vector<std::string> notes;
    for (int i = 0; i < count; ++i) {
        const lpDMM& entry = *player.EntryAt(i);
        const std::string& name = entry.GetModuleName();
        // The fast path's load is asked of the library directly, with handle 0 counted as a
        // failure, and a loaded handle is freed at once.
        const MIDASmodule handle = library.MIDASloadModule(entry.GetPath());
        const bool fastLoaded = handle != 0;
        if (handle != 0)
            library.MIDASfreeModule(handle);
        if (!fastLoaded)
            ++retrievalFailed;

        const WholeFile file = ReadWholeFile(entry.GetPath(), kMaxModuleFileBytes);
        const std::optional<openmpt::module> module =
            file.Ok() ? FullLoad(file.bytes) : std::nullopt;
        if (!module)
            ++fullFailed;
        // A file counts as a disagreement when exactly one of the two loads succeeds.
        if (fastLoaded != module.has_value()) {
            ++failureDisagreements;
            reports.push_back(
                "  loads differ: " + entry.GetPath() +
                (fastLoaded ? " (only the name read loads)" : " (only the full load loads)"));
        }
        // When the full load fails, the expected name is NoTrackInfoName, so a file that both
        // loads reject still compares equal if the retrieval left that name.
        const std::string expected =
            module ? LibraryTitleOfFullLoad(*module, file.bytes) : std::string(NoTrackInfoName);
        if (name != expected) {
            ++mismatches;
            reports.push_back("  names differ: " + entry.GetPath() + ": read " + Quoted(name) +
                              ", full load " + Quoted(expected));
        }
        // libopenmpt's own title, where both are plain ASCII: libopenmpt drops the spaces that
        // pad a title field, the header bytes keep them, so trailing spaces do not count.
        if (module && fastLoaded && PlainAscii(name)) {
            const std::string title = module->get_metadata("title");
            if (!PlainAscii(title)) {
                ++asciiLeftOut;
                notes.push_back(
                    "  not compared, libopenmpt's title is not plain ASCII: " + entry.GetPath() +
                    ": read " + Quoted(name) + ", libopenmpt " + Quoted(title));
            } else {
                ++asciiCompared;
                // A title "Tune" against the name "Tune   " counts as equal and is tallied in
                // asciiPadded, not in asciiMismatches.
                if (WithoutTrailingSpaces(title) != WithoutTrailingSpaces(name)) {
                    ++asciiMismatches;
                    reports.push_back("  libopenmpt's title differs: " + entry.GetPath() +
                                      ": read " + Quoted(name) + ", libopenmpt " + Quoted(title));
                } else if (title != name) {
                    ++asciiPadded;
                }
            }
        }
    }
    // The flag leaves asciiLeftOut and the plain failure counts aside; it needs only equal names,
    // equal ASCII titles and agreeing loads.
    const bool identical = mismatches == 0 && asciiMismatches == 0 && failureDisagreements == 0;

    if (!synthetic.empty()) {
        std::error_code ignored;
        fs::remove_all(synthetic, ignored);
    }

    char line[200];
    out << "Module names of " << count << " files (" << totalBytes / 1024 << " KiB) "
        << (synthetic.empty() ? "from " + folder
                              : std::string("SYNTHETIC, written by module_writer"))
        << ", warm cache, best of " << kRounds << " rounds of at least " << kRoundSeconds
        << " s:\n";
    std::snprintf(line, sizeof line, "  %-44s %10.0f files/s (target 3000)\n",
                  "ReadModuleName (the names' retrieval)", retrievalRate);
    out << line;
    std::snprintf(line, sizeof line, "  %-44s %10.0f files/s  (retrieval x%.2f)\n",
                  "full libopenmpt load of the file's bytes", fullRate, retrievalRate / fullRate);
    out << line;
    out << "  names against the library's title of a full load: " << count - mismatches << " of "
        << count << " equal\n";
    out << "  plain ASCII names against libopenmpt's title: " << asciiCompared - asciiMismatches
        << " of " << asciiCompared << " equal (" << asciiPadded
        << " of them only without the padding spaces), " << asciiLeftOut << " not compared\n";
    out << "  not loaded: " << retrievalFailed << " by the retrieval, " << fullFailed
        << " by the full load; " << failureDisagreements << " files differ\n";
    for (const std::string& report : reports)
        out << report << "\n";
    for (const std::string& note : notes)
        out << note << "\n";
    std::snprintf(line, sizeof line, "retrieval_files_per_s: %.0f\nfull_load_files_per_s: %.0f\n",
                  retrievalRate, fullRate);
    out << line;
    out << "retrieval_names_identical: " << (identical ? "yes" : "no") << "\n";
    out << "retrieval_failed: " << retrievalFailed << "\n";
    out << "full_load_failed: " << fullFailed << "\n";
    out << "retrieval_modules: " << (synthetic.empty() ? folder : std::string("synthetic")) << "\n";
}
