/*
 * Orders two strings by walking them together. Where both sides are at a digit, it compares the
 * whole digit runs by numeric value; elsewhere it compares single bytes after folding ASCII
 * capitals to lower case. The first difference decides the order, and when one string runs out
 * first, it sorts first.
 */
#include "Audio/NaturalOrder.h"

#include <cstddef>
#include <cstdint>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Compares the digit runs starting at a[i] and b[j] by value and moves both past their runs.
int compareNumbers(std::string_view a, size_t& i, std::string_view b, size_t& j)
{
    // Leading zeros are skipped, so "007" equals "7". The remaining runs compare by length, then
    // digit by digit: "9" against "10" has lengths 1 and 2, giving -1.
    while (i < a.size() && a[i] == '0')
        ++i;
    while (j < b.size() && b[j] == '0')
        ++j;
    const size_t startA = i, startB = j;
    while (i < a.size() && isDigit(a[i]))
        ++i;
    while (j < b.size() && isDigit(b[j]))
        ++j;
    const size_t lengthA = i - startA, lengthB = j - startB;
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    const int c = a.substr(startA, lengthA).compare(b.substr(startB, lengthB));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}

int naturalCompare(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int c = compareNumbers(a, i, b, j))
                return c;
            // Equal numbers go on with both indices already past their runs.
            continue;
        }
        // Bytes compare unsigned, so text beyond ASCII keeps code-point order.
        const auto ca = uint8_t(fold(a[i])), cb = uint8_t(fold(b[j]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // A prefix sorts first: "a" comes before "a1".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}
