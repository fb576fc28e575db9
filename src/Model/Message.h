// A sentence for the user together with the names it holds (a scene, a file, a device), each
// marked where it lies. It is put together where the sentence is written, so that a view short of
// room shortens the names and nothing else without looking for them again in the finished text,
// where a name may hold any mark of the sentence itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Message {
    // The bytes of a name in `text`. A quoted name stands in 「」, which go with it: they are not
    // part of it, and no line starts or ends between them and the name.
    struct Name {
        size_t start = 0;
        size_t length = 0;
        bool quoted = false;
        bool operator==(const Name&) const = default;
    };

    std::string text;
    std::vector<Name> names; // in the order they stand in the text

    Message() = default;
    // A sentence that names nothing, or the start of one.
    explicit Message(std::string sentence);

    // Appends text of the sentence, a name, a name in 「」, or another message with its names.
    Message& add(std::string_view sentence);
    Message& addName(std::string_view name);
    Message& addQuoted(std::string_view name);
    Message& add(const Message& more);

    bool operator==(const Message&) const = default;
};
