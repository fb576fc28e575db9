#include "Diagnostics/DiagnosticsSupport.h"

#include <cctype>
#include <cstdlib>
#include <locale.h>

namespace Diagnostics {

bool environmentIs(const char* name, const std::string& value)
{
    const char* text = std::getenv(name);
    return text && text == value;
}

std::optional<double> environmentNumber(const char* name)
{
    const char* text = std::getenv(name);
    // strtod would skip leading blanks; the number has to be the whole text.
    if (!text || !*text || std::isspace(static_cast<unsigned char>(*text)))
        return std::nullopt;
    // The C locale: a decimal point whatever the user's locale says.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* end = nullptr;
    const double value = strtod_l(text, &end, cLocale);
    if (*end != '\0')
        return std::nullopt;
    return value;
}

EngineInput wholeSystemInput(const std::string& key, bool withPair)
{
    EngineInput input;
    if (withPair) {
        PairSpec pair;
        pair.id = Uuid::random();
        pair.left = { { key, 0 } };
        pair.right = { { key, 1 } };
        input.pairs.push_back(pair);
    }
    SourceSpec source;
    source.key = key;
    source.isGlobal = true;
    input.sources.push_back(source);
    return input;
}

}
