#include "Audio/Recorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>
#include <utility>

Recorder::Recorder(uint64_t dataLimit)
    : ring(2, ringFrames)
    , scratch_(new float[size_t(capacity) * 2]())
    , pcm_(new int16_t[size_t(capacity) * 2]())
    , dataLimit_(dataLimit)
{
}

Recorder::~Recorder()
{
    stop();
}

void Recorder::start(const std::filesystem::path& url, double sampleRate, WavWriter::Existing existing)
{
    // Two files never share the drain; the first one is completed before the second opens
    // (they may even be the same file when started within one second).
    if (file_)
        stop();
    if (!(sampleRate >= 1 && sampleRate < 4294967296.0 / 4))
        throw std::system_error(EINVAL, std::generic_category(), "sample rate");
    file_ = WavWriter::create(url, uint32_t(std::lround(sampleRate)), 2, dataLimit_, existing);
    url_ = url;
    sampleRate_ = double(std::lround(sampleRate));
    // Half a second, plus at most one chunk written before the header follows: under a second at
    // every usual rate.
    headerStep_ = std::max<int64_t>(1, std::lround(sampleRate) / 2);
    statedFrames_ = 0;
    framesWritten_.store(0, std::memory_order_relaxed);
    failure_.store(0, std::memory_order_relaxed);
    timer_ = std::make_unique<RepeatingWorker>(queueLabel, drainInterval, [this] { drain(); });
}

std::optional<std::filesystem::path> Recorder::stop()
{
    if (timer_) {
        timer_->stop();
        timer_.reset();
    }
    // The worker has ended, so this last drain runs after every tick.
    drain();
    if (file_) {
        file_->close();
        file_.reset();
    }
    return std::exchange(url_, std::nullopt);
}

void Recorder::drain()
{
    if (!file_)
        return;
    for (int chunk = 0; chunk < maxChunksPerDrain; ++chunk) {
        const int frames = ring.consume(scratch_.get(), capacity);
        if (frames == 0)
            break;
        // Once the file has stopped, later frames would leave a gap in it: they are dropped.
        if (failure() != 0)
            continue;
        for (int i = 0; i < frames * 2; ++i)
            pcm_[size_t(i)] = WavWriter::pcm16(scratch_[size_t(i)]);
        const int64_t written = file_->write(pcm_.get(), frames);
        framesWritten_.fetch_add(written, std::memory_order_relaxed);
        // A header that cannot be updated now is tried again after the next chunk; the stop
        // writes the exact sizes in any case.
        if (file_->framesWritten() - statedFrames_ >= headerStep_ && file_->syncHeader())
            statedFrames_ = file_->framesWritten();
        if (written < frames) {
            failure_.store(file_->error() ? file_->error() : EFBIG, std::memory_order_relaxed);
            break;
        }
        if (frames < capacity)
            break;
    }
}
