/*
 * Copies a hardware input into a stereo ring. start() looks up the device by UID and registers a
 * callback. The callback holds raw pointers to the scratch buffer and the ring, so stop(), which
 * the destructor also runs, must end it before the object is freed.
 */
#include "Audio/InputCapture.h"

#include "Audio/AudioSystem.h"
#include "Audio/CA.h"
#include "Audio/CAError.h"

#include <algorithm>

namespace {
// One cycle: the first buffer's first two channels (or its only one twice) into the ring.
void capture(const AudioBufferList* input, float* scratch, SampleRing& ring)
{
    if (!input || input->numberBuffers == 0)
        return;
    const AudioBuffer& buffer = input->buffers[0];
    if (!buffer.data)
        return;
    const uint32_t channels = std::max<uint32_t>(buffer.numberChannels, 1);
    // Samples are 4-byte floats: 2048 bytes on two channels give 512 samples, or 256 frames.
    const uint32_t samples = buffer.dataByteSize / 4;
    // Fewer samples than channels is not even one whole frame.
    if (samples < channels)
        return;
    const uint32_t frames = samples / channels;
    if (frames > uint32_t(InputCapture::cap))
        return; // a longer cycle is dropped whole
    const float* in = buffer.data;
    // On a mono buffer, the right side reads channel 0 again.
    const uint32_t right = channels >= 2 ? 1 : 0;
    for (uint32_t f = 0; f < frames; ++f) {
        scratch[2 * f] = in[f * channels];
        scratch[2 * f + 1] = in[f * channels + right];
    }
    ring.write(scratch, int(frames));
}
}

InputCapture::InputCapture(std::string key, std::string deviceUID)
    : key(std::move(key))
    , deviceUID(std::move(deviceUID))
    , ring(2, ringFrames)
    , scratch_(new float[size_t(cap) * 2]())
{
}

InputCapture::~InputCapture()
{
    stop();
}

void InputCapture::start()
{
    stop(); // a second start must not orphan the running callback
    const auto device = AudioSystem::device(deviceUID);
    if (!device)
        throw CAError::noValue("输入设备不存在");
    devID = device->id;

    float* scratch = scratch_.get();
    SampleRing* target = &ring;
    const CA::StartedIOProc started = CA::startIOProc(
        devID, [scratch, target](const AudioTimeStamp&, const AudioBufferList* input, AudioBufferList*) {
            capture(input, scratch, *target);
        });
    if (!started.proc)
        throw CAError::status(started.status, started.created ? "启动输入设备" : "创建输入 IOProc");
    procID = started.proc;
}

void InputCapture::stop()
{
    CA::stopIOProc(devID, procID);
    devID = kUnknownObject;
}
