// UIDs of the aggregate devices that this process's engines are running right now. A sweep for
// leftovers of an earlier run skips them, so that two virtual devices with the same name never
// destroy each other's device.
#pragma once

#include <string>

namespace LiveAggregates {
void add(const std::string& uid);
void remove(const std::string& uid);
bool contains(const std::string& uid);
}
