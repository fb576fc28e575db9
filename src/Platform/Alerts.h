// Modal alerts: a message, an informative text and buttons; the answer is the button chosen. The
// program installs one that shows a dialog with its window. The stand-in installed by default shows
// nothing: it records every alert and answers from a script, else with the last button (the one
// that changes nothing, such as "later").
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AlertRequest {
    std::string message;
    std::string informativeText;
    std::vector<std::string> buttons; // first: the default button
    bool operator==(const AlertRequest&) const = default;
};

class Alerts {
public:
    virtual ~Alerts() = default;
    // Shows the alert and waits for the user; the index of the chosen button.
    virtual size_t runModal(const AlertRequest& alert) = 0;
};

class RecordingAlerts : public Alerts {
public:
    size_t runModal(const AlertRequest& alert) override;
    // The next alerts are answered with these button indexes, in order.
    void scriptAnswers(std::vector<size_t> answers);
    std::vector<AlertRequest> shown() const;

private:
    mutable std::mutex mutex_;
    std::deque<size_t> answers_;
    std::vector<AlertRequest> shown_;
};

// The process's current alerts; a RecordingAlerts until the host installs its own.
Alerts& alerts();
void installAlerts(std::shared_ptr<Alerts> alerts);
