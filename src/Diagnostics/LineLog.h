// The line log of the command-line diagnostics: every line is kept, and after each one the whole
// list (joined with "\n", none after the last) replaces the log file atomically. The log usually
// lives in a shared temporary folder, so the file is replaced, never written through a link
// planted at its name. A failed write is ignored: the run goes on without its log. Control
// characters other than line feeds are written escaped, as in the program's log.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class LineLog {
public:
    explicit LineLog(std::filesystem::path path);

    void add(const std::string& line);

    const std::vector<std::string>& lines() const { return lines_; }
    const std::filesystem::path& path() const { return path_; }
    // The lines as the file holds them.
    std::string text() const;

private:
    std::filesystem::path path_;
    std::vector<std::string> lines_;
};
