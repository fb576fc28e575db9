/*
 * Builds signal specs and renders them into interleaved buffers as a function of the frame index
 * alone, so the same frames render the same samples. A WAV signal reads its file once, when
 * constructed, and keeps the decoded data. Tone and noise need nothing beyond the spec.
 */
#include "Platform/Sim/SimSignal.h"

#include <cmath>

SimSignalSpec SimSignalSpec::tone(double frequency, float amplitude)
{
    SimSignalSpec s;
    s.kind = Kind::tone;
    s.frequency = frequency;
    s.amplitude = amplitude;
    return s;
}

SimSignalSpec SimSignalSpec::noise(float amplitude)
{
    SimSignalSpec s;
    s.kind = Kind::noise;
    s.amplitude = amplitude;
    return s;
}

SimSignalSpec SimSignalSpec::wav(std::string path, float volume)
{
    SimSignalSpec s;
    s.kind = Kind::wav;
    s.path = std::move(path);
    s.volume = volume;
    return s;
}

SimSignal::SimSignal(SimSignalSpec spec)
    : spec_(std::move(spec))
{
    if (spec_.kind == SimSignalSpec::Kind::wav)
        wav_ = WavFile::read(spec_.path, &problem_);
}

bool SimSignal::playable() const
{
    switch (spec_.kind) {
    case SimSignalSpec::Kind::silence:
        return false;
    case SimSignalSpec::Kind::wav:
        return wav_ != nullptr;
    default:
        return true;
    }
}

uint64_t SimSignal::lengthFrames(double rate) const
{
    // Tone, noise and silence report 0, the never-ending length.
    if (spec_.kind != SimSignalSpec::Kind::wav)
        return 0;
    // An unreadable or empty file counts as one frame long, so it still reports an end.
    if (!wav_ || wav_->frames() == 0)
        return 1;
    // Converts the file's length to the requested rate and rounds up: 1000 frames at 44100 Hz
    // played at 48000 give ceil(1088.4) = 1089.
    return uint64_t(std::ceil(double(wav_->frames()) * rate / wav_->sampleRate));
}

namespace {

// Deterministic white noise in [-1, 1] from a frame and channel.
float noiseAt(uint64_t frame, uint32_t channel)
{
    uint64_t x = frame * 0x9E3779B97F4A7C15ull + (uint64_t(channel) + 1) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    // The top 53 bits divided by 2^53 lie in [0, 1), which is then scaled and shifted to [-1, 1);
    // the channel enters the mix, so each channel gets its own sequence.
    return float(double(x >> 11) / double(1ull << 53) * 2.0 - 1.0);
}

}

void SimSignal::addTo(float* out, uint32_t channels, uint64_t frame, uint32_t frames, double rate) const
{
    if (channels == 0)
        return;
    switch (spec_.kind) {
    case SimSignalSpec::Kind::silence:
        return;
    case SimSignalSpec::Kind::tone: {
        // For example, 440 Hz at 48000 Hz repeats every 109.09 frames, so frame 1000 is reduced to
        // about 18.2 before the sine is taken.
        const double step = 2.0 * M_PI * spec_.frequency / rate;
        for (uint32_t i = 0; i < frames; ++i) {
            // Phase from the frame index modulo one period keeps long runs precise.
            const double period = rate / spec_.frequency;
            const double t = std::fmod(double(frame + i), period);
            const float v = spec_.amplitude * float(std::sin(step * t));
            for (uint32_t c = 0; c < channels; ++c)
                out[i * channels + c] += v;
        }
        return;
    }
    case SimSignalSpec::Kind::noise:
        for (uint32_t i = 0; i < frames; ++i)
            for (uint32_t c = 0; c < channels; ++c)
                out[i * channels + c] += spec_.amplitude * noiseAt(frame + i, c);
        return;
    case SimSignalSpec::Kind::wav: {
        if (!wav_)
            return;
        const double ratio = wav_->sampleRate / rate;
        const uint64_t total = wav_->frames();
        for (uint32_t i = 0; i < frames; ++i) {
            // Takes the nearest lower source frame: a 44100 Hz file at 48000 gives a ratio of
            // 0.91875, so output frame 1000 reads source frame 918. The first frame past the
            // file's end stops rendering and leaves the rest of the buffer as it was.
            const uint64_t src = uint64_t(double(frame + i) * ratio);
            if (src >= total)
                return;
            const float l = wav_->stereo[2 * src] * spec_.volume;
            const float r = wav_->stereo[2 * src + 1] * spec_.volume;
            float* f = out + size_t(i) * channels;
            // Channels beyond the second receive nothing.
            if (channels == 1) {
                f[0] += 0.5f * (l + r);
            } else {
                f[0] += l;
                f[1] += r;
            }
        }
        return;
    }
    }
}
