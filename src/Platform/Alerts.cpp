/*
 * Keeps the process-wide Alerts in a ServiceSlot, filled with a RecordingAlerts on first use.
 * RecordingAlerts logs each request and answers from its queued script under one mutex.
 */
#include "Platform/Alerts.h"

#include "Platform/ServiceSlot.h"

#include <algorithm>

namespace {
ServiceSlot<Alerts> alertsSlot;
}

size_t RecordingAlerts::runModal(const AlertRequest& alert)
{
    std::lock_guard lock(mutex_);
    shown_.push_back(alert);
    // The last index, 0 with no buttons; a scripted answer past it is cut down: 5 with three
    // buttons gives 2.
    const size_t last = alert.buttons.empty() ? 0 : alert.buttons.size() - 1;
    if (answers_.empty())
        return last;
    const size_t answer = answers_.front();
    answers_.pop_front();
    return std::min(answer, last);
}

void RecordingAlerts::scriptAnswers(std::vector<size_t> answers)
{
    std::lock_guard lock(mutex_);
    // Replaces any answers still queued instead of adding to them.
    answers_.assign(answers.begin(), answers.end());
}

std::vector<AlertRequest> RecordingAlerts::shown() const
{
    std::lock_guard lock(mutex_);
    return shown_;
}

Alerts& alerts()
{
    return alertsSlot.getOrInstall([] { return std::make_shared<RecordingAlerts>(); });
}

void installAlerts(std::shared_ptr<Alerts> newAlerts)
{
    alertsSlot.install(std::move(newAlerts));
}
