/*
 * Only an absolute URL reaches the workspace; any other string is dropped without notice.
 */
#include "Audio/SettingsPane.h"

#include "Platform/Workspace.h"

void SettingsPane::open(const std::string& url)
{
    if (isAbsoluteURL(url))
        workspace().openURL(url);
}
