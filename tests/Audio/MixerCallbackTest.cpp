// The mixer cycle on prepared buffers: limits, smoothing, master factor, clipping, routing of
// taps and inputs, meters and the monitor feed; and the settled fast pass against a plain
// frame-by-frame mix of the same links.
#include "Audio/InputCapture.h"
#include "Audio/MixerCallback.h"
#include "Audio/MonitorUnit.h"
#include "Audio/Recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A buffer list whose streams own their samples.
class Buffers {
public:
    // Each stream holds channels × frames samples, all set to fill. The whole list is rebuilt
    // after every add because its header size depends on the stream count, so list() should be
    // read only after the last add.
    void add(uint32_t channels, uint32_t frames, float fill = 0.0f)
    {
        streams_.emplace_back(size_t(channels) * frames, fill);
        channels_.push_back(channels);
        rebuild();
    }
    std::vector<float>& stream(size_t i) { return streams_[i]; }
    // The list lives in the byte storage that rebuild sizes with audioBufferListSize for the
    // current number of streams.
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(storage_.data()); }

private:
    void rebuild()
    {
        storage_.assign(audioBufferListSize(uint32_t(streams_.size())), 0);
        list()->numberBuffers = uint32_t(streams_.size());
        for (size_t i = 0; i < streams_.size(); ++i)
            list()->buffers[i]
                = AudioBuffer { channels_[i], uint32_t(streams_[i].size() * 4), streams_[i].data() };
    }
    std::vector<std::vector<float>> streams_;
    std::vector<uint32_t> channels_;
    std::vector<uint8_t> storage_;
};

// Unity gains in every slot. As the default current gains they match the shared targets, so no
// source ramps unless a test lowers a target.
std::array<float, MixerLimits::gainSlots> ones()
{
    std::array<float, MixerLimits::gainSlots> g;
    g.fill(1.0f);
    return g;
}

// One stereo pair fed by taps of sources 0..n-1 whose streams follow a 2-channel sink stream.
struct Rig {
    MixerShared shared;
    InputCapture placeholder { "__none__0", "" };
    Buffers in;
    Buffers out;
    std::unique_ptr<MixerCallback> mixer;

    void build(MixerSetup setup, std::array<float, MixerLimits::gainSlots> current = ones())
    {
        // A setup without input units gets the placeholder, so MixerCallback is never built with
        // an empty inputUnits.
        if (setup.inputUnits.empty())
            setup.inputUnits.push_back(&placeholder);
        mixer = std::make_unique<MixerCallback>(shared, std::move(setup), current);
    }
    void run() { (*mixer)(in.list(), out.list()); }
};

// Stream 0 is the sink's own input, so source i's tap is stream i + 1 with rank i. Only source 0's
// left channel feeds pair 0's left side; the right side stays empty.
MixerSetup oneTapPair(int sources = 1)
{
    MixerSetup setup;
    setup.left.resize(1);
    setup.right.resize(1);
    for (int i = 0; i < sources; ++i) {
        setup.tapStreams.push_back(i + 1);
        setup.tapRank.push_back(i);
    }
    setup.left[0].push_back(MixLink::tap(0, 0));
    return setup;
}

TEST(MixerCallback, FrameLimitSkipsLongerCyclesWhole)
{
    // The output is prefilled with 7. A skipped cycle leaves it untouched and publishes no levels;
    // a mixed one overwrites it and reports its frame count.
    for (int frames : { 4096, 4097 }) {
        Rig rig;
        rig.in.add(2, frames);
        rig.in.add(2, frames, 0.25f);
        rig.out.add(2, frames, 7.0f);
        rig.build(oneTapPair());
        rig.run();
        const auto levels = rig.shared.level.snapshot();
        if (frames > MixerLimits::maxFrames) {
            EXPECT_EQ(rig.out.stream(0)[0], 7.0f);
            EXPECT_TRUE(levels.levels.empty());
        } else {
            // 1.412 is the master factor at device volume 1. The right side has no links and comes
            // out as 0.
            EXPECT_FLOAT_EQ(rig.out.stream(0)[0], 0.25f * 1.412f);
            EXPECT_EQ(rig.out.stream(0)[1], 0.0f);
            EXPECT_EQ(levels.frames, frames);
        }
    }
}

// A tap stream of 256 frames caps the cycle at 256 frames. The output past frame 255 is zeroed
// even though it was prefilled with 7.
TEST(MixerCallback, ShortTapStreamLimitsTheCycle)
{
    Rig rig;
    rig.in.add(2, 512);
    rig.in.add(2, 256, 0.5f);
    rig.out.add(2, 512, 7.0f);
    rig.build(oneTapPair());
    rig.run();
    const auto& out = rig.out.stream(0);
    EXPECT_FLOAT_EQ(out[2 * 255], 0.5f * 1.412f);
    for (int f = 256; f < 512; ++f)
        ASSERT_EQ(out[2 * f], 0.0f) << f;
    EXPECT_EQ(rig.shared.level.snapshot().frames, 256);
}

TEST(MixerCallback, GainRampHasATimeConstantOf384Frames)
{
    struct Case {
        bool bothSides;
        int frames;
        double expected;
    };
    // A source linked to both sides steps twice per frame.
    for (const Case c : { Case { false, 384, std::exp(-1.0) }, Case { true, 192, std::exp(-1.0) },
             Case { false, 768, std::exp(-2.0) } }) {
        Rig rig;
        rig.in.add(2, c.frames);
        rig.in.add(2, c.frames, 0.5f);
        rig.out.add(2, c.frames);
        MixerSetup setup = oneTapPair();
        if (c.bothSides)
            setup.right[0].push_back(MixLink::tap(0, 1));
        rig.build(setup);
        rig.shared.targetGains[0].store(0.0f);
        rig.run();
        const float last = rig.out.stream(0)[2 * (c.frames - 1)];
        EXPECT_NEAR(last / (0.5 * 1.412), c.expected, 2e-3) << c.frames;
    }
}

TEST(MixerCallback, MasterFollowsDeviceVolumeAndClips)
{
    struct Case {
        float input;
        float volume;
        float expected;
    };
    // Master = volume × 1.412, then the sum is clipped to ±1. 0.8 × 1.412 = 1.13 clips to 1, 0.5 ×
    // 0.5 × 1.412 = 0.353, and 0.2 × 1.5 × 1.412 = 0.4236. The level meter reports the clipped
    // magnitude.
    for (const Case c : { Case { 0.8f, 1.0f, 1.0f }, Case { -0.8f, 1.0f, -1.0f }, Case { 0.5f, 0.5f, 0.353f },
             Case { 0.2f, 1.5f, 0.4236f } }) {
        Rig rig;
        rig.shared.deviceVolume.store(c.volume);
        rig.in.add(2, 64);
        rig.in.add(2, 64, c.input);
        rig.out.add(2, 64);
        rig.build(oneTapPair());
        rig.run();
        EXPECT_NEAR(rig.out.stream(0)[0], c.expected, 1e-6) << c.input << " " << c.volume;
        EXPECT_NEAR(rig.shared.level.snapshot().levels[0], std::fabs(c.expected), 1e-6);
    }
}

TEST(MixerCallback, MasterRampsTowardsANewDeviceVolume)
{
    Rig rig;
    rig.in.add(2, 384);
    rig.in.add(2, 384, 0.5f);
    rig.out.add(2, 384);
    rig.build(oneTapPair());
    // Volume 0 sends the master from 1.412 towards 0 with the same time constant, so 384 frames
    // leave exp(-1) of it.
    rig.shared.deviceVolume.store(0.0f);
    rig.run();
    EXPECT_NEAR(rig.out.stream(0)[2 * 383] / (0.5 * 1.412), std::exp(-1.0), 2e-3);
}

TEST(MixerCallback, TapsFollowTheirSourcesRankAndGainsTheirPosition)
{
    // Sources [input X, app A, app B]: A's tap is the first tap stream, B's the second.
    Rig rig;
    rig.in.add(2, 32); // the sink's own input
    rig.in.add(2, 32, 0.1f); // A
    rig.in.add(2, 32, 0.2f); // B
    rig.out.add(4, 32);
    MixerSetup setup;
    setup.tapStreams = { 1, 2 };
    // Rank -1 marks a source without a tap. A source's rank picks its tap stream, while its
    // position picks its gain slot and its meter slots: source 1 meters at 2, source 2 at 4.
    setup.tapRank = { -1, 0, 1 };
    setup.left = { { MixLink::tap(1, 0) }, { MixLink::tap(2, 0) } };
    setup.right = { {}, {} };
    rig.build(setup);
    rig.run();
    EXPECT_FLOAT_EQ(rig.out.stream(0)[0], 0.1f * 1.412f);
    EXPECT_FLOAT_EQ(rig.out.stream(0)[2], 0.2f * 1.412f);
    // Source peaks: slot 2j for the left side.
    const auto peaks = rig.shared.sourceLevel.snapshot().levels;
    EXPECT_FLOAT_EQ(peaks[2], 0.1f);
    EXPECT_FLOAT_EQ(peaks[4], 0.2f);
}

TEST(MixerCallback, MonoStreamsGiveTheSameSampleForBothChannels)
{
    Rig rig;
    rig.in.add(2, 16);
    // 32 mono samples are 128 bytes, and 128 / 8 gives 16 frames. A channel-1 link on a mono
    // stream reads channel 0, so both sides get 0.3.
    rig.in.add(1, 32, 0.3f); // a mono tap stream: byte size / 8 limits n to 16
    rig.out.add(2, 16);
    MixerSetup setup = oneTapPair();
    setup.right[0].push_back(MixLink::tap(0, 1));
    rig.build(setup);
    rig.run();
    EXPECT_FLOAT_EQ(rig.out.stream(0)[0], 0.3f * 1.412f);
    EXPECT_FLOAT_EQ(rig.out.stream(0)[1], 0.3f * 1.412f);
}

TEST(MixerCallback, InputLinksReadTheNewestCaptureFramesWithoutGain)
{
    Rig rig;
    InputCapture mic("input:mic", "mic");
    std::vector<float> frames(2 * 64);
    for (int f = 0; f < 64; ++f) {
        frames[2 * f] = 0.25f;
        frames[2 * f + 1] = -0.125f;
    }
    mic.ring.write(frames.data(), 64);
    rig.in.add(2, 64);
    rig.out.add(2, 64);
    MixerSetup setup;
    setup.tapRank = { -1 };
    setup.inputUnits = { &mic };
    setup.hasInputSlots = true;
    setup.left = { { MixLink::input(0, 0) } };
    setup.right = { { MixLink::input(0, 1) } };
    // Slot 0's target is 0, yet the capture passes at full scale: input links bypass the source
    // gains.
    rig.shared.targetGains[0].store(0.0f); // hardware inputs carry no gain
    rig.build(setup);
    rig.run();
    EXPECT_FLOAT_EQ(rig.out.stream(0)[0], 0.25f * 1.412f);
    EXPECT_FLOAT_EQ(rig.out.stream(0)[1], -0.125f * 1.412f);
}

TEST(MixerCallback, PairsBeyondTheSinkAreMeteredButNotWritten)
{
    Rig rig;
    rig.in.add(2, 32);
    rig.in.add(2, 32, 0.5f);
    rig.out.add(2, 32);
    MixerSetup setup = oneTapPair();
    // The second pair has no sink channels to write. It is still metered, at slot 2 (pair 1,
    // left), out of channelLevelCount entries.
    setup.left.push_back({ MixLink::tap(0, 0) });
    setup.right.push_back({});
    rig.build(setup);
    rig.run();
    EXPECT_EQ(rig.out.stream(0).size(), 64u);
    const auto levels = rig.shared.level.snapshot().levels;
    ASSERT_EQ(levels.size(), size_t(MixerLimits::channelLevelCount));
    EXPECT_FLOAT_EQ(levels[2], 0.5f * 1.412f);
}

TEST(MixerCallback, MonitorsListenToTheirPairClampedToThePairs)
{
    struct Case {
        int pairs;
        int pairIndex;
        float expected; // left sample the monitor receives, or -1 when nothing is fed
    };
    // A pairIndex of 7 clamps to the last pair (0.2), and -3 clamps to pair 0 (0.1). With no pairs
    // the ring stays empty. The inputs are divided by 1.412, so the pairs come out at 0.1 and 0.2.
    for (const Case c :
        { Case { 2, 7, 0.2f }, Case { 2, 0, 0.1f }, Case { 2, -3, 0.1f }, Case { 0, 0, -1.0f } }) {
        Rig rig;
        rig.in.add(2, 32);
        rig.in.add(2, 32, 0.1f / 1.412f);
        rig.in.add(2, 32, 0.2f / 1.412f);
        rig.out.add(4, 32);
        MixerSetup setup;
        setup.tapStreams = { 1, 2 };
        setup.tapRank = { 0, 1 };
        for (int p = 0; p < c.pairs; ++p) {
            setup.left.push_back({ MixLink::tap(p, 0) });
            setup.right.push_back({});
        }
        auto unit = std::make_shared<MonitorUnit>(Uuid::random(), "speakers", 1.0f);
        unit->pairIndex.store(c.pairIndex);
        rig.shared.monSnapshot.push_back(unit);
        rig.build(setup);
        rig.run();
        std::vector<float> heard(64);
        const int got = unit->ring.read(heard.data(), 32);
        if (c.expected < 0) {
            EXPECT_EQ(got, 0);
        } else {
            EXPECT_EQ(got, 32);
            EXPECT_NEAR(heard[0], c.expected, 1e-6);
        }
    }
}

TEST(MixerCallback, RecordingTakesPairZeroOfEachCycle)
{
    Rig rig;
    // The scratch buffer is sized for the longest cycle. The first run happens with recActive
    // false, so the recorder only holds the second run's 100 frames.
    rig.shared.recScratch.assign(2 * MixerLimits::maxFrames, 0.0f);
    Recorder recorder;
    rig.shared.recorder = &recorder;
    rig.in.add(2, 100);
    rig.in.add(2, 100, 0.5f);
    rig.out.add(2, 100);
    rig.build(oneTapPair());
    rig.run(); // not recording yet
    rig.shared.recActive.store(true);
    rig.run();
    std::vector<float> taken(2 * 1000);
    ASSERT_EQ(recorder.ring.consume(taken.data(), 1000), 100);
    EXPECT_FLOAT_EQ(taken[0], 0.5f * 1.412f);
    EXPECT_EQ(taken[1], 0.0f);
}

// The frame-by-frame mix written out plainly: every link evaluation steps its gain.
std::vector<float> referenceMix(const MixerSetup& setup, std::vector<std::vector<float>>& streams,
    const std::vector<uint32_t>& channels, std::array<float, 32> current, const std::array<float, 32>& target,
    float master, float masterTarget, int n, int outChannels)
{
    // The master steps once per frame before any pair. Every link evaluation steps its source's
    // gain, so a source with several links steps several times per frame.
    const float step = MixerLimits::smoothingStep;
    std::vector<float> out(size_t(n) * outChannels, 0.0f);
    for (int f = 0; f < n; ++f) {
        master = master + (masterTarget - master) * step;
        for (size_t p = 0; p < setup.left.size(); ++p) {
            float sums[2] = { 0, 0 };
            for (int side = 0; side < 2; ++side)
                for (const MixLink& link : side == 0 ? setup.left[p] : setup.right[p]) {
                    const int s = setup.tapStreams[setup.tapRank[link.index]];
                    const int sc = int(channels[s]);
                    const int j = link.index;
                    current[j] = current[j] + (target[j] - current[j]) * step;
                    sums[side]
                        += current[j] * streams[s][size_t(f) * sc + (link.channel < sc ? link.channel : 0)];
                }
            // Each side is clipped after the master is applied. Pairs with no matching output
            // channel are computed, which keeps their gain steps, but are not written.
            for (int side = 0; side < 2; ++side) {
                const float v = std::clamp(master * sums[side], -1.0f, 1.0f);
                if (2 * int(p) + side < outChannels)
                    out[size_t(f) * outChannels + 2 * p + side] = v;
            }
        }
    }
    return out;
}

TEST(MixerCallback, SettledAndRampingCyclesMatchAPlainFrameByFrameMix)
{
    // The seed is fixed, so every round is the same on every run. Odd rounds ramp each gain from 1
    // to a target in {0, 0.25, …, 1.25}; even rounds start settled at the target, which exercises
    // the fast pass.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> sample(-0.6f, 0.6f);
    std::uniform_int_distribution<int> pick(0, 5);
    for (int round = 0; round < 20; ++round) {
        const int sources = 6;
        const int n = 300 + round;
        Rig rig;
        rig.in.add(2, n);
        std::vector<uint32_t> channels = { 2 };
        for (int s = 0; s < sources; ++s) {
            // A mono stream must still hold n frames' worth of stereo bytes.
            const uint32_t ch = s == 3 ? 1 : 2;
            rig.in.add(ch, ch == 1 ? 2 * n : n);
            channels.push_back(ch);
            for (float& v : rig.in.stream(s + 1))
                v = sample(random);
        }
        rig.out.add(8, n);
        MixerSetup setup;
        for (int s = 0; s < sources; ++s) {
            setup.tapStreams.push_back(s + 1);
            setup.tapRank.push_back(s);
        }
        setup.left.resize(4);
        setup.right.resize(4);
        for (int k = 0; k < 10; ++k) {
            auto& plan = k % 2 ? setup.left[pick(random) % 4] : setup.right[pick(random) % 4];
            plan.push_back(MixLink::tap(pick(random), pick(random) % 2));
        }
        std::array<float, 32> current = ones();
        std::array<float, 32> target = ones();
        const bool ramping = round % 2 == 1;
        for (int j = 0; j < sources; ++j) {
            target[j] = 0.25f * float(pick(random));
            current[j] = ramping ? 1.0f : target[j];
            rig.shared.targetGains[j].store(target[j]);
        }
        rig.build(setup, current);
        // The master is passed as both current and target at 1.412, so it does not ramp, matching
        // the mixer at unchanged device volume.
        const float master = 1.412f;
        std::vector<std::vector<float>> streams;
        for (int s = 0; s <= sources; ++s)
            streams.push_back(rig.in.stream(s));
        const auto expected = referenceMix(setup, streams, channels, current, target, master, master, n, 8);
        rig.run();
        const auto& out = rig.out.stream(0);
        // Exact equality: the settled fast pass must give the same floats as the step-per-link
        // reference.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(out[i], expected[i]) << "round " << round << " sample " << i;
    }
}

}
