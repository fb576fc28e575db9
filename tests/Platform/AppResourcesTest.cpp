// Where a copy of the program finds its resources: TAVRINE_RESOURCES when it is set, else a
// "Resources" folder beside the executable, else nowhere. A program that runs the lookup is copied
// into a folder of the test's, so that what lies beside it is the test's to choose.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

enum class Beside { nothing, folder, file, linkToFolder };

struct ResourcesCase {
    const char* name;
    std::optional<std::string> variable; // none: unset; "@": the test's other folder
    Beside beside;
    std::string found; // "beside", "other" or "none"
};

void PrintTo(const ResourcesCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string quoted(const std::string& text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// What the program copied to `executable` prints, run with the variable as given.
std::string lookUp(const fs::path& executable, const std::optional<std::string>& variable)
{
    const std::string command
        = (variable ? "env TAVRINE_RESOURCES=" + quoted(*variable) : std::string("env -u TAVRINE_RESOURCES"))
        + " " + quoted(executable.string());
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "(not run)";
    std::string out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ::pclose(pipe);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}

class AppResourcesTest : public ::testing::TestWithParam<ResourcesCase> { };

TEST_P(AppResourcesTest, VariableThenTheFolderBesideTheProgram)
{
    const auto& c = GetParam();
    TempFolder root("copy");
    const auto program = root.path() / "bin" / "tavrine";
    fs::create_directories(program.parent_path());
    fs::copy_file(TAVRINE_RESOURCES_PROBE, program);
    const auto beside = program.parent_path() / "Resources";
    const auto other = root.path() / "elsewhere";
    fs::create_directories(other);
    switch (c.beside) {
    case Beside::nothing:
        break;
    case Beside::folder:
        fs::create_directories(beside / "BlackHole16ch.driver");
        break;
    case Beside::file:
        std::ofstream(beside) << "not a folder";
        break;
    case Beside::linkToFolder:
        fs::create_symlink(other, beside);
        break;
    }

    std::optional<std::string> variable = c.variable;
    if (variable == "@")
        variable = other.string();
    std::string expected = "none";
    if (c.found == "beside")
        expected = beside.string();
    if (c.found == "other")
        expected = other.string();
    EXPECT_EQ(lookUp(program, variable), expected);
}

INSTANTIATE_TEST_SUITE_P(Places, AppResourcesTest,
    ::testing::Values(ResourcesCase { "VariableWinsOverTheFolderBeside", "@", Beside::folder, "other" },
        ResourcesCase { "VariableAlone", "@", Beside::nothing, "other" },
        ResourcesCase { "FolderBeside", std::nullopt, Beside::folder, "beside" },
        ResourcesCase { "EmptyVariableCountsAsUnset", "", Beside::folder, "beside" },
        ResourcesCase { "LinkBesideToAFolder", std::nullopt, Beside::linkToFolder, "beside" },
        ResourcesCase { "FileBesideIsNoFolder", std::nullopt, Beside::file, "none" },
        ResourcesCase { "Nothing", std::nullopt, Beside::nothing, "none" }),
    [](const auto& info) { return std::string(info.param.name); });
