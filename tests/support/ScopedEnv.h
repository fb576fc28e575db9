// Sets (or, given no value, clears) environment variables for one scope and then puts back what
// was there before, so that nested scopes and later tests see the environment they started with.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : ScopedEnv({ { name, value } })
    {
    }
    explicit ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values) {
            const char* before = std::getenv(name);
            saved_.push_back({ name, before ? std::optional<std::string>(before) : std::nullopt });
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->value)
                setenv(it->name.c_str(), it->value->c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved_;
};
