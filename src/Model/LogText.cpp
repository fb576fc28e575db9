/*
 * Joins items as quoted, comma-separated text in brackets: a, b gives ["a", "b"], and no items
 * gives [].
 */
#include "Model/LogText.h"

namespace LogText {

std::string list(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += "\"" + items[i] + "\"";
    }
    return text + "]";
}

}
