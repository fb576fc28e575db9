// Every test binary starts in a private HOME, XDG_CONFIG_HOME and TMPDIR so that nothing a test
// does can reach the real user's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    fs::path root;
    std::string pattern = (fs::temp_directory_path() / "tavrine-test-XXXXXX").string();
    if (char* dir = mkdtemp(pattern.data())) {
        root = dir;
        for (const char* sub : {"home", "config", "tmp"})
            fs::create_directories(root / sub);
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("TMPDIR", (root / "tmp").c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    if (!root.empty())
        fs::remove_all(root, ignored);
    return result;
}
