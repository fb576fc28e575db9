/*
 * Prints listings of what the hardware layer reports (devices, audio processes, per-scope volume
 * and mute), and writes a volume by hand. Each listing writes lines to a stream and returns an
 * exit status. The AndExit wrappers point those functions at standard output and end the process
 * through finish, so the buffered text goes out before the exit. setVolume refuses non-finite
 * values and unknown UIDs with status 2. Otherwise it writes elements 0 to 2 and reports each
 * status next to the value read back.
 */
#include "Diagnostics/DebugList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "Audio/AudioSystem.h"
#include "Audio/CA.h"
#include "Audio/LogFormat.h"
#include "Platform/RunningApplications.h"

namespace {
// The activation policy of the running application with the pid; "nil" without one.
std::string activationPolicyName(int32_t pid)
{
    // A pid with no running application gives "nil".
    const auto app = runningApplications().application(pid);
    if (!app)
        return "nil";
    // Only these three policy names pass through; any other value also prints "nil".
    for (const char* known : { "regular", "accessory", "prohibited" })
        if (app->activationPolicy == known)
            return known;
    return "nil";
}

PropertyAddress volumeAddress(FourCharCode scope, uint32_t element)
{
    return { fourCC("volm"), scope, element };
}

// Fixed three-place text for the listings, e.g. 0.5 prints as 0.500.
std::string threeDecimals(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", double(value));
    return text;
}

// The shortest text that reads back as the same 32-bit value, as every log writes it: 1.0, 0.75.
std::string shortest(float value)
{
    return LogFormat::decimal(value);
}

// Properties the device does not have print as "nil" instead of failing; the formatter chooses
// between three-place and shortest text.
std::string readbackText(ObjectID device, const PropertyAddress& address, std::string (*format)(float))
{
    const auto value = CA::readIfPresent<float>(device, address);
    return value ? format(*value) : "nil";
}

// std::exit does not unwind this frame, so standard output is flushed explicitly first.
[[noreturn]] void finish(int status)
{
    std::cout.flush();
    std::exit(status);
}

}

namespace DebugList {

// Devices appear in the order AudioSystem::devices returns them.
int listDevices(std::ostream& out)
{
    for (const auto& d : AudioSystem::devices())
        out << d.id << '\t' << d.inputChannels << "in/" << d.outputChannels << "out\t" << d.transportLabel()
            << '\t' << d.name << '\t' << d.uid << '\n';
    return 0;
}

int listApps(std::ostream& out)
{
    out << "bundleID\tpid\tpolicy\trunning\tname\n";
    // The list is copied so it can be sorted. stable_sort keeps processes with the same name in
    // their original order.
    auto list = AudioSystem::processes();
    // Plain code-point order: upper case before lower case.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& p : list)
        out << p.bundleID << '\t' << p.pid << '\t' << activationPolicyName(p.pid) << '\t'
            << (p.isRunning ? "true" : "false") << '\t' << p.name << '\n';
    return 0;
}

int listVolumes(std::ostream& out)
{
    struct ScopeLabel {
        FourCharCode scope;
        const char* label;
    };
    // The output scope is printed before the input scope on each device line.
    static constexpr ScopeLabel scopes[] = { { Scope::output, "out" }, { Scope::input, "in" } };
    for (const auto& d : AudioSystem::devices()) {
        out << d.name << " [" << d.uid << "]";
        for (const auto& [scope, label] : scopes) {
            // A property the device lacks is simply left out, so a line can carry only the name
            // and UID.
            if (auto volume = CA::readIfPresent<float>(d.id, volumeAddress(scope, 0)))
                out << ' ' << label << "vol=" << threeDecimals(*volume);
            if (auto mute = CA::readIfPresent<uint32_t>(d.id, { fourCC("mute"), scope, 0 }))
                out << ' ' << label << "mute=" << *mute;
        }
        out << '\n';
    }
    return 0;
}

int setVolume(std::ostream& out, const std::string& uid, float value, const std::string& scopeName)
{
    // A volume that is no number at all would reach the device as is: refuse it.
    if (!std::isfinite(value)) {
        // NaN or infinity are printed with the shortest-text formatter before refusing.
        out << "invalid volume " << shortest(value) << '\n';
        return 2;
    }
    const auto device = AudioSystem::device(uid);
    if (!device) {
        out << "no device\n";
        return 2;
    }
    // Any scope name other than "in", including a misspelt one, writes the output scope.
    const FourCharCode scope = scopeName == "in" ? Scope::input : Scope::output;
    // Elements 0, 1 and 2 are each written and read back, so a device whose volume lives only on
    // its per-channel elements still shows the change.
    for (uint32_t element = 0; element <= 2; ++element) {
        const OSStatus status = CA::write(device->id, volumeAddress(scope, element), value);
        out << "  elem" << element << ": set=" << status
            << " readback=" << readbackText(device->id, volumeAddress(scope, element), threeDecimals) << '\n';
    }
    out << "set " << scopeName << " vol=" << shortest(value) << " on " << device->name << '\n';
    // The final readback is of element 0 only, in shortest text.
    out << "readback=" << readbackText(device->id, volumeAddress(scope, 0), shortest) << '\n';
    return 0;
}

void listDevicesAndExit()
{
    finish(listDevices(std::cout));
}

void runAndExit()
{
    finish(listApps(std::cout));
}

void volumesAndExit()
{
    finish(listVolumes(std::cout));
}

void setVolumeAndExit(const std::string& uid, float value, const std::string& scopeName)
{
    finish(setVolume(std::cout, uid, value, scopeName));
}

}
