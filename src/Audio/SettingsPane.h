// Opening a page of the system settings by its URL.
#pragma once

#include <string>

namespace SettingsPane {

// Hands the URL to the workspace when it parses; nothing happens otherwise. The outcome is not
// reported.
void open(const std::string& url);

}
