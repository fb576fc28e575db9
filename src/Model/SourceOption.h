// One source that the editor offers; its identity is the key.
#pragma once

#include "Model/HashCombine.h"

#include <functional>
#include <string>

// Two options are equal only when all four fields match, so a change in name, detail or playing
// state makes a different option even though id() stays the key.
struct SourceOption {
    std::string key;
    std::string name;
    std::string detail;
    bool isPlaying = false;

    const std::string& id() const { return key; }
    bool operator==(const SourceOption&) const = default;
};

// Folds the hash of every field into the key's hash, matching the defaulted operator==; equal
// options always hash alike.
template <> struct std::hash<SourceOption> {
    size_t operator()(const SourceOption& option) const noexcept
    {
        size_t h = std::hash<std::string> {}(option.key);
        hashCombine(h, std::hash<std::string> {}(option.name));
        hashCombine(h, std::hash<std::string> {}(option.detail));
        hashCombine(h, std::hash<bool> {}(option.isPlaying));
        return h;
    }
};
