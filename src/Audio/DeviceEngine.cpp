/*
 * Runs one mixer device. start() checks the sink, seeds the per-source gains, starts input
 * captures and creates process taps. It then builds a private mixer aggregate over the sink,
 * registers the mix callback on it and publishes the sink under the device name. stop() undoes
 * this in order and is run first by start() and by the destructor. shared_ is the state shared
 * with the callback: gains and flags are atomics, and monLock and recLock guard the monitor list
 * and the recorder pointer.
 */
#include "Audio/DeviceEngine.h"

#include "Audio/AudioSystem.h"
#include "Audio/CA.h"
#include "Audio/CAError.h"
#include "Audio/InputCapture.h"
#include "Audio/LiveAggregates.h"
#include "Audio/Log.h"
#include "Audio/LogFormat.h"
#include "Audio/MonitorUnit.h"
#include "Audio/Recorder.h"

#include <algorithm>
#include <cmath>

using namespace MixerLimits;

namespace {

void writeOutput(ObjectID object, const char (&selector)[5], uint32_t element, auto value)
{
    CA::write(object, PropertyAddress { fourCC(selector), Scope::output, element }, value);
}
}

DeviceEngine::DeviceEngine() = default;

float DeviceEngine::clampGain(double value)
{
    // NaN and anything at or above maxGain give maxGain. Negative values give 0.
    if (std::isnan(value) || value >= maxGain)
        return maxGain;
    return value < 0 ? 0.0f : float(value);
}

DeviceEngine::~DeviceEngine()
{
    stop();
}

float DeviceEngine::targetGain(int slot) const
{
    return shared_.targetGains.at(size_t(slot)).load(std::memory_order_relaxed);
}

StartResult DeviceEngine::start(const std::string& deviceName, const std::string& sourceKeySeed,
    const std::string& /*clockDeviceUID: the sink is the clock*/, const std::string& sinkUID,
    const std::vector<PairSpec>& pairs, const std::vector<SourceSpec>& sources, bool muteSources,
    const std::map<std::string, double>& gains)
{
    // Tears down any previous run, so a restart leaks no aggregates, taps or captures.
    stop();
    const auto sink = AudioSystem::device(sinkUID);
    if (!sink)
        throw CAError::noValue("混音出口设备不存在（需要 BlackHole 之类的 loopback 设备）");
    if (sink->inputChannels < 1)
        throw CAError::status(-1, "混音出口必须是带输入的 loopback 设备");

    sourceKeysInOrder_.clear();
    for (const SourceSpec& source : sources)
        sourceKeysInOrder_.push_back(source.key);

    std::vector<std::pair<std::string, std::string>> gainEntries;
    for (const auto& [key, value] : gains)
        gainEntries.emplace_back(key, LogFormat::decimal(value));
    Log::write("mixer start gains=" + LogFormat::map(gainEntries)
        + " keys=" + LogFormat::list(sourceKeysInOrder_) + " sink=" + sink->name);

    // Gain slot i belongs to the i-th source, input sources included, up to gainSlots. Sources
    // with no entry in gains stay at 1.
    for (auto& target : shared_.targetGains)
        target.store(1.0f, std::memory_order_relaxed);
    std::array<float, gainSlots> current;
    current.fill(1.0f);
    for (size_t i = 0; i < sources.size() && i < size_t(gainSlots); ++i) {
        const auto found = gains.find(sources[i].key);
        if (found != gains.end())
            shared_.targetGains[i].store(clampGain(found->second), std::memory_order_relaxed);
        // current mirrors the targets, so the callback starts from the same values.
        current[i] = shared_.targetGains[i].load(std::memory_order_relaxed);
    }
    hasGains_ = true;

    startCaptures(sources);

    const std::vector<Uuid> tapUUIDs = makeTaps(sources, deviceName, muteSources);
    createMixer(*sink, sourceKeySeed, tapUUIDs);

    // Must follow createMixer and come before planMix, which copies tapStreams_ into the setup.
    tapStreams_ = readTapStreams(sink->id, sources.size());
    const int outputChannels = CA::channelCount(mixerAggID, Scope::output);

    OSStatus ioStatus = 0;
    // A failed callback start is reported through ioStatus and does not throw.
    registerCallback(planMix(sources, pairs), current, ioStatus);

    // Runs before publish, so only earlier devices with this name can match.
    sweepStaleDevices(deviceName);

    const int inputChannels = publish(deviceName, sourceKeySeed, sink->uid);
    // If publishing failed, publicAggID keeps its value and the input count is 0.
    return StartResult { publicAggID, std::max(inputChannels, 0), outputChannels, ioStatus };
}

void DeviceEngine::startCaptures(const std::vector<SourceSpec>& sources)
{
    for (const SourceSpec& source : sources) {
        if (!source.isInput)
            continue;
        auto capture = std::make_shared<InputCapture>(source.key, source.deviceUID);
        // A failed capture is logged and left out of inputCaptures_. planMix then gives its slot a
        // silent placeholder.
        try {
            capture->start();
            inputCaptures_[source.key] = capture;
            Log::write("input capture started: " + source.key);
        } catch (const CAError& error) {
            Log::write("input capture failed: " + source.key + " " + error.description());
        }
    }
}

std::vector<Uuid> DeviceEngine::makeTaps(
    const std::vector<SourceSpec>& sources, const std::string& deviceName, bool muteSources)
{
    // Input sources get no tap. tapIDs and the returned UUIDs grow together in the order of the
    // tapped sources.
    std::vector<Uuid> tapUUIDs;
    for (const SourceSpec& source : sources) {
        if (source.isInput)
            continue;
        Uuid uuid;
        tapIDs.push_back(makeTap(source, deviceName, muteSources, uuid));
        tapUUIDs.push_back(uuid);
    }
    return tapUUIDs;
}

void DeviceEngine::createMixer(
    const AudioDeviceInfo& sink, const std::string& seed, const std::vector<Uuid>& tapUUIDs)
{
    const std::string mixerUID = AudioSystem::mixerAggregateUID(seed);
    const auto description = AudioSystem::mixerAggregateDescription(mixerUID, sink.uid, tapUUIDs);
    ObjectID mixer = 0;
    const OSStatus created = hardware().createAggregateDevice(description, &mixer);
    // The taps were created first, so they are destroyed before the throw.
    if (created != 0 || mixer == 0) {
        cleanupTaps();
        throw CAError::status(created, "创建混音聚合设备");
    }
    mixerAggID = mixer;
    mixerUID_ = mixerUID;
    // Registered so that sweepStaleDevices skips it.
    LiveAggregates::add(mixerUID_);
    // Volume 1 and unmuted on output elements 0 and 1, plus volume 1 on the sink's element 0.
    writeOutput(mixerAggID, "volm", 0, 1.0f);
    writeOutput(mixerAggID, "mute", 0, uint32_t(0));
    writeOutput(mixerAggID, "volm", 1, 1.0f);
    writeOutput(mixerAggID, "mute", 1, uint32_t(0));
    writeOutput(sink.id, "volm", 0, 1.0f);
}

// Input slots, the captures that read them, and the link plans of every pair.
MixerSetup DeviceEngine::planMix(const std::vector<SourceSpec>& sources, const std::vector<PairSpec>& pairs)
{
    // Slots are numbered by first appearance of each distinct input key; a repeated key reuses its
    // slot.
    std::map<std::string, int> inputSlots;
    for (const SourceSpec& source : sources)
        if (source.isInput && !inputSlots.count(source.key))
            inputSlots.emplace(source.key, int(inputSlots.size()));
    // At least one unit is kept, even with no input sources.
    inputUnits_.assign(std::max<size_t>(inputSlots.size(), 1), nullptr);
    for (const auto& [key, slot] : inputSlots) {
        const auto found = inputCaptures_.find(key);
        if (found != inputCaptures_.end())
            inputUnits_[slot] = found->second;
    }
    for (size_t slot = 0; slot < inputUnits_.size(); ++slot)
        if (!inputUnits_[slot]) // never started, so its ring stays silent
            inputUnits_[slot] = std::make_shared<InputCapture>("__none__" + std::to_string(slot), "");

    // A link key is looked up first among the input slots, then by its position in the full source
    // list. Keys found in neither are dropped.
    const auto plan = [&](const std::vector<LinkSpec>& links) {
        std::vector<MixLink> planned;
        for (const LinkSpec& link : links) {
            const int c = link.side();
            if (const auto slot = inputSlots.find(link.key); slot != inputSlots.end()) {
                planned.push_back(MixLink::input(slot->second, c));
                continue;
            }
            const auto at = std::find(sourceKeysInOrder_.begin(), sourceKeysInOrder_.end(), link.key);
            if (at != sourceKeysInOrder_.end())
                planned.push_back(MixLink::tap(int(at - sourceKeysInOrder_.begin()), c));
        }
        return planned;
    };
    leftPlans_.clear();
    rightPlans_.clear();
    for (const PairSpec& pair : pairs) {
        leftPlans_.push_back(plan(pair.left));
        rightPlans_.push_back(plan(pair.right));
    }
    // Allocated once, with two channels of maxFrames, and kept across restarts.
    if (shared_.recScratch.empty())
        shared_.recScratch.assign(size_t(2) * maxFrames, 0.0f);

    MixerSetup setup;
    setup.tapStreams = tapStreams_;
    int rank = 0;
    for (const SourceSpec& source : sources)
        setup.tapRank.push_back(source.isInput ? -1 : rank++);
    for (const auto& unit : inputUnits_)
        setup.inputUnits.push_back(unit.get());
    setup.hasInputSlots = !inputSlots.empty();
    setup.left = leftPlans_;
    setup.right = rightPlans_;
    return setup;
}

// The sink republished under the device's name; its input channel count, 0 when it failed.
int DeviceEngine::publish(const std::string& deviceName, const std::string& seed, const std::string& sinkUID)
{
    const std::string publicUID = AudioSystem::publicAggregateUID(seed);
    int inputChannels = 0;
    try {
        // A failure is logged and reported as 0 input channels, and the mixer keeps running.
        publicAggID = AudioSystem::createPassthroughAggregate(deviceName, publicUID, sinkUID);
        aggregateUID_ = publicUID;
        publicUID_ = publicUID;
        LiveAggregates::add(publicUID_);
        inputChannels = CA::channelCount(publicAggID, Scope::input);
    } catch (const CAError& error) {
        Log::write("public aggregate failed: " + error.description());
    }
    return inputChannels;
}

ObjectID DeviceEngine::makeTap(
    const SourceSpec& source, const std::string& deviceName, bool muteSources, Uuid& uuid)
{
    const std::string name = AudioSystem::tapName(deviceName, source.key);
    // A process tap when the source names processes and is not global; otherwise a whole-system
    // tap that leaves out the program's own process.
    const TapDescription tap = !source.isGlobal && !source.processObjectIDs.empty()
        ? AudioSystem::processTapDescription(source.processObjectIDs, name, muteSources)
        : AudioSystem::wholeSystemTapDescription(AudioSystem::wholeSystemExclusions(), name, muteSources);
    // The UUID is parsed back from the description's string, and an unparsable one gives a default
    // Uuid.
    uuid = Uuid::parse(tap.uuid).value_or(Uuid {});
    ObjectID id = 0;
    const OSStatus status = hardware().createProcessTap(tap, &id);
    if (status != HwStatus::ok || id == 0)
        throw CAError::status(status, "创建音频 Tap");
    return id;
}

// The aggregate lists the sink's own input streams first, then one stereo stream per tap in tap
// order: every stream that starts at or past the sink's input channels carries a tap.
std::vector<int> DeviceEngine::readTapStreams(ObjectID sinkID, size_t sourceCount) const
{
    std::vector<int> result;
    const int sinkIn = CA::channelCount(sinkID, Scope::input);
    int before = 0;
    const auto streams = CA::readObjectList(mixerAggID, { fourCC("stm#"), Scope::input, 0 });
    for (size_t i = 0; i < streams.size(); ++i) {
        // For example, a sink with 2 input channels and streams of 2, 2 and 2 channels gives [1,
        // 2]. The list is capped at sourceCount.
        if (before >= sinkIn && result.size() < sourceCount)
            result.push_back(int(i));
        const auto format = CA::streamFormat(streams[i]);
        // An unreadable format adds 0 here, unlike the stereo default in streamChannelCounts.
        before += format ? int(format->channelsPerFrame) : 0;
    }
    return result;
}

void DeviceEngine::registerCallback(
    MixerSetup setup, const std::array<float, gainSlots>& currentGains, OSStatus& ioStatus)
{
    callback_ = std::make_unique<MixerCallback>(shared_, std::move(setup), currentGains);
    MixerCallback* callback = callback_.get();
    // The block holds a raw pointer to callback_, so stop() must stop this IOProc before it resets
    // callback_.
    const CA::StartedIOProc started = CA::startIOProc(
        mixerAggID, [callback](const AudioTimeStamp&, const AudioBufferList* in, AudioBufferList* out) {
            (*callback)(in, out);
        });
    ioStatus = started.status;
    // Stays empty when the create or the start failed.
    mixerProcID_ = started.proc;
}

void DeviceEngine::sweepStaleDevices(const std::string& deviceName)
{
    int swept = 0;
    for (const AudioDeviceInfo& device : AudioSystem::devices()) {
        // Only the program's own devices that carry this device name qualify.
        if (device.name != deviceName || !AudioSystem::isOwnDevice(device.uid))
            continue;
        if (LiveAggregates::contains(device.uid))
            continue; // another engine of this process runs it
        // Only successful destroys are counted.
        if (hardware().destroyAggregateDevice(device.id) == 0)
            ++swept;
    }
    if (swept >= 1)
        Log::write("swept " + std::to_string(swept) + " stale aggregate(s) named " + deviceName);
}

void DeviceEngine::stop()
{
    for (auto& [id, unit] : monitors_)
        unit->stop();
    monitors_.clear();

    // Each step checks its id or UID first, so stop() is harmless when repeated or run before any
    // start.
    if (publicAggID != 0) {
        hardware().destroyAggregateDevice(publicAggID);
        publicAggID = 0;
    }
    if (!publicUID_.empty()) {
        LiveAggregates::remove(publicUID_);
        publicUID_.clear();
    }
    if (mixerAggID != 0) {
        // The IOProc is stopped and destroyed before the aggregate it runs on.
        CA::stopIOProc(mixerAggID, mixerProcID_);
        hardware().destroyAggregateDevice(mixerAggID);
        mixerAggID = 0;
        LiveAggregates::remove(mixerUID_);
        mixerUID_.clear();
    }
    // The mixer callback can no longer run: its working data and the monitor units it fed may go.
    callback_.reset();
    std::vector<std::shared_ptr<MonitorUnit>> retired;
    {
        std::lock_guard lock(shared_.monLock);
        // The snapshot is swapped out under the lock, and the units are released after the lock is
        // dropped.
        retired.swap(shared_.monSnapshot);
    }
    retired.clear();

    cleanupTaps();

    for (auto& [key, capture] : inputCaptures_)
        capture->stop();
    inputCaptures_.clear();
    inputUnits_.clear();

    // The flag is cleared before the recorder is detached.
    shared_.recActive.store(false, std::memory_order_relaxed);
    stopRecorder();

    hasGains_ = false;
    shared_.level.reset();
    shared_.sourceLevel.reset();
}

void DeviceEngine::cleanupTaps()
{
    for (ObjectID tap : tapIDs)
        if (tap != 0)
            hardware().destroyProcessTap(tap);
    tapIDs.clear();
}

void DeviceEngine::setSourceGain(const std::string& key, double gain)
{
    const auto at = std::find(sourceKeysInOrder_.begin(), sourceKeysInOrder_.end(), key);
    // Ignored for an unknown key or when no start has seeded the gains.
    if (at == sourceKeysInOrder_.end() || !hasGains_)
        return;
    const auto slot = size_t(at - sourceKeysInOrder_.begin());
    if (slot >= size_t(gainSlots))
        return;
    shared_.targetGains[slot].store(clampGain(gain), std::memory_order_relaxed);
}

void DeviceEngine::setDeviceVolume(double volume)
{
    // Uses the same clamp as the gains, so values up to maxGain are accepted.
    shared_.deviceVolume.store(clampGain(volume), std::memory_order_relaxed);
}

DeliveryLevels DeviceEngine::deliveryLevels()
{
    auto snapshot = shared_.level.snapshot();
    DeliveryLevels result { std::move(snapshot.levels), std::move(snapshot.peak) };
    // The snapshot is padded before it is returned.
    result.pad();
    return result;
}

void DeviceEngine::startRecording(
    const std::filesystem::path& url, double sampleRate, WavWriter::Existing existing)
{
    // The recorder is created lazily and reused only while one is held. stopRecorder discards it.
    if (!recorder_)
        recorder_ = std::make_unique<Recorder>();
    try {
        recorder_->start(url, sampleRate, existing);
    } catch (...) {
        // A recorder without a file is no recording; hasRecorder() must not say otherwise.
        stopRecorder();
        throw;
    }
    {
        std::lock_guard lock(shared_.recLock);
        // The pointer is published before recActive is set, so an active flag always finds a
        // recorder.
        shared_.recorder = recorder_.get();
    }
    shared_.recActive.store(true, std::memory_order_relaxed);
}

int DeviceEngine::recordingFailure() const
{
    // 0 when there is no recorder.
    return recorder_ ? recorder_->failure() : 0;
}

std::optional<RecordedFile> DeviceEngine::stopRecording()
{
    // Cleared even when there is no recorder.
    shared_.recActive.store(false, std::memory_order_relaxed);
    if (!recorder_)
        return std::nullopt;
    return stopRecorder();
}

std::optional<RecordedFile> DeviceEngine::stopRecorder()
{
    if (!recorder_)
        return std::nullopt;
    {
        // Once this returns the cycle cannot reach the recorder any more.
        std::lock_guard lock(shared_.recLock);
        shared_.recorder = nullptr;
    }
    // Only a stop that returns a path gives a file. Its duration and failure code are read before
    // the recorder is discarded.
    const auto url = recorder_->stop();
    std::optional<RecordedFile> file;
    if (url)
        file = RecordedFile { *url, recorder_->secondsWritten(), recorder_->failure() };
    recorder_.reset();
    return file;
}
