#include "Diagnostics/LineLog.h"

#include "Diagnostics/ProbeText.h"
#include "Platform/AtomicFile.h"

LineLog::LineLog(std::filesystem::path path)
    : path_(std::move(path))
{
}

void LineLog::add(const std::string& line)
{
    lines_.push_back(line);
    AtomicFile::write(path_, text());
}

std::string LineLog::text() const
{
    return ProbeText::join(lines_, "\n");
}
