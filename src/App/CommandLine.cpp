/*
 * Parses the process arguments against a fixed table in which each entry gives a switch, its mode
 * and up to three positional slots with defaults. parse walks the table in order and finds each
 * switch anywhere after the executable path. It fills the fields from the words that follow the
 * switch. switchName reads the same table from mode to switch, and parseVolume turns the volume
 * text into a float.
 */
#include "App/CommandLine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <locale.h>

namespace {

using Mode = CommandLine::Mode;

// What a positional slot fills; none leaves the slot unused, which is what the value-initialized
// trailing slots of a spec hold.
enum class Arg { none, deviceUID, logPath, volume, scopeName };

// The defaults (none, "") make an omitted slot in the table a no-op.
struct ArgSpec {
    Arg kind = Arg::none;
    const char* fallback = "";
};

struct ModeSpec {
    const char* flag;
    Mode mode;
    std::array<ArgSpec, 3> args;
};

// Checked in this order; the first one present selects the mode.
const std::array<ModeSpec, 13> modes { {
    { "--selftest", Mode::selfTest, {} },
    { "--monitortest", Mode::monitorTest,
        { { { Arg::deviceUID, "" }, { Arg::logPath, "/tmp/tavrine-monitor.log" } } } },
    { "--monreconnect", Mode::monitorReconnect,
        { { { Arg::deviceUID, "" }, { Arg::logPath, "/tmp/tavrine-reconnect.log" } } } },
    { "--globaltest", Mode::globalTest, { { { Arg::logPath, "/tmp/tavrine-global.log" } } } },
    { "--aggtest", Mode::aggregateTest, { { { Arg::logPath, "/tmp/tavrine-agg.log" } } } },
    { "--gaintest", Mode::gainTest, { { { Arg::logPath, "/tmp/gain.log" } } } },
    { "--monstertest", Mode::monsterTest, { { { Arg::logPath, "/tmp/monster.log" } } } },
    { "--mixtest", Mode::mixTest, { { { Arg::logPath, "/tmp/tavrine-mix.log" } } } },
    { "--pairtest", Mode::pairTest, { { { Arg::logPath, "/tmp/tavrine-pair.log" } } } },
    { "--setvol", Mode::setVolume,
        { { { Arg::deviceUID, "" }, { Arg::volume, "1" }, { Arg::scopeName, "in" } } } },
    { "--volumes", Mode::volumes, {} },
    { "--devices", Mode::devices, {} },
    { "--listapps", Mode::listApps, {} },
} };

}

CommandLine CommandLine::parse(const std::vector<std::string>& args)
{
    CommandLine result;
    // Skips args[0]; with an empty vector first equals end, so no switch is found and the mode
    // stays application.
    const auto first = args.empty() ? args.end() : args.begin() + 1;
    for (const auto& spec : modes) {
        // Only the first occurrence of a switch counts, and an earlier table entry wins even when
        // a later entry's switch stands earlier on the line.
        const auto at = std::find(first, args.end(), spec.flag);
        if (at == args.end())
            continue;
        result.mode = spec.mode;
        const auto position = size_t(at - args.begin());
        for (size_t k = 0; k < spec.args.size(); ++k) {
            const ArgSpec& arg = spec.args[k];
            // Example: for "prog --setvol X 0.5" the switch is at 1, so the slots read indexes 2,
            // 3 and 4: deviceUID X, volume 0.5, and scopeName takes its fallback "in" because
            // index 4 is past the end.
            const size_t index = position + 1 + k;
            // Whatever stands there is used, even another switch.
            const std::string text = index < args.size() ? args[index] : arg.fallback;
            switch (arg.kind) {
            case Arg::none:
                break;
            case Arg::deviceUID:
                result.deviceUID = text;
                break;
            case Arg::logPath:
                result.logPath = text;
                break;
            case Arg::volume:
                result.volume = parseVolume(text);
                break;
            case Arg::scopeName:
                result.scopeName = text;
                break;
            }
        }
        return result;
    }
    return result;
}

std::string CommandLine::switchName(Mode mode)
{
    for (const auto& spec : modes)
        if (spec.mode == mode)
            return spec.flag;
    // Mode::application has no table entry, so it gives the empty string.
    return "";
}

float CommandLine::parseVolume(const std::string& text)
{
    // strtof would skip leading blanks; a number has to be the whole text.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return 1.0f;
    // The C locale: a decimal point whatever the user's locale says.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* end = nullptr;
    const float value = strtof_l(text.c_str(), &end, cLocale);
    // Trailing text such as "0.5x", or text strtof cannot begin to read (end stays at the start),
    // gives 1; a leading blank was already rejected above, so " 2" also gives 1.
    if (end != text.c_str() + text.size())
        return 1.0f;
    return value;
}
