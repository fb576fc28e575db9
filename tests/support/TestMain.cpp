// Every test binary starts in a private HOME, XDG_CONFIG_HOME, XDG_STATE_HOME and TMPDIR so that nothing a test
// does can reach the real user's files, and in a time zone fourteen hours east of UTC, so that a
// local time taken where UTC is meant shows (a POSIX zone: it needs no time-zone database).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

// What support/lsan.supp says, for the test programs themselves: what the font and message-bus
// libraries keep for the life of the process is no leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    setenv("TZ", "XYZ-14", 1);
    tzset();
    namespace fs = std::filesystem;
    fs::path root;
    std::string pattern = (fs::temp_directory_path() / "tavrine-test-XXXXXX").string();
    if (char* dir = mkdtemp(pattern.data())) {
        root = dir;
        for (const char* sub : {"home", "config", "state", "tmp"})
            fs::create_directories(root / sub);
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
        setenv("TMPDIR", (root / "tmp").c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    if (!root.empty())
        fs::remove_all(root, ignored);
    return result;
}
