// Command-line names as full paths.

#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the names as given, the folder that relative ones are joined to, and the
// full paths expected back.
struct NamesCase {
    const char* label;
    std::vector<std::string> names;
    // When this is empty, the rows expect relative names to be dropped and full ones kept in their
    // order: in "no current directory", four names give two.
    std::optional<std::string> currentDirectory;
    std::vector<std::string> expected;
};

class AbsoluteNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(AbsoluteNamesTest, JoinsRelativeNamesToTheCurrentDirectory) {
    // Relative names are joined as they stand, with no folding of "..": "../c.s3m" under
    // "/home/me" stays "/home/me/../c.s3m".
    EXPECT_EQ(AbsoluteNames(GetParam().names, GetParam().currentDirectory), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AbsoluteNamesTest,
    ::testing::Values(
        NamesCase{"full", {"/mods/a.xm"}, "/home/me", {"/mods/a.xm"}},
        NamesCase{"relative",
                  {"a.xm", "mods/b.mod", "../c.s3m"},
                  "/home/me",
                  {"/home/me/a.xm", "/home/me/mods/b.mod", "/home/me/../c.s3m"}},
        NamesCase{"root folder", {"a.xm"}, "/", {"/a.xm"}},
        NamesCase{"no current directory",
                  {"a.xm", "/mods/b.mod", "./c.s3m", "/d.xm"},
                  std::nullopt,
                  {"/mods/b.mod", "/d.xm"}},
        NamesCase{"order kept", {"/z.xm", "y.xm", "/x.xm"}, "/m", {"/z.xm", "/m/y.xm", "/x.xm"}},
        NamesCase{"nothing", {}, std::nullopt, {}}),
    [](const ::testing::TestParamInfo<NamesCase>& param) {
        // Test names may hold only letters, digits and underscores, so each space in a label
        // becomes an underscore: "root folder" gives "root_folder".
        std::string name = param.param.label;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

} // namespace
