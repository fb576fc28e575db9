#include "Diagnostics/LineLog.h"

#include "Audio/LogFormat.h"
#include "Diagnostics/ProbeText.h"
#include "Platform/AtomicFile.h"

LineLog::LineLog(std::filesystem::path path)
    : path_(std::move(path))
{
}

void LineLog::add(const std::string& line)
{
    // Device names reach these lines too; the line breaks are the diagnostics' own.
    lines_.push_back(LogFormat::escaped(line, LogFormat::LineFeeds::keep));
    AtomicFile::write(path_, text());
}

std::string LineLog::text() const
{
    return ProbeText::join(lines_, "\n");
}
