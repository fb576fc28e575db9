// Records interleaved stereo audio to a 16-bit WAV file. A device callback writes into `ring`;
// a worker drains the ring to the file every 50 ms, so the real-time side only takes the ring's
// short lock and never touches the file.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "Audio/RepeatingWorker.h"
#include "Audio/SampleRing.h"
#include "Audio/WavWriter.h"

class Recorder {
public:
    static constexpr const char* queueLabel = "com.orsolin.brennet.recorder";
    static constexpr int ringFrames = 96000;
    static constexpr int capacity = 8192; // frames per chunk
    static constexpr int maxChunksPerDrain = 16;
    static constexpr std::chrono::milliseconds drainInterval { 50 };

    // dataLimit lowers the file's size limit below the format's own (tests).
    explicit Recorder(uint64_t dataLimit = UINT64_MAX);
    // Finishes a running recording.
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Opens the file and starts draining; throws std::system_error when the file cannot be
    // created (or exists and `existing` refuses it). A recording already running is finished
    // first, so its file stays complete.
    void start(const std::filesystem::path& url, double sampleRate,
        WavWriter::Existing existing = WavWriter::Existing::replace);
    // Drains what the ring still holds, completes the file and returns its location; nothing
    // when no recording ran.
    std::optional<std::filesystem::path> stop();

    int64_t framesWritten() const { return framesWritten_.load(std::memory_order_relaxed); }

    // The callback's side: it writes here, the drain consumes. Locked by itself.
    SampleRing ring;

private:
    void drain();

    // Touched by the drain worker while it runs, by start and stop only while it does not.
    std::unique_ptr<WavWriter> file_;
    std::unique_ptr<RepeatingWorker> timer_;
    std::unique_ptr<float[]> scratch_;
    std::unique_ptr<int16_t[]> pcm_;
    std::optional<std::filesystem::path> url_;
    std::atomic<int64_t> framesWritten_ { 0 };
    const uint64_t dataLimit_;
};
