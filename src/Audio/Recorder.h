// Records interleaved stereo audio to a 16-bit WAV file. A device callback writes into `ring`;
// a worker drains the ring to the file every 50 ms, so the real-time side only takes the ring's
// short lock and never touches the file. The worker also keeps the file's header less than a
// second behind its samples, so that a recording whose process is killed still plays. When a
// write fails (a full disk) the file stops there: the worker only notes why, in an atomic, and
// drops what follows; the owner asks and tells.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "Audio/RecordedFile.h"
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
    // Why the file stopped growing before the recording ended: the errno of the failed write
    // (EFBIG at the format's size limit), or 0 while every frame got in. Like framesWritten, it
    // describes the last file until the next start.
    int failure() const { return failure_.load(std::memory_order_relaxed); }
    // How long the file plays, from framesWritten.
    double secondsWritten() const { return sampleRate_ > 0 ? double(framesWritten()) / sampleRate_ : 0; }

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
    std::atomic<int> failure_ { 0 };
    double sampleRate_ = 0; // set by start, while no worker runs
    int64_t headerStep_ = 0; // frames the header may fall behind before it is brought up to date
    int64_t statedFrames_ = 0; // frames the header states
    const uint64_t dataLimit_;
};
