// The module files under a folder that is added to the playlist as a whole.

#include "platform/entry_file.h"
#include "platform/module_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/module_tree.h"
#include "support/temp_folder.h"

namespace {

std::vector<std::string> Below(const std::string& root, const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(root + "/" + name);
    return paths;
}

} // namespace

// Nested folders in byte order; hidden names, links to folders, dangling links and other files
// left out; the folder's name may end in slashes.
TEST(ModuleFolder, WalksTheTreeInByteOrder) {
    TempFolder folder;
    const std::vector<std::string> expected = MakeModuleTree(folder.Path);
    const std::string root = folder.Path.string();
    for (const std::string& named : {root, root + "/", root + "//"}) {
        const ModuleFolderWalk walk = ModuleFilesUnder(named, kModuleTreeExtensions);
        EXPECT_EQ(walk.files, Below(root, expected)) << named;
        EXPECT_FALSE(walk.cut);
    }
}

// The walk stops at its cap and names the first file it left out.
TEST(ModuleFolder, StopsAtTheCap) {
    TempFolder folder;
    const std::vector<std::string> expected = MakeModuleTree(folder.Path);
    const std::string root = folder.Path.string();
    const ModuleFolderWalk walk = ModuleFilesUnder(root, kModuleTreeExtensions, 3);
    EXPECT_EQ(walk.files, Below(root, {expected.begin(), expected.begin() + 3}));
    EXPECT_TRUE(walk.cut);
    EXPECT_EQ(walk.stoppedAt, root + "/" + expected[3]);

    const ModuleFolderWalk exact = ModuleFilesUnder(root, kModuleTreeExtensions, expected.size());
    EXPECT_EQ(exact.files.size(), expected.size());
    EXPECT_FALSE(exact.cut);
}

// A folder given through a link is walked; a missing folder or a file gives nothing.
TEST(ModuleFolder, TakesANamedLinkAndNothingElse) {
    TempFolder folder;
    WriteFileInFolders(folder.Path / "real" / "t.xm", "x");
    std::filesystem::create_directory_symlink("real", folder.Path / "named");
    EXPECT_EQ(ModuleFilesUnder(folder / "named", kModuleTreeExtensions).files,
              std::vector<std::string>{folder / "named/t.xm"});
    EXPECT_TRUE(ModuleFilesUnder(folder / "none", kModuleTreeExtensions).files.empty());
    EXPECT_TRUE(ModuleFilesUnder(folder / "real/t.xm", kModuleTreeExtensions).files.empty());
}

// Every extension of a list is taken in lower, upper and mixed case; other names are not.
TEST(ModuleFolder, TakesEveryExtensionInAnyLetterCase) {
    const std::vector<std::string> extensions = {"mod", "s3m", "xm",  "it",  "mptm", "stm", "669",
                                                 "mtm", "med", "okt", "far", "ult",  "umx", "mo3"};
    TempFolder folder;
    std::vector<std::string> taken;
    for (const std::string& extension : extensions) {
        std::string upper = extension;
        std::string mixed = extension;
        for (std::size_t i = 0; i < upper.size(); ++i) {
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
            if (i % 2 == 0)
                mixed[i] = upper[i];
        }
        for (const std::string& name : {"l." + extension, "u." + upper, "m." + mixed}) {
            EXPECT_TRUE(HasModuleExtension("/x/" + name, extensions)) << name;
            WriteFileBytes(folder.Path / (extension + "-" + name), "x");
            taken.push_back(folder / (extension + "-" + name));
        }
    }
    for (const char* other : {"a.wav", "a.txt", "a.mod.txt", "a.", "a.modx", "amod", ".mod"}) {
        EXPECT_FALSE(HasModuleExtension(std::string("/x/") + other, extensions)) << other;
        WriteFileBytes(folder.Path / other, "x");
    }
    EXPECT_FALSE(HasModuleExtension("/x.mod/a", extensions));
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(ModuleFilesUnder(folder.Path.string(), extensions).files, taken);
}

// A folder is judged by the rules of the entries under it before it is walked.
TEST(ModuleFolder, FoldersFollowTheEntryRules) {
    TempFolder folder;
    for (const char* name : {"plain", "line\nfeed", "sep','arator"})
        std::filesystem::create_directory(folder.Path / name);
    WriteFileBytes(folder.Path / "a.mod", "x");
    const struct {
        std::string path;
        EntryFileCheck::Verdict verdict;
        std::string reason;
    } cases[] = {
        {folder / "plain", EntryFileCheck::Verdict::Ok, ""},
        {folder / "line\nfeed", EntryFileCheck::Verdict::Refused, "its name holds a line feed"},
        {folder / "sep','arator", EntryFileCheck::Verdict::Refused,
         "its name holds the playlist separator ','"},
        {folder / "a.mod", EntryFileCheck::Verdict::Missing, "no folder"},
        {folder / "none", EntryFileCheck::Verdict::Missing, "no folder"},
        {"/proc/self", EntryFileCheck::Verdict::Refused, "it is on the proc file system"},
        {"/sys/kernel", EntryFileCheck::Verdict::Refused, "it is on the sysfs file system"},
    };
    for (const auto& c : cases) {
        const EntryFileCheck check = CheckEntryFolder(c.path);
        EXPECT_EQ(check.verdict, c.verdict) << c.path;
        EXPECT_EQ(check.reason, c.reason) << c.path;
    }
}

// A step reads at most one folder or gives one file, so a caller can stop between any two.
TEST(ModuleFolder, StepsReadOneFolderAtATime) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path / "a/b/c");
    std::filesystem::create_directories(folder.Path / "d");
    WriteFileBytes(folder.Path / "a/b/x.mod", "x");
    using Step = ModuleFolderWalker::Step;
    ModuleFolderWalker walker(folder.Path.string(), kModuleTreeExtensions);
    std::vector<Step> steps;
    std::vector<std::string> files;
    std::string file;
    for (int i = 0; i < 8; ++i) {
        steps.push_back(walker.Next(file));
        if (steps.back() == Step::File)
            files.push_back(file);
    }
    EXPECT_EQ(steps, (std::vector<Step>{Step::Working, Step::Working, Step::Working, Step::Working,
                                        Step::File, Step::Working, Step::Done, Step::Done}));
    EXPECT_EQ(files, std::vector<std::string>{folder / "a/b/x.mod"});
    EXPECT_FALSE(walker.Cut());
}
