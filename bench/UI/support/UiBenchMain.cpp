// The editor benchmarks' main: a QApplication, offscreen unless told otherwise, in a home of its
// own, since the store writes its files there.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tavrine-bench-XXXXXX").string();
    const fs::path root = mkdtemp(pattern.data());
    for (const char* sub : { "home", "config", "tmp" })
        fs::create_directories(root / sub);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
