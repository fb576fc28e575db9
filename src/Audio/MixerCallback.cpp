#include "Audio/MixerCallback.h"

#include "Audio/InputCapture.h"
#include "Audio/MonitorUnit.h"
#include "Audio/Recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace MixerLimits;

namespace {
constexpr int mixStride = 2 * maxPairs; // samples per frame in the mix scratch
constexpr int stereoBlock = 2 * maxFrames;

inline float clip(float x)
{
    if (x >= 1.0f)
        return 1.0f;
    if (x < -1.0f)
        return -1.0f;
    return x;
}

inline float peakOf(float a, float v) { return std::max(a, std::fabs(v)); }
}

MixerShared::MixerShared()
{
    for (auto& g : targetGains)
        g.store(1.0f, std::memory_order_relaxed);
}

MixerCallback::MixerCallback(
    MixerShared& shared, MixerSetup setup, const std::array<float, gainSlots>& initialGains)
    : shared_(shared)
    , tapStreams_(std::move(setup.tapStreams))
    , inputUnits_(std::move(setup.inputUnits))
    , hasInputSlots_(setup.hasInputSlots)
    , current_(initialGains)
{
    // The mix scratch holds four pairs per frame; further pairs are neither mixed nor written.
    pairs_ = int(std::min({ setup.left.size(), setup.right.size(), size_t(maxPairs) }));
    sideBegin_.push_back(0);
    std::vector<bool> used(gainSlots, false);
    for (int p = 0; p < pairs_; ++p) {
        for (const auto* plan : { &setup.left[p], &setup.right[p] }) {
            for (const MixLink& m : *plan) {
                Link link;
                link.input = m.kind == MixLink::Kind::input;
                link.index = m.index;
                link.channel = m.channel;
                if (!link.input) {
                    const int rank = m.index < int(setup.tapRank.size()) ? setup.tapRank[m.index] : -1;
                    if (rank >= 0 && rank < int(tapStreams_.size()))
                        link.stream = tapStreams_[rank];
                    if (m.index < gainSlots)
                        used[m.index] = true;
                }
                links_.push_back(link);
            }
            sideBegin_.push_back(int(links_.size()));
        }
    }
    for (int j = 0; j < gainSlots; ++j)
        if (used[j])
            usedSlots_.push_back(j);
    feeds_.resize(links_.size());
    master_ = shared_.deviceVolume.load(std::memory_order_relaxed) * masterFactor;
    inputScratch_.assign(size_t(std::max<size_t>(inputUnits_.size(), 1)) * stereoBlock, 0.0f);
    mixScratch_.assign(size_t(maxFrames) * mixStride, 0.0f);
    sums_.assign(size_t(2) * maxFrames, 0.0f);
    sourcePeaks_.assign(sourcePeakCount, 0.0f);
    channelLevels_.assign(channelLevelCount, 0.0f);
}

void MixerCallback::operator()(const AudioBufferList* input, AudioBufferList* output)
{
    if (!output || output->numberBuffers == 0)
        return;
    AudioBuffer& outBuf = output->buffers[0];
    const int ch = int(std::max<uint32_t>(outBuf.numberChannels, 1));
    const int samples = int(outBuf.dataByteSize / 4);
    if (!outBuf.data || samples < ch)
        return;
    const int frames = samples / ch;
    if (frames > maxFrames)
        return; // a longer cycle is skipped whole, never truncated

    int n = frames;
    const int inCount = input ? int(input->numberBuffers) : 0;
    for (int s : tapStreams_) {
        if (s >= inCount)
            continue;
        const AudioBuffer& b = input->buffers[s];
        n = std::min(n, int(b.dataByteSize / 8));
        // A tap stream wider than stereo must not be read past its end.
        n = std::min(n, int(b.dataByteSize / 4 / std::max<uint32_t>(b.numberChannels, 1)));
    }
    if (n < 1)
        return;

    float* out = outBuf.data;
    std::memset(out, 0, size_t(frames) * size_t(ch) * sizeof(float));

    if (hasInputSlots_)
        for (size_t i = 0; i < inputUnits_.size(); ++i)
            inputUnits_[i]->ring.read(inputScratch_.data() + i * stereoBlock, std::min(n, maxFrames));

    const float target = shared_.deviceVolume.load(std::memory_order_relaxed) * masterFactor;
    std::fill(sourcePeaks_.begin(), sourcePeaks_.end(), 0.0f);
    std::fill_n(channelLevels_.begin(), 2 * pairs_, 0.0f);
    resolveFeeds(input);
    const bool rec = shared_.recActive.load(std::memory_order_relaxed) && !shared_.recScratch.empty();

    // Once every gain sits at its target the per-frame ramp is the identity, so the cheaper
    // pair-by-pair pass gives the same samples.
    if (gainsSteady(target, master_))
        mixSteady(n, master_, rec, out, ch);
    else
        mixRamping(n, target, master_, rec, out, ch);

    if (rec) {
        std::lock_guard lock(shared_.recLock);
        if (shared_.recorder)
            shared_.recorder->ring.write(shared_.recScratch.data(), std::min(n, maxFrames));
    }
    shared_.level.push(channelLevels_, channelLevels_, n);
    shared_.sourceLevel.push(sourcePeaks_, sourcePeaks_, n);
    feedMonitors(n);
}

void MixerCallback::resolveFeeds(const AudioBufferList* input)
{
    const int inCount = input ? int(input->numberBuffers) : 0;
    for (size_t i = 0; i < links_.size(); ++i) {
        const Link& link = links_[i];
        Feed& feed = feeds_[i];
        feed = Feed {};
        if (link.input) {
            feed.data = inputScratch_.data() + size_t(link.index) * stereoBlock + link.channel;
            feed.stride = 2;
            continue;
        }
        if (link.stream < 0 || link.stream >= inCount)
            continue;
        const AudioBuffer& b = input->buffers[link.stream];
        if (!b.data)
            continue;
        const int sc = int(std::max<uint32_t>(b.numberChannels, 1));
        feed.data = b.data + (link.channel < sc ? link.channel : 0);
        feed.stride = sc;
    }
}

bool MixerCallback::gainsSteady(float target, float master)
{
    bool steady = master == target;
    for (int j : usedSlots_) {
        const float g = shared_.targetGains[j].load(std::memory_order_relaxed);
        steadyGains_[j] = g;
        steady = steady && current_[j] == g;
    }
    return steady;
}

void MixerCallback::writeFrame(int p, int f, float left, float right, bool rec, float* out, int ch)
{
    if (p == 0 && rec) {
        shared_.recScratch[2 * f] = left;
        shared_.recScratch[2 * f + 1] = right;
    }
    mixScratch_[size_t(f) * mixStride + 2 * p] = left;
    mixScratch_[size_t(f) * mixStride + 2 * p + 1] = right;
    if (2 * p < ch)
        out[size_t(f) * ch + 2 * p] = left;
    if (2 * p + 1 < ch)
        out[size_t(f) * ch + 2 * p + 1] = right;
}

// Frame by frame, exactly as the gains move: every evaluation of a tap link that finds data steps
// its source's current gain once.
void MixerCallback::mixRamping(int n, float target, float& master, bool rec, float* out, int ch)
{
    float B = master;
    for (int f = 0; f < n; ++f) {
        B = B + (target - B) * smoothingStep;
        for (int p = 0; p < pairs_; ++p) {
            float sum[2];
            for (int side = 0; side < 2; ++side) {
                float s = 0.0f;
                for (int i = sideBegin_[2 * p + side]; i < sideBegin_[2 * p + side + 1]; ++i) {
                    const Feed& feed = feeds_[i];
                    if (!feed.data)
                        continue;
                    const Link& link = links_[i];
                    if (link.input) {
                        s += feed.data[2 * f];
                        continue;
                    }
                    const int j = link.index;
                    float g = 1.0f;
                    if (j < gainSlots) {
                        g = shared_.targetGains[j].load(std::memory_order_relaxed);
                        current_[j] = current_[j] + (g - current_[j]) * smoothingStep;
                        g = current_[j];
                    }
                    const float v = g * feed.data[size_t(f) * feed.stride];
                    s += v;
                    if (2 * j + 1 < sourcePeakCount)
                        sourcePeaks_[2 * j + side] = peakOf(sourcePeaks_[2 * j + side], v);
                }
                sum[side] = s;
            }
            const float left = clip(B * sum[0]);
            const float right = clip(B * sum[1]);
            writeFrame(p, f, left, right, rec, out, ch);
            channelLevels_[2 * p] = peakOf(channelLevels_[2 * p], left);
            channelLevels_[2 * p + 1] = peakOf(channelLevels_[2 * p + 1], right);
        }
    }
    master = B;
}

// Pair by pair and link by link with constant gains; sums are built in link order, as above.
void MixerCallback::mixSteady(int n, float B, bool rec, float* out, int ch)
{
    float* sums[2] = { sums_.data(), sums_.data() + maxFrames };
    for (int p = 0; p < pairs_; ++p) {
        for (int side = 0; side < 2; ++side) {
            float* acc = sums[side];
            std::fill_n(acc, n, 0.0f);
            for (int i = sideBegin_[2 * p + side]; i < sideBegin_[2 * p + side + 1]; ++i) {
                const Feed& feed = feeds_[i];
                if (!feed.data)
                    continue;
                const Link& link = links_[i];
                const float* x = feed.data;
                const int stride = feed.stride;
                if (link.input) {
                    for (int f = 0; f < n; ++f)
                        acc[f] += x[2 * f];
                    continue;
                }
                const int j = link.index;
                const float g = j < gainSlots ? steadyGains_[j] : 1.0f;
                float pk[4] = { 0, 0, 0, 0 };
                int f = 0;
                for (; f + 4 <= n; f += 4) {
                    for (int k = 0; k < 4; ++k) {
                        const float v = g * x[size_t(f + k) * stride];
                        acc[f + k] += v;
                        pk[k] = peakOf(pk[k], v);
                    }
                }
                for (; f < n; ++f) {
                    const float v = g * x[size_t(f) * stride];
                    acc[f] += v;
                    pk[0] = peakOf(pk[0], v);
                }
                if (2 * j + 1 < sourcePeakCount) {
                    float& peak = sourcePeaks_[2 * j + side];
                    for (float v : pk)
                        peak = std::max(peak, v);
                }
            }
        }
        float levels[2] = { channelLevels_[2 * p], channelLevels_[2 * p + 1] };
        for (int f = 0; f < n; ++f) {
            const float left = clip(B * sums[0][f]);
            const float right = clip(B * sums[1][f]);
            writeFrame(p, f, left, right, rec, out, ch);
            levels[0] = peakOf(levels[0], left);
            levels[1] = peakOf(levels[1], right);
        }
        channelLevels_[2 * p] = levels[0];
        channelLevels_[2 * p + 1] = levels[1];
    }
}

void MixerCallback::feedMonitors(int n)
{
    std::lock_guard lock(shared_.monLock);
    if (pairs_ < 1)
        return;
    for (const auto& unit : shared_.monSnapshot) {
        const int q = std::clamp(unit->pairIndex.load(std::memory_order_relaxed), 0, pairs_ - 1);
        unit->feed(mixScratch_.data() + 2 * q, mixStride, n);
    }
}
