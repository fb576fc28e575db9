/*
 * Checks measureTapInputs, which turns a list of audio buffers into left and right levels and
 * peaks per buffer, an entry count and a frame count. TapBuffers builds such a list over vectors
 * it owns, and each test reads the returned TapMeterReading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Audio/TapMeter.h"

namespace {

// A buffer list that owns its samples; a stream given as an empty vector has no data pointer.
struct TapBuffers {
    // Declared before storage and list, so samples.size() is set when they are initialised in
    // declaration order.
    std::vector<std::vector<float>> samples;
    std::vector<uint32_t> channels;
    // Sized by audioBufferListSize because the buffers array trails the header; list and every
    // data pointer stay valid only while this object lives and samples is not resized.
    std::unique_ptr<std::byte[]> storage;
    AudioBufferList* list = nullptr;

    TapBuffers(std::vector<std::vector<float>> s, std::vector<uint32_t> c)
        : samples(std::move(s))
        , channels(std::move(c))
        , storage(new std::byte[audioBufferListSize(uint32_t(samples.size()))])
        , list(reinterpret_cast<AudioBufferList*>(storage.get()))
    {
        list->numberBuffers = uint32_t(samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            list->buffers[i].numberChannels = channels[i];
            // Four bytes per float, so the stereo buffer's four samples give 16 bytes.
            list->buffers[i].dataByteSize = uint32_t(samples[i].size() * 4);
            list->buffers[i].data = samples[i].empty() ? nullptr : samples[i].data();
        }
    }
};

}

TEST(TapMeter, MeasuresLeftAndRightOfEachBufferWithData)
{
    // Stereo: left 0.5 / -0.5, right constant 0.25. Mono: 0.6 only. Missing data: skipped.
    TapBuffers in({ { 0.5f, 0.25f, -0.5f, 0.25f }, {}, { 0.6f, -0.6f, 0.6f } }, { 2, 2, 1 });
    // Two entries per buffer with data: the empty middle buffer adds none, giving 4; stereo has 4
    // samples over 2 channels (2 frames), mono 3 over 1 (3 frames).
    const TapMeterReading r = measureTapInputs(in.list);
    ASSERT_EQ(r.count, 4u);
    EXPECT_FLOAT_EQ(r.levels[0], 0.5f);
    EXPECT_FLOAT_EQ(r.levels[1], 0.25f);
    EXPECT_FLOAT_EQ(r.peaks[0], 0.5f);
    EXPECT_FLOAT_EQ(r.peaks[1], 0.25f);
    EXPECT_FLOAT_EQ(r.levels[2], 0.6f);
    EXPECT_FLOAT_EQ(r.levels[3], 0.f); // mono has no right
    EXPECT_FLOAT_EQ(r.peaks[2], 0.6f);
    EXPECT_FLOAT_EQ(r.peaks[3], 0.f);
    EXPECT_EQ(r.frames, 3); // the larger of 2 and 3 frames
}

TEST(TapMeter, EdgeCases)
{
    struct Case {
        const char* name;
        std::vector<std::vector<float>> samples;
        std::vector<uint32_t> channels;
        size_t count;
        int frames;
    };
    // One float is 4 bytes, short of a stereo frame's 8, so it gives 0 frames yet still 2 entries;
    // nine two-sample stereo buffers give 8 times 2 = 16 entries of 1 frame each.
    const std::vector<Case> cases = {
        { "no buffers", {}, {}, 0, 0 },
        { "fewer bytes than a frame gives zeros", { { 0.9f } }, { 2 }, 2, 0 },
        { "zero channels counts as one", { { 0.3f, 0.3f } }, { 0 }, 2, 2 },
        { "only the first eight buffers", std::vector<std::vector<float>>(9, { 0.1f, 0.1f }),
            std::vector<uint32_t>(9, 2), 16, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TapBuffers in(c.samples, c.channels);
        const TapMeterReading r = measureTapInputs(in.list);
        EXPECT_EQ(r.count, c.count);
        EXPECT_EQ(r.frames, c.frames);
        // Levels are checked only where no whole frame was read, so they must be zero.
        if (c.frames == 0 && c.count > 0) {
            EXPECT_EQ(r.levels[0], 0.f);
            EXPECT_EQ(r.peaks[0], 0.f);
        }
    }
    // A null list gives an empty reading.
    EXPECT_EQ(measureTapInputs(nullptr).count, 0u);
}
