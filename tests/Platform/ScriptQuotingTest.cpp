// Quoting for the installation scripts, checked against the real shell where one can run it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "Platform/ChildProcess.h"
#include "Platform/ScriptQuoting.h"

namespace {

// What bash makes of a command line: the output of `bash -c line`.
std::string bashOutput(const std::string& line)
{
    // Uses the same shared-promise pattern as a launch handler. A launch failure or a 30 s timeout
    // gives "<no output>", which no case expects.
    auto promise = std::make_shared<std::promise<std::string>>();
    auto output = promise->get_future();
    const auto failure = ChildProcess::launch("/bin/bash", { "-c", line },
        [promise](int, std::string text) { promise->set_value(std::move(text)); });
    if (failure || output.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        return "<no output>";
    return output.get();
}

// Each case holds a text and the form it must take in each quoting layer; unquoting each form must
// give the text back.
struct Case {
    const char* name;
    std::string text;
    std::string bashInner; // between the double quotes of a bash string
    std::string word; // one shell word
    std::string appleScriptInner; // between the double quotes of an AppleScript string
};

// Bash double quotes escape ", \, $ and ` with a backslash. A shell word is single-quoted, with '
// written as '\''. AppleScript escapes only " and \. The "command" case must stay one literal
// argument, and empty text becomes '' as a word.
const Case cases[] = {
    { "plain path", "/tmp/tavrine-install-Ab12/tavrine-install-driver.sh",
        "/tmp/tavrine-install-Ab12/tavrine-install-driver.sh",
        "/tmp/tavrine-install-Ab12/tavrine-install-driver.sh",
        "/tmp/tavrine-install-Ab12/tavrine-install-driver.sh" },
    { "double quote", "/a\"b", "/a\\\"b", "'/a\"b'", "/a\\\"b" },
    { "single quote", "/a'b", "/a'b", "'/a'\\''b'", "/a'b" },
    { "backslash", "/a\\b", "/a\\\\b", "'/a\\b'", "/a\\\\b" },
    { "dollar", "/a$HOME", "/a\\$HOME", "'/a$HOME'", "/a$HOME" },
    { "backquote", "/a`id`", "/a\\`id\\`", "'/a`id`'", "/a`id`" },
    { "blank", "/My Apps/x", "/My Apps/x", "'/My Apps/x'", "/My Apps/x" },
    { "command", "/x\"; rm -rf \"$HOME", "/x\\\"; rm -rf \\\"\\$HOME", "'/x\"; rm -rf \"$HOME'",
        "/x\\\"; rm -rf \\\"$HOME" },
    { "empty", "", "", "''", "" },
};

}

TEST(ScriptQuoting, QuotesEveryLayerAndReadsItBack)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScriptQuoting::bashDoubleQuoted(c.text), c.bashInner);
        EXPECT_EQ(ScriptQuoting::shellWord(c.text), c.word);
        EXPECT_EQ(ScriptQuoting::appleScriptString(c.text), c.appleScriptInner);

        EXPECT_EQ(ScriptQuoting::unquoteBashDoubleQuoted(c.bashInner), c.text);
        EXPECT_EQ(ScriptQuoting::unquoteShellWord(c.word), c.text);
        EXPECT_EQ(ScriptQuoting::unquoteAppleScriptString(c.appleScriptInner), c.text);

        // The shell takes both forms literally.
        EXPECT_EQ(bashOutput("printf %s \"" + c.bashInner + "\""), c.text);
        // The word is handed to bash with no surrounding quotes of its own, so printf must print
        // the text unchanged.
        EXPECT_EQ(bashOutput("printf %s " + c.word), c.text);
    }
}

TEST(ScriptQuoting, FindsControlCharacters)
{
    // Blanks and non-ASCII letters are not control characters; newline, CR, tab, DEL and 0x01 are.
    EXPECT_FALSE(ScriptQuoting::hasControlCharacter("/Applications/Tavrine.app/Contents/Resources 新"));
    for (const char* text : { "/a\nb", "/a\rb", "/a\tb", "/a\x7f", "\x01" })
        EXPECT_TRUE(ScriptQuoting::hasControlCharacter(text)) << text;
}

TEST(ScriptQuoting, RefusesMalformedQuotedText)
{
    // Unquoting refuses two words, an unclosed quote, a bare shell metacharacter, an unescaped
    // double quote, and any AppleScript escape other than \" and \\, such as \n.
    EXPECT_FALSE(ScriptQuoting::unquoteShellWord("two words"));
    EXPECT_FALSE(ScriptQuoting::unquoteShellWord("'open"));
    EXPECT_FALSE(ScriptQuoting::unquoteShellWord("a;b"));
    EXPECT_FALSE(ScriptQuoting::unquoteAppleScriptString("a\"b"));
    EXPECT_FALSE(ScriptQuoting::unquoteAppleScriptString("a\\nb"));
}
