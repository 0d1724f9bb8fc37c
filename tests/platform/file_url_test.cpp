// Local files as URLs and back, and the check of a file that is to become a playlist entry.

#include "platform/entry_file.h"
#include "platform/file_url.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "support/file_url_cases.h"
#include "support/temp_folder.h"

namespace {

// A null file marks a URL that must not give a local path, so nullopt is expected; otherwise the
// case's file sits in the folder, e.g. folder "/mods" and file "a.xm" give "/mods/a.xm".
std::optional<std::string> Expected(const FileUrlCase& c, const std::string& folder) {
    if (c.file == nullptr)
        return std::nullopt;
    return folder + "/" + c.file;
}

} // namespace

// Every case of the shared table, in folders that need no encoding and folders that do.
TEST(FileUrl, ReadsTheSharedTable) {
    // One folder needs no encoding, one holds a space, a two-byte UTF-8 sequence and '#', and one
    // holds a lone high byte and '%', so each table case is read with plain, escaped and non-UTF-8
    // folder bytes.
    for (const std::string folder : {"/mods", "/my mods/k\xC3\xA4se#1", "/m/\xE4%"}) {
        for (const FileUrlCase& c : FileUrlCases()) {
            // The label and the built URL go into the failure message, because the same case runs
            // once per folder.
            const std::string url = LocalUrlOf(c.url, folder);
            EXPECT_EQ(LocalPathOfFileUrl(url), Expected(c, folder)) << c.label << ": " << url;
        }
    }
}

// Paths become URLs and come back byte for byte, whatever bytes they hold.
TEST(FileUrl, PathsMakeTheRoundTrip) {
    // A space, '%', '#', '?', a line feed and every byte above 0x7F are written as '%' with two
    // uppercase hex digits, one escape per byte even where the bytes are not UTF-8, while '/' and
    // plain letters stay as they are.
    const struct {
        std::string path;
        std::string url;
    } cases[] = {
        {"/mods/a.xm", "file:///mods/a.xm"},
        {"/my mods/100%.mod", "file:///my%20mods/100%25.mod"},
        {"/m/#1?.s3m", "file:///m/%231%3F.s3m"},
        {"/m/k\xC3\xA4se.xm", "file:///m/k%C3%A4se.xm"},
        {"/m/\xE4.xm", "file:///m/%E4.xm"},
        {"/m/line\nfeed", "file:///m/line%0Afeed"},
    };
    // Both directions are checked on the same pair, so encoding and decoding must agree exactly.
    for (const auto& c : cases) {
        EXPECT_EQ(FileUrlOf(c.path), c.url);
        EXPECT_EQ(LocalPathOfFileUrl(c.url), std::optional(c.path)) << c.url;
    }
}

// Names are created for real, so the check sees real files.
TEST(EntryFile, RefusesNamesThePlaylistFileCannotHold) {
    // The folder "a','b" holds the separator in a folder part rather than the file name, and "sub"
    // is a folder where a file is expected.
    TempFolder folder;
    std::filesystem::create_directory(folder / "a','b");
    std::filesystem::create_directory(folder / "sub");
    // The rows show that an apostrophe or a comma alone is allowed and only the three bytes quote,
    // comma, quote are refused, and that "missing\n.mod" gives Missing rather than Refused, so a
    // name that does not exist is not judged by its bytes.
    const struct {
        std::string name; // in the folder
        bool create;
        EntryFileCheck::Verdict verdict;
        std::string reason;
    } cases[] = {
        {"a.mod", true, EntryFileCheck::Verdict::Ok, ""},
        {"it's, really.mod", true, EntryFileCheck::Verdict::Ok, ""},
        {"line\nfeed.mod", true, EntryFileCheck::Verdict::Refused, "its name holds a line feed"},
        {"carriage\rreturn.mod", true, EntryFileCheck::Verdict::Refused,
         "its name holds a carriage return"},
        {"sep','arator.mod", true, EntryFileCheck::Verdict::Refused,
         "its name holds the playlist separator ','"},
        {"a','b/in a folder.mod", true, EntryFileCheck::Verdict::Refused,
         "its name holds the playlist separator ','"},
        {"missing\n.mod", false, EntryFileCheck::Verdict::Missing, "no regular file"},
        {"missing.mod", false, EntryFileCheck::Verdict::Missing, "no regular file"},
        {"sub", false, EntryFileCheck::Verdict::Missing, "no regular file"},
    };
    for (const auto& c : cases) {
        const std::string path = folder / c.name;
        // The file is written empty, so a zero-byte file still passes as Ok.
        if (c.create)
            std::ofstream(path, std::ios::binary) << "";
        const EntryFileCheck check = CheckEntryFile(path);
        // OneLineName keeps names holding a line feed or carriage return on one line of test
        // output.
        EXPECT_EQ(check.verdict, c.verdict) << OneLineName(c.name);
        EXPECT_EQ(check.reason, c.reason) << OneLineName(c.name);
    }
    // An empty path is Missing.
    EXPECT_EQ(CheckEntryFile("").verdict, EntryFileCheck::Verdict::Missing);
}

// Files of the kernel's own file systems look regular, but are none to play.
TEST(EntryFile, RefusesTheKernelsFileSystems) {
    // The proc files are refused by their file system, while /dev/zero and /dev/null, being
    // devices, get the plain "no regular file" verdict.
    const struct {
        const char* path;
        EntryFileCheck::Verdict verdict;
        std::string reason;
    } cases[] = {
        {"/proc/self/mem", EntryFileCheck::Verdict::Refused, "it is on the proc file system"},
        {"/proc/self/status", EntryFileCheck::Verdict::Refused, "it is on the proc file system"},
        {"/sys/kernel/uevent_seqnum", EntryFileCheck::Verdict::Refused,
         "it is on the sysfs file system"},
        {"/dev/zero", EntryFileCheck::Verdict::Missing, "no regular file"},
        {"/dev/null", EntryFileCheck::Verdict::Missing, "no regular file"},
    };
    for (const auto& c : cases) {
        // A path the system lacks fails only its own row; the loop goes on with the rest.
        if (!std::filesystem::exists(c.path)) {
            ADD_FAILURE() << c.path << " is missing on this system";
            continue;
        }
        const EntryFileCheck check = CheckEntryFile(c.path);
        EXPECT_EQ(check.verdict, c.verdict) << c.path;
        EXPECT_EQ(check.reason, c.reason) << c.path;
    }
    // A real file elsewhere passes, also when the check reaches it through /proc.
    TempFolder folder;
    std::ofstream(folder / "a.mod", std::ios::binary) << "";
    EXPECT_EQ(CheckEntryFile(folder / "a.mod").verdict, EntryFileCheck::Verdict::Ok);
    // The descriptor stays open while /proc/self/fd/N is checked, so that link on proc leads to
    // the temporary file, and the check must judge the file it reaches, not the proc path.
    const int fd = ::open((folder / "a.mod").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(CheckEntryFile("/proc/self/fd/" + std::to_string(fd)).verdict,
              EntryFileCheck::Verdict::Ok);
    ::close(fd);
}

// Printable bytes, high bytes included, stay as they are; line feed, carriage return and tab
// become backslash escapes; a backslash is doubled so escapes stay unambiguous; other control
// bytes and 0x7F become \x and two lowercase hex digits.
TEST(EntryFile, OneLineNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"/m/a b.mod", "/m/a b.mod"},
        {"/m/k\xC3\xA4se\xE4.xm", "/m/k\xC3\xA4se\xE4.xm"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0bell\a\x7F", 10), "nul\\x00bell\\x07\\x7f"},
    };
    for (const auto& [name, line] : cases)
        EXPECT_EQ(OneLineName(name), line);
}
