/*
 * Checks buildChannelMap and copyScaledChannel. buildChannelMap numbers channels across the given
 * stream widths, skips the first `skip` channels and returns at most `limit` entries of {stream,
 * channel in stream, stream width}. copyScaledChannel copies one interleaved channel from an input
 * buffer list into one channel of an output list, multiplied by a gain. It returns the largest
 * absolute value written.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Audio/ChannelMap.h"

TEST(ChannelMap, SkipsLeadingChannelsAndStopsAtTheLimit)
{
    struct Case {
        const char* name;
        std::vector<int> streams;
        int skip;
        int limit;
        ChannelMap expected;
    };
    // For example, streams {3, 2} with skip 2 drop channels 0 and 1 of stream 0. That leaves {0,
    // 2, 3} and then both channels of stream 1.
    const std::vector<Case> cases = {
        { "device microphone first, tap after", { 2, 2 }, 2, 8, { { 1, 0, 2 }, { 1, 1, 2 } } },
        { "skip inside a stream", { 3, 2 }, 2, 8, { { 0, 2, 3 }, { 1, 0, 2 }, { 1, 1, 2 } } },
        { "first two outputs of a wide stream", { 6 }, 0, 2, { { 0, 0, 6 }, { 0, 1, 6 } } },
        { "outputs across mono streams", { 1, 1, 1 }, 0, 2, { { 0, 0, 1 }, { 1, 0, 1 } } },
        { "single output channel", { 1 }, 0, 2, { { 0, 0, 1 } } },
        { "at most eight inputs", { 2, 2, 2, 2, 2 }, 0, 8,
            { { 0, 0, 2 }, { 0, 1, 2 }, { 1, 0, 2 }, { 1, 1, 2 }, { 2, 0, 2 }, { 2, 1, 2 }, { 3, 0, 2 },
                { 3, 1, 2 } } },
        { "nothing past the device's own channels", { 2 }, 2, 8, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(buildChannelMap(c.streams, c.skip, c.limit), c.expected);
    }
}

TEST(ChannelMap, CopiesOneChannelScaledAcrossStrides)
{
    // Input: one stereo stream then a 3-channel stream (4 frames); output: a 4-channel stream of 3 frames.
    std::vector<float> stereo { 1, -1, 2, -2, 3, -3, 4, -4 };
    std::vector<float> wide(12);
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = float(i);
    std::vector<float> out(12, 9.f);

    // audioBufferListSize(n) sizes raw storage for a list of n buffers. Each buffer is set as
    // {channels, byte size, data}, with 4 bytes per float sample.
    auto inStorage = std::make_unique<std::byte[]>(audioBufferListSize(2));
    auto* in = reinterpret_cast<AudioBufferList*>(inStorage.get());
    in->numberBuffers = 2;
    in->buffers[0] = { 2, uint32_t(stereo.size() * 4), stereo.data() };
    in->buffers[1] = { 3, uint32_t(wide.size() * 4), wide.data() };
    auto outStorage = std::make_unique<std::byte[]>(audioBufferListSize(1));
    auto* output = reinterpret_cast<AudioBufferList*>(outStorage.get());
    output->numberBuffers = 1;
    output->buffers[0] = { 4, uint32_t(out.size() * 4), out.data() };

    // Input stream 1, channel 2 of 3 is 2, 5, 8, 11. Output holds only 12 / 4 = 3 frames, so 2, 5
    // and 8 are scaled by 0.5. The results 1, 2.5 and 4 land at output indices 1, 5 and 9, and the
    // returned peak is 4.
    EXPECT_FLOAT_EQ(copyScaledChannel(in, { 1, 2, 3 }, output, { 0, 1, 4 }, 0.5f), 4.f);
    EXPECT_EQ(out, (std::vector<float> { 9, 1, 9, 9, 9, 2.5f, 9, 9, 9, 4, 9, 9 }));

    // Stereo channel 1 is -1, -2, -3, scaled by 2 into output channel 3. The return of 6 shows the
    // peak is an absolute value.
    EXPECT_FLOAT_EQ(copyScaledChannel(in, { 0, 1, 2 }, output, { 0, 3, 4 }, 2.f), 6.f);
    EXPECT_EQ(out[3], -2.f);
    EXPECT_EQ(out[11], -6.f); // three output frames only

    // A stream past the end of either list writes nothing.
    EXPECT_EQ(copyScaledChannel(in, { 2, 0, 2 }, output, { 0, 0, 4 }, 1.f), 0.f);
    // The input has only streams 0 and 1, and the output only stream 0. Either index past the end
    // returns 0 and leaves the buffers untouched.
    EXPECT_EQ(copyScaledChannel(in, { 0, 0, 2 }, output, { 1, 0, 4 }, 1.f), 0.f);
    EXPECT_EQ(out[0], 9.f);
}
