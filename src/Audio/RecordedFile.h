// A finished recording: its file, how long the file plays, and why it was cut short (an errno;
// 0 when it holds everything that was delivered).
#pragma once

#include <filesystem>

struct RecordedFile {
    std::filesystem::path url;
    double seconds = 0;
    int failure = 0;
    bool operator==(const RecordedFile&) const = default;
};
