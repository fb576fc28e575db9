#include "Audio/MixerCallback.h"

#include "Audio/InputCapture.h"
#include "Audio/Lanes.h"
#include "Audio/MonitorUnit.h"
#include "Audio/Recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace MixerLimits;

namespace {
constexpr int stereoBlock = 2 * maxFrames;

// 1 and above become 1, below -1 become -1 (branch-free; a NaN stays NaN).
inline float clip(float x)
{
    return std::min(std::max(x, -1.0f), 1.0f);
}

inline float peakOf(float a, float v)
{
    return std::max(a, std::fabs(v));
}

// One smoothing step of a gain towards its target.
inline float ramp(float current, float target)
{
    return current + (target - current) * smoothingStep;
}

// One link over n frames: v = g * x[f * stride] is added to acc[f] (to 0 for the first link). The
// last link also finishes the side: acc[f] = clip(B * acc[f]), copied to out[f * outStride] when
// toOutput. Keeps the largest |v| in srcPeak and the largest finished |acc[f]| in level (a largest
// value does not depend on the order in which the lanes saw them).
template <bool first, bool last, bool toOutput, int fixedStride>
void linkPass(float* acc, const float* x, int stride, float g, int n, float B, float* out, int outStride,
    float& srcPeak, float& level)
{
    if constexpr (fixedStride > 0)
        stride = fixedStride;
    const auto clipLanes = [](Lanes v) { return minLanes(maxLanes(v, lanes(-1.0f)), lanes(1.0f)); };
    Lanes sp = lanes(srcPeak);
    Lanes lv = lanes(level);
    int f = 0;
    for (; f + 4 <= n; f += 4) {
        const float* p = x + size_t(f) * stride;
        const Lanes v = lanes(g) * Lanes { p[0], p[stride], p[2 * stride], p[3 * stride] };
        Lanes sum = (first ? lanes(0.0f) : loadLanes(acc + f)) + v;
        sp = maxLanes(sp, absLanes(v));
        if constexpr (last) {
            sum = clipLanes(lanes(B) * sum);
            lv = maxLanes(lv, absLanes(sum));
            if constexpr (toOutput)
                for (int k = 0; k < 4; ++k)
                    out[size_t(f + k) * outStride] = sum[k];
        }
        storeLanes(acc + f, sum);
    }
    float spTail = largest(sp);
    float lvTail = largest(lv);
    for (; f < n; ++f) {
        const float v = g * x[size_t(f) * stride];
        float sum = (first ? 0.0f : acc[f]) + v;
        spTail = peakOf(spTail, v);
        if constexpr (last) {
            sum = clip(B * sum);
            lvTail = peakOf(lvTail, sum);
            if constexpr (toOutput)
                out[size_t(f) * outStride] = sum;
        }
        acc[f] = sum;
    }
    srcPeak = spTail;
    level = lvTail;
}

using LinkPass = void (*)(float*, const float*, int, float, int, float, float*, int, float&, float&);

// [first][last][toOutput]; stereo streams (stride 2) get their own copy.
template <int stride>
constexpr LinkPass linkPasses[2][2][2] = {
    { { linkPass<false, false, false, stride>, linkPass<false, false, true, stride> },
        { linkPass<false, true, false, stride>, linkPass<false, true, true, stride> } },
    { { linkPass<true, false, false, stride>, linkPass<true, false, true, stride> },
        { linkPass<true, true, false, stride>, linkPass<true, true, true, stride> } },
};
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
    mix_.assign(size_t(2 * maxPairs) * maxFrames, 0.0f);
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

    // Once no gain moves any more (each step would leave it unchanged) a pair-by-pair pass with
    // constant gains gives the very same samples as the frame-by-frame ramp.
    if (gainsSettled(target, master_)) {
        mixSettled(n, master_, out, ch);
    } else {
        mixRamping(n, target, master_);
        writeOutput(n, out, ch);
    }

    if (shared_.recActive.load(std::memory_order_relaxed) && !shared_.recScratch.empty()) {
        recordPairZero(n);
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

bool MixerCallback::gainsSettled(float target, float master) const
{
    if (ramp(master, target) != master)
        return false;
    for (int j : usedSlots_)
        if (ramp(current_[j], shared_.targetGains[j].load(std::memory_order_relaxed)) != current_[j])
            return false;
    return true;
}

// Frame by frame, exactly as the gains move: every evaluation of a tap link that finds data steps
// its source's current gain once.
void MixerCallback::mixRamping(int n, float target, float& master)
{
    float B = master;
    for (int f = 0; f < n; ++f) {
        B = ramp(B, target);
        for (int p = 0; p < pairs_; ++p) {
            for (int side = 0; side < 2; ++side) {
                float sum = 0.0f;
                for (int i = sideBegin_[2 * p + side]; i < sideBegin_[2 * p + side + 1]; ++i) {
                    const Feed& feed = feeds_[i];
                    if (!feed.data)
                        continue;
                    const Link& link = links_[i];
                    if (link.input) {
                        sum += feed.data[2 * f];
                        continue;
                    }
                    const int j = link.index;
                    float g = 1.0f;
                    if (j < gainSlots) {
                        current_[j]
                            = ramp(current_[j], shared_.targetGains[j].load(std::memory_order_relaxed));
                        g = current_[j];
                    }
                    const float v = g * feed.data[size_t(f) * feed.stride];
                    sum += v;
                    if (2 * j + 1 < sourcePeakCount)
                        sourcePeaks_[2 * j + side] = peakOf(sourcePeaks_[2 * j + side], v);
                }
                const float value = clip(B * sum);
                pairSide(p, side)[f] = value;
                channelLevels_[2 * p + side] = peakOf(channelLevels_[2 * p + side], value);
            }
        }
    }
    for (int c = 0; c < 2 * pairs_; ++c)
        written_[c] = std::max(written_[c], n);
    master = B;
}

// Link by link in link order, as the frame-by-frame mix adds them; the last link that finds data
// also scales, clips, meters and writes the side. False when no link found data.
bool MixerCallback::mixSide(int c, int n, float B, float* out, int ch)
{
    int lastFed = -1;
    for (int i = sideBegin_[c]; i < sideBegin_[c + 1]; ++i)
        if (feeds_[i].data)
            lastFed = i;
    if (lastFed < 0)
        return false;
    float* acc = mix_.data() + size_t(c) * maxFrames;
    const int side = c % 2;
    bool first = true;
    for (int i = sideBegin_[c]; i <= lastFed; ++i) {
        const Feed& feed = feeds_[i];
        if (!feed.data)
            continue;
        const Link& link = links_[i];
        const int j = link.index;
        // Hardware inputs carry no gain (1 * x is x) and no source peak.
        const bool tap = !link.input;
        const float g = tap && j < gainSlots ? current_[j] : 1.0f;
        float unused = 0.0f;
        float& srcPeak = tap && 2 * j + 1 < sourcePeakCount ? sourcePeaks_[2 * j + side] : unused;
        const bool last = i == lastFed;
        const auto& passes = feed.stride == 2 ? linkPasses<2> : linkPasses<0>;
        passes[first][last][last && c < ch](
            acc, feed.data, feed.stride, g, n, B, out + std::min(c, ch - 1), ch, srcPeak, channelLevels_[c]);
        first = false;
    }
    return true;
}

void MixerCallback::mixSettled(int n, float B, float* out, int ch)
{
    for (int c = 0; c < 2 * pairs_; ++c) {
        if (mixSide(c, n, B, out, ch)) {
            written_[c] = std::max(written_[c], n);
            continue;
        }
        // Nothing feeds this side: its samples are zero, and so are its level and output.
        std::fill_n(mix_.data() + size_t(c) * maxFrames, written_[c], 0.0f);
        written_[c] = 0;
    }
}

// Pairs beyond the sink's channels are mixed and metered but not written.
void MixerCallback::writeOutput(int n, float* out, int ch)
{
    for (int c = 0; c < 2 * pairs_ && c < ch; ++c) {
        if (written_[c] == 0)
            continue; // the output is already silent
        const float* block = mix_.data() + size_t(c) * maxFrames;
        for (int f = 0; f < n; ++f)
            out[size_t(f) * ch + c] = block[f];
    }
}

void MixerCallback::recordPairZero(int n)
{
    float* scratch = shared_.recScratch.data();
    if (pairs_ == 0) { // no pair 0: record silence rather than an older cycle
        std::fill_n(scratch, 2 * n, 0.0f);
        return;
    }
    const float* left = pairSide(0, 0);
    const float* right = pairSide(0, 1);
    for (int f = 0; f < n; ++f) {
        scratch[2 * f] = left[f];
        scratch[2 * f + 1] = right[f];
    }
}

void MixerCallback::feedMonitors(int n)
{
    std::lock_guard lock(shared_.monLock);
    if (pairs_ < 1)
        return;
    for (const auto& unit : shared_.monSnapshot) {
        const int q = std::clamp(unit->pairIndex.load(std::memory_order_relaxed), 0, pairs_ - 1);
        unit->feed(pairSide(q, 0), pairSide(q, 1), n);
    }
}
