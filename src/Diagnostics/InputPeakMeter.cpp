/*
 * Runs a measuring callback on a device for the given time and reports the input buffer count of
 * the first cycle and the largest absolute sample seen. When the callback cannot be registered,
 * the result keeps its never-ran defaults.
 */
#include "Diagnostics/InputPeakMeter.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace InputPeakMeter {

InputPeak measure(ObjectID device, double seconds, const ProbeWait& wait)
{
    // Written on the device's real-time thread, read here once the callback is gone.
    std::atomic<int> buffers { -1 };
    std::atomic<float> peak { 0 };
    IOProcID proc = 0;
    const OSStatus status = hardware().createIOProc(
        device,
        [&](const AudioTimeStamp&, const AudioBufferList* input, AudioBufferList*) {
            if (!input)
                return;
            // Only the first cycle with an input list replaces the -1, so later cycles never
            // change the count.
            int unset = -1;
            buffers.compare_exchange_strong(unset, int(input->numberBuffers), std::memory_order_relaxed);
            float cyclePeak = 0;
            for (uint32_t b = 0; b < input->numberBuffers; ++b) {
                const AudioBuffer& buffer = input->buffers[b];
                if (!buffer.data)
                    continue;
                // The byte size counts four bytes per sample.
                const uint32_t samples = buffer.dataByteSize / 4;
                for (uint32_t i = 0; i < samples; ++i)
                    cyclePeak = std::max(cyclePeak, std::fabs(buffer.data[i]));
            }
            if (cyclePeak > peak.load(std::memory_order_relaxed))
                peak.store(cyclePeak, std::memory_order_relaxed);
        },
        &proc);
    // Without an id nothing starts, so the result keeps buffers -1 and peak 0.
    if (status == HwStatus::ok && proc != 0) {
        hardware().startDevice(device, proc);
        wait(seconds);
        hardware().stopDevice(device, proc);
        hardware().destroyIOProc(device, proc);
    }
    return { buffers.load(std::memory_order_relaxed), peak.load(std::memory_order_relaxed) };
}

}
