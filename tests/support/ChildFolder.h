// A death-test child re-runs its test from the start in a process of its own (so that its threads
// and writers start afresh), with a private HOME and TMPDIR of its own; this names a folder of the
// parent's where the child leaves what the parent then reads. A child keeps the value it inherited,
// and the next test in the parent names its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class ChildFolder {
public:
    explicit ChildFolder(const std::filesystem::path& folder)
        : style_(GTEST_FLAG_GET(death_test_style))
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        setenv(variable, folder.c_str(), 0);
    }
    ~ChildFolder()
    {
        unsetenv(variable);
        GTEST_FLAG_SET(death_test_style, style_);
    }
    ChildFolder(const ChildFolder&) = delete;
    ChildFolder& operator=(const ChildFolder&) = delete;

    // The parent's folder, in the parent as in the child.
    static std::filesystem::path path() { return std::getenv(variable); }

private:
    static constexpr const char* variable = "TAVRINE_TEST_CHILD_FOLDER";
    std::string style_;
};
