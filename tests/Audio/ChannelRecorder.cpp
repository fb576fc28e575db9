/*
 * Implements ChannelRecorder and measuredAmplitude. The constructor registers an IO callback on
 * the device and starts it; the callback appends every input sample to a vector for its channel,
 * numbered across streams. The destructor undoes both steps. measuredAmplitude estimates one
 * tone's amplitude by correlating the samples with a single complex exponential.
 */
#include "ChannelRecorder.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

ChannelRecorder::ChannelRecorder(ObjectID device)
    : device_(device)
{
    IOBlock block = [this](const AudioTimeStamp&, const AudioBufferList* input, AudioBufferList*) {
        size_t number = 0;
        for (uint32_t b = 0; input && b < input->numberBuffers; ++b) {
            const AudioBuffer& buffer = input->buffers[b];
            const uint32_t channels = buffer.numberChannels;
            // Assumes 4-byte float samples. A buffer with zero channels gives zero frames instead
            // of dividing by zero.
            const uint32_t frames = channels ? buffer.dataByteSize / 4 / channels : 0;
            for (uint32_t c = 0; c < channels; ++c, ++number) {
                // The channel vectors grow on demand, so a callback that brings more channels than
                // before still fits.
                if (channels_.size() <= number)
                    channels_.resize(number + 1);
                for (uint32_t i = 0; i < frames && buffer.data; ++i)
                    channels_[number].push_back(buffer.data[size_t(i) * channels + c]);
            }
        }
    };
    if (hardware().createIOProc(device, std::move(block), &proc_) != HwStatus::ok
        || hardware().startDevice(device, proc_) != HwStatus::ok)
        throw std::runtime_error("cannot listen to the device");
}

ChannelRecorder::~ChannelRecorder()
{
    // Stops the device for this proc and then destroys the proc, the reverse of construction.
    hardware().stopDevice(device_, proc_);
    hardware().destroyIOProc(device_, proc_);
}

double measuredAmplitude(const std::vector<float>& samples, double frequency, double sampleRate)
{
    if (samples.empty())
        return 0;
    double re = 0, im = 0;
    // Phase advance per sample. For example, 440 Hz at 48000 Hz gives about 0.0576 rad.
    const double step = 2 * std::numbers::pi * frequency / sampleRate;
    for (size_t n = 0; n < samples.size(); ++n) {
        re += samples[n] * std::cos(step * double(n));
        im -= samples[n] * std::sin(step * double(n));
    }
    // A pure sine of amplitude A spanning whole cycles sums to about A × N / 2 in magnitude, so
    // scaling by 2 / N returns about A. Empty input returns 0 before the division.
    return 2 * std::hypot(re, im) / double(samples.size());
}
