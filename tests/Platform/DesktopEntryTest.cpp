// Exec values that run exactly the given arguments, and reading an entry's main group back.
#include "Platform/DesktopEntry.h"
#include "Platform/Workspace.h"

#include <gtest/gtest.h>

TEST(DesktopEntry, ExecValuesQuoteEveryArgument)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string value;
    };
    const Case cases[] = {
        { { "/usr/bin/tavrine" }, R"("/usr/bin/tavrine")" },
        { { "/opt/My Apps/tavrine", "--no-autostart" }, R"("/opt/My Apps/tavrine" "--no-autostart")" },
        // Quote, backquote and dollar are escaped inside the quotes; a field-code percent is doubled.
        { { "/a\"b`c$d" }, R"("/a\\"b\\`c\\$d")" },
        { { "/x/100%/t" }, R"("/x/100%%/t")" },
        // A backslash is escaped for the quoting and again for the string value.
        { { "/x\\y" }, R"("/x\\\\y")" },
        { { "/x\ny\tz" }, R"("/x\ny\tz")" },
        { { "/ok;rm -rf ~|&<>*?#()'" }, R"("/ok;rm -rf ~|&<>*?#()'")" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntry::execValue(c.arguments), c.value) << c.arguments.front();
}

TEST(DesktopEntry, ReadsTheMainGroupOnly)
{
    const auto keys = DesktopEntry::mainGroup("# comment\n[Other]\nExec=no\n[Desktop Entry]\n"
                                              "Type=Application\n Exec = \"/x\" \nHidden=true\n"
                                              "[Desktop Action a]\nExec=no\n");
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys.at("Exec"), "\"/x\"");
    EXPECT_EQ(keys.at("Hidden"), "true");
}

TEST(Workspace, OnlyAbsoluteUrlsParse)
{
    struct Case {
        const char* text;
        bool parses;
    };
    const Case cases[] = {
        { "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone", true },
        { "https://example.org/a", true },
        { "", false },
        { ":nothing", false },
        { "1http://x", false },
        { "no scheme", false },
        { "ht tp://x", false },
        { "http://a b", false },
        { "file:/x\n", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAbsoluteURL(c.text), c.parses) << c.text;
}
