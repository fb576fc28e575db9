// The folder in which the simulated machine keeps the loopback drivers installed in it, and the
// installations that wait for its restart, so that they outlive the program as a real machine's
// drivers do. One entry per driver, named after the driver's file ("BlackHole16ch.driver"), in
// "installed" or "pending"; deleting an entry takes the driver out again. What an entry holds does
// not matter.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SimDriverFolder {
public:
    using Report = std::function<void(const std::string& line)>;
    enum class Kind { installed, pending };

    // `report` hears of every folder or entry that could not be read or written (standard error
    // when none is given); nothing here throws.
    explicit SimDriverFolder(std::filesystem::path root, Report report = {});

    // "tavrine/simulated-machine" in the user's state folder: $XDG_STATE_HOME when it is an
    // absolute path, else $HOME/.local/state. None without either.
    static std::optional<std::filesystem::path> locationFromEnvironment();

    std::filesystem::path folder(Kind kind) const;

    // The names of the entries of that kind, sorted; hidden names (a write's temporary file) and
    // links that lead nowhere are left out. A folder that is not there holds nothing.
    std::vector<std::string> entries(Kind kind) const;
    // Records the driver; true when the entry is there afterwards. An entry that is there already
    // is left as it is.
    bool add(Kind kind, const std::string& driver) const;
    // True when no entry of that name is left.
    bool remove(Kind kind, const std::string& driver) const;

    // Removes the temporary files that writes of entries left when their process was killed
    // half-way; only while no other machine writes the folder (one program runs per user).
    void removeUnfinishedWrites() const;

    // Hands "simulated machine: <line>" to the report.
    void tell(const std::string& line) const;

private:
    std::filesystem::path root_;
    Report report_;
};
