// Recording on the simulated machine with real engines: the files under "Music/Tavrine" in the
// test's home, what they hold, the published state, and every way a recording can end.
#include "StoreFixture.h"

#include "Audio/WavReader.h"

#include "Audio/DeviceEngine.h"
#include "Audio/TapEngine.h"
#include "Model/ModelFiles.h"
#include "Platform/Workspace.h"
#include "support/FileSizeLimit.h"

#include <QSignalSpy>

#include <chrono>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* firstName = "Tavrine 20260301T090507.wav"; // the manual clock's date

VirtualDeviceConfig routing(const std::string& name, const std::string& sinkUID = "")
{
    VirtualDeviceConfig c;
    c.name = name;
    c.pairs = { ChannelPair::fromSourceKeys({ tunes }) };
    c.sources = { tunes };
    c.sinkUID = sinkUID;
    return c;
}

// Crossings of zero per second on the left channel of the file's second half.
double leftFrequency(const WavContents& wav)
{
    const size_t frames = wav.frames(), from = frames / 2;
    int crossings = 0;
    for (size_t i = from + 1; i < frames; ++i)
        if ((wav.samples[2 * i - 2] < 0) != (wav.samples[2 * i] < 0))
            ++crossings;
    return crossings / 2.0 * wav.sampleRate / double(frames - from - 1);
}

int16_t peak(const WavContents& wav)
{
    int16_t p = 0;
    for (int16_t s : wav.samples)
        p = std::max<int16_t>(p, int16_t(std::abs(s)));
    return p;
}

// A mixer engine whose start reports no device for applications, as when the public aggregate
// could not be made.
class UnpublishedEngine : public DeviceEngine {
public:
    StartResult start(const std::string& deviceName, const std::string& seed, const std::string& clock,
        const std::string& sink, const std::vector<PairSpec>& pairs, const std::vector<SourceSpec>& sources,
        bool mute, const std::map<std::string, double>& gains) override
    {
        auto result = DeviceEngine::start(deviceName, seed, clock, sink, pairs, sources, mute, gains);
        result.aggregateID = 0;
        return result;
    }
};

// A mixer engine whose device for applications shows under another name, so that the store soon
// finds the device's own missing.
class MisnamedEngine : public DeviceEngine {
public:
    StartResult start(const std::string& deviceName, const std::string& seed, const std::string& clock,
        const std::string& sink, const std::vector<PairSpec>& pairs, const std::vector<SourceSpec>& sources,
        bool mute, const std::map<std::string, double>& gains) override
    {
        return DeviceEngine::start(deviceName + " elsewhere", seed, clock, sink, pairs, sources, mute, gains);
    }
};

template <typename Mixer> RouterStore::EngineFactory mixerEngines()
{
    return [](RouterStore::EngineKind kind) -> std::unique_ptr<AudioEngineProtocol> {
        if (kind == RouterStore::EngineKind::mixer)
            return std::make_unique<Mixer>();
        return std::make_unique<TapEngine>();
    };
}

}

class RouterStoreRecordingTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        clock = std::make_shared<ManualClock>(); // every case starts at the same date
        desktop = std::make_shared<RecordingWorkspace>();
        installWorkspace(desktop);
    }

    // A started store running these devices; the id of the first.
    Uuid started(std::vector<VirtualDeviceConfig> configs, RouterStore::EngineFactory factory = {},
        std::vector<std::string> arguments = { "tavrine" })
    {
        writeAppSupportFile("config.json", "[]");
        EXPECT_TRUE(ModelFiles::saveConfigs(appSupport() / "config.json", configs));
        makeStore(std::move(factory), std::move(arguments)).start();
        return configs.front().id;
    }

    fs::path folder() const { return home / "Music" / "Tavrine"; }

    // Starts recording the device and lets the machine run for a while.
    void record(const Uuid& id, int cycles = 20)
    {
        store->toggleRecording(id);
        ASSERT_TRUE(store->recording()) << textOf(store->recordingMessage()).value_or("");
        machine->step(cycles);
    }

    // The published state once a recording ended with that file saved.
    void expectSaved(const std::string& name)
    {
        EXPECT_FALSE(store->recording());
        EXPECT_FALSE(store->recordingStartedAt());
        EXPECT_EQ(store->lastRecordingURL(), folder() / name);
        EXPECT_EQ(textOf(store->recordingMessage()), "已保存 " + name);
    }

    std::shared_ptr<RecordingWorkspace> desktop;
};

TEST_F(RouterStoreRecordingTest, RecordsTheToneOfARunningMixerDeviceIntoMusicTavrine)
{
    const Uuid id = started({ routing("Rec") });
    ASSERT_TRUE(store->usesMixer(id));
    ASSERT_FALSE(fs::exists(home / "Music"));
    QSignalSpy recordingSpy(store.get(), &RouterStore::recordingChanged);

    store->toggleRecording(id);
    EXPECT_TRUE(store->recording());
    EXPECT_EQ(store->recordingStartedAt(), clock->date());
    EXPECT_EQ(textOf(store->recordingMessage()), std::string("录音中 → ") + firstName);
    EXPECT_TRUE(fs::exists(folder() / firstName));
    machine->stepSeconds(1.0);

    store->toggleRecording(id);
    expectSaved(firstName);
    EXPECT_EQ(recordingSpy.count(), 2);

    const auto wav = readWav(folder() / firstName);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->bitsPerSample, 16);
    EXPECT_EQ(wav->sampleRate, 48000u);
    EXPECT_NEAR(double(wav->frames()), 48000, 1024);
    EXPECT_NEAR(leftFrequency(*wav), 440, 5);
    // The tone at the device volume, with the mixer's master gain.
    EXPECT_NEAR(peak(*wav) / 32767.0, 0.3 * VirtualDeviceConfig::defaultVolume * 1.412, 0.01);

    // Nothing reaches the finished file any more.
    const auto size = fs::file_size(folder() / firstName);
    machine->step(10);
    EXPECT_EQ(fs::file_size(folder() / firstName), size);
}

TEST_F(RouterStoreRecordingTest, StartsThatCannotRecordSayWhyAndChangeNothingElse)
{
    struct Case {
        const char* name;
        std::function<Uuid()> prepare; // the device to record
        std::string message; // its beginning
        std::string ending = "";
    };
    const Case cases[] = {
        { "a device on taps", [this] { return started({ routing("Taps", "NoSuchSink") }); },
            "需要混音模式才能录音" },
        { "an unknown device",
            [this] {
                started({ routing("Rec") });
                return Uuid::random();
            },
            "需要混音模式才能录音" },
        // The folder's own cause, not the file's "no such file".
        { "a recordings folder that cannot be made",
            [this] {
                std::ofstream(home / "Music") << "a file, not a folder";
                return started({ routing("Rec") });
            },
            "录音失败：没能创建录音文件夹 ", "/Music/Tavrine（路径中有一项不是文件夹）" },
        // A device that does not run delivers nothing to record.
        { "a switched-off device",
            [this] {
                const Uuid id = started({ routing("Rec") });
                store->toggleEnabled(id);
                return id;
            },
            "设备已关闭，打开后才能录音" },
        { "a device not started yet",
            [this] {
                return started({ routing("Rec") }, {}, { "tavrine", "--no-autostart" });
            },
            "设备没有运行，启动后才能录音" },
        { "a device in error",
            [this] {
                auto device = routing("Rec");
                device.clockDeviceUID = "NoSuchClock";
                return started({ device });
            },
            "设备出错，恢复运行后才能录音" },
        { "a device whose device for applications went missing",
            [this] {
                const Uuid id = started({ routing("Rec") }, mixerEngines<MisnamedEngine>());
                for (int refresh = 0; refresh < 3; ++refresh)
                    advance(2);
                EXPECT_EQ(store->statuses().at(id).label(), "启动中…");
                return id;
            },
            "设备正在启动，启动完成后才能录音" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const Uuid id = c.prepare();
        store->toggleRecording(id);
        EXPECT_TRUE(textOf(store->recordingMessage()).value_or("").starts_with(c.message))
            << textOf(store->recordingMessage()).value_or("");
        EXPECT_TRUE(textOf(store->recordingMessage()).value_or("").ends_with(c.ending))
            << textOf(store->recordingMessage()).value_or("");
        EXPECT_FALSE(store->recording());
        EXPECT_FALSE(store->recordingStartedAt());
        EXPECT_FALSE(store->lastRecordingURL());
        EXPECT_TRUE(!fs::exists(folder()) || fs::is_empty(folder())) << "no file";

        // No recording was left behind to be reported later.
        const auto message = store->recordingMessage();
        for (const auto& cfg : store->configs())
            store->toggleEnabled(cfg.id);
        EXPECT_EQ(store->recordingMessage(), message);
    }
}

TEST_F(RouterStoreRecordingTest, SampleRateIsTheDevicesOwnOr48000)
{
    struct Case {
        const char* name;
        bool published; // the engine reports the device applications see
        uint32_t rate;
    };
    const Case cases[] = {
        { "the rate of the device applications see", true, 44100 },
        { "no such device (aggregate id 0)", false, 48000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto profile = *SimProfile::builtin("default");
        for (auto& d : profile.devices)
            if (d.uid == "BlackHole2ch_UID")
                d.nominalRate = 44100;
        useMachine(profile);
        const Uuid id = started({ routing("Rec") },
            c.published ? RouterStore::EngineFactory {} : mixerEngines<UnpublishedEngine>());
        ASSERT_TRUE(store->runtimes().contains(id));
        EXPECT_EQ(store->runtimes().at(id).aggregateID != 0, c.published);

        record(id, 4);
        store->toggleRecording(id);
        expectSaved(firstName);
        const auto wav = readWav(folder() / firstName);
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->sampleRate, c.rate);
    }
}

TEST_F(RouterStoreRecordingTest, RecordingsOfTheSameSecondGetFilesOfTheirOwn)
{
    const Uuid id = started({ routing("Rec") });
    record(id, 10);
    store->toggleRecording(id);
    record(id, 30);
    store->toggleRecording(id);
    const std::string second = "Tavrine 20260301T090507-2.wav";
    expectSaved(second);
    EXPECT_EQ(store->recordingStartedAt(), std::nullopt);

    const auto one = readWav(folder() / firstName), two = readWav(folder() / second);
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    EXPECT_NEAR(double(one->frames()), 10 * 512, 512);
    EXPECT_NEAR(double(two->frames()), 30 * 512, 512);

    // A file of the same name from elsewhere is never written over either.
    const std::string third = "Tavrine 20260301T090507-3.wav";
    std::ofstream(folder() / third) << "keep me";
    record(id, 5);
    EXPECT_EQ(textOf(store->recordingMessage()), "录音中 → Tavrine 20260301T090507-4.wav");
    store->toggleRecording(id);
    std::ifstream kept(folder() / third);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

    // The next second starts plainly again.
    advance(1);
    record(id, 5);
    store->toggleRecording(id);
    expectSaved("Tavrine 20260301T090508.wav");
}

TEST_F(RouterStoreRecordingTest, EveryEndOfARecordingFinishesAndReportsItsFile)
{
    struct Case {
        const char* name;
        std::function<void(const Uuid& recorded, const Uuid& other)> end;
    };
    const Case cases[] = {
        { "stop pressed on another device",
            [this](const Uuid&, const Uuid& other) { store->toggleRecording(other); } },
        { "switched off", [this](const Uuid& id, const Uuid&) { store->toggleEnabled(id); } },
        { "deleted", [this](const Uuid& id, const Uuid&) { store->deleteDevice(id); } },
        { "restarted by an edit", [this](const Uuid& id, const Uuid&) { store->rename(id, "Renamed"); } },
        { "healed after its application came back",
            [this](const Uuid&, const Uuid&) {
                machine->relaunchProcess(501);
                advance(2);
            } },
        { "rebuilt after the audio service restarted",
            [this](const Uuid&, const Uuid&) {
                machine->restartAudioService();
                for (int i = 0; i < 3; ++i)
                    advance(2);
            } },
        { "a scene applied",
            [this](const Uuid&, const Uuid&) {
                Preset scene;
                scene.name = "Scene";
                scene.devices = { routing("Scene Device") };
                store->applyPreset(scene);
            } },
        { "the store shuts down", [this](const Uuid&, const Uuid&) { store->shutdown(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto other = routing("Other");
        other.pairs = { ChannelPair::fromSourceKeys({ "/Applications/Chatter.app" }) };
        other.sources = { "/Applications/Chatter.app" };
        const Uuid id = started({ routing("Rec"), other });
        ASSERT_TRUE(store->usesMixer(other.id));
        record(id);

        c.end(id, other.id);
        expectSaved(firstName);
        const auto wav = readWav(folder() / firstName);
        ASSERT_TRUE(wav);
        EXPECT_NEAR(double(wav->frames()), 20 * 512, 512);
        EXPECT_NEAR(leftFrequency(*wav), 440, 10);
    }
}

TEST_F(RouterStoreRecordingTest, RevealShowsTheLastFileOrElseTheFolder)
{
    const Uuid id = started({ routing("Rec") });
    // Before any recording, and with "Music" missing, the folder is made and opened.
    store->revealRecordings();
    EXPECT_TRUE(fs::is_directory(folder()));
    EXPECT_EQ(desktop->openedFiles(), std::vector<fs::path> { folder() });
    EXPECT_EQ(store->recordingsFolder(), folder());

    record(id, 4);
    store->toggleRecording(id);
    store->revealRecordings();
    EXPECT_EQ(desktop->revealedFiles(), std::vector<fs::path> { folder() / firstName });

    // The file was deleted, and the folder with it: the folder is made again and opened.
    fs::remove_all(home / "Music");
    store->revealRecordings();
    EXPECT_EQ(desktop->revealedFiles().size(), 1u);
    EXPECT_EQ(desktop->openedFiles(), (std::vector<fs::path> { folder(), folder() }));
    EXPECT_TRUE(fs::is_directory(folder()));
}

// A disk that fills while recording (here: a file-size limit of 1.5 s of audio) cuts the file
// there: the recording ends, with a valid file of what fitted and a message that says how long it
// is, whether the running recording noticed or its stop did.
TEST_F(RouterStoreRecordingTest, ADiskThatFillsCutsTheRecordingAndSaysHowLongTheFileIs)
{
    const std::string cut = std::string("录音被截断：文件超过了大小上限，") + firstName + " 只有 00:01";
    for (const bool noticedWhileRunning : { true, false }) {
        SCOPED_TRACE(noticedWhileRunning ? "noticed while running" : "noticed at stop");
        TearDown();
        SetUp();
        const Uuid id = started({ routing("Rec") });
        store->toggleRecording(id);
        ASSERT_TRUE(store->recording());
        {
            FileSizeLimit full(WavWriter::headerSize + 48000 * 4 * 3 / 2);
            if (noticedWhileRunning) {
                // The drain worker runs on its own; the store's next tick after its failure tells.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (store->recording() && std::chrono::steady_clock::now() < deadline) {
                    machine->stepSeconds(0.1);
                    advance(1.0 / 12);
                    std::this_thread::yield();
                }
                EXPECT_FALSE(store->recording());
            } else {
                machine->stepSeconds(1.9); // less than the ring holds: the stop drains it all
                store->toggleRecording(id);
            }
        }
        EXPECT_FALSE(store->recording());
        EXPECT_FALSE(store->recordingStartedAt());
        EXPECT_EQ(textOf(store->recordingMessage()), cut);
        EXPECT_EQ(store->lastRecordingURL(), folder() / firstName);
        const auto wav = readWav(folder() / firstName);
        ASSERT_TRUE(wav);
        EXPECT_GE(wav->frames(), 48000u);
        EXPECT_LE(wav->frames(), 72000u);
        EXPECT_EQ(fs::file_size(folder() / firstName), WavWriter::headerSize + wav->frames() * 4);
    }
}

// A start on a full disk (no room even for the header) leaves no file that is not a WAV.
TEST_F(RouterStoreRecordingTest, AStartOnAFullDiskLeavesNoFile)
{
    const Uuid id = started({ routing("Rec") });
    fs::create_directories(folder());
    {
        FileSizeLimit full(20);
        store->toggleRecording(id);
    }
    // Named, with its cause in the interface's language.
    const auto message = textOf(store->recordingMessage()).value_or("");
    EXPECT_TRUE(message.starts_with("录音失败：没能创建录音文件 Tavrine ")) << message;
    EXPECT_TRUE(message.ends_with(".wav（文件超过了大小上限）")) << message;
    EXPECT_FALSE(store->recording());
    EXPECT_TRUE(fs::is_empty(folder()));
}
