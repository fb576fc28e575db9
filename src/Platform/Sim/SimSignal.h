// A signal of the simulated machine: what a process plays or a physical input hears. Rendering is
// a pure function of the frame index, so every reader of the same frames hears the same samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/WavFile.h"

struct SimSignalSpec {
    enum class Kind { silence, tone, noise, wav };
    Kind kind = Kind::silence;
    double frequency = 440; // tone
    float amplitude = 0.25f; // tone, noise
    std::string path; // wav
    float volume = 1.0f; // wav
    bool operator==(const SimSignalSpec&) const = default;

    static SimSignalSpec silence() { return {}; }
    static SimSignalSpec tone(double frequency, float amplitude);
    static SimSignalSpec noise(float amplitude);
    static SimSignalSpec wav(std::string path, float volume);
};

class SimSignal {
public:
    SimSignal() = default;
    // Loads a WAV file at once; an unreadable file leaves the signal silent (see playable()).
    explicit SimSignal(SimSignalSpec spec);

    const SimSignalSpec& spec() const { return spec_; }
    // False for silence and for a WAV file that could not be read.
    bool playable() const;
    // Why the WAV file could not be read; "" otherwise.
    const std::string& problem() const { return problem_; }
    // Frames until the signal ends; 0 means it never ends.
    uint64_t lengthFrames(double rate) const;

    // Adds `frames` frames starting at `frame` (frames since the signal began) into an interleaved
    // buffer of `channels` channels. Stereo material goes to channels 0 and 1 (mono gets its mix).
    void addTo(float* out, uint32_t channels, uint64_t frame, uint32_t frames, double rate) const;

private:
    SimSignalSpec spec_;
    std::shared_ptr<const WavData> wav_;
    std::string problem_;
};
