// Source keys: the bundle-root rule, the offered sources with their names and order, process lookup
// by key, display names and activity.
#include "StoreFixture.h"

#include "Model/SourceCatalog.h"
#include "Model/SourceKey.h"

namespace {

// Builds an application process whose bundle ID comes from its name and whose executable sits
// under Contents/MacOS in the bundle; only a playing process gets a tone signal, so the store can
// see it as active.
SimProcessSpec app(const std::string& name, const std::string& bundlePath, bool playing)
{
    SimProcessSpec p;
    p.name = name;
    p.bundleID = "org.example.catalog." + name;
    p.bundlePath = bundlePath;
    p.executablePath = bundlePath + "/Contents/MacOS/" + name;
    p.playing = playing;
    if (playing)
        p.signal = SimSignalSpec::tone(440, 0.2f);
    return p;
}

// A process known only by its executable path.
SimProcessSpec bare(const std::string& executablePath, bool playing = false)
{
    SimProcessSpec p;
    p.executablePath = executablePath;
    // Name and bundle ID stay unset, so the catalog has only the executable path to work from.
    p.application = false;
    p.playing = playing;
    if (playing)
        p.signal = SimSignalSpec::tone(440, 0.2f);
    return p;
}

}

TEST(SourceCatalogRoot, BundleRootRule)
{
    // The root is the path cut just after the first ".app", even inside a component such as
    // "my.apps", so X.app wins over the Y.app nested in it. The match is case-sensitive, so ".APP"
    // gives none. Paths under /usr or /System, anything inside a .driver, and the empty string
    // also give none.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        { "/Applications/X.app/Contents/Frameworks/Y.app/Contents/MacOS/Y", "/Applications/X.app" },
        { "/Applications/Some App.app", "/Applications/Some App.app" },
        { "/Users/u/my.apps/tool", "/Users/u/my.app" },
        { "/Applications/Shouty.APP/Contents/MacOS/s", std::nullopt },
        { "/usr/local/bin/tool", std::nullopt },
        { "/usr/lib/Helper.app/Contents/MacOS/h", std::nullopt },
        { "/System/Applications/Music.app/Contents/MacOS/Music", std::nullopt },
        { "/Library/Audio/Plug-Ins/HAL/Drv.driver/Contents/Helper.app/Contents/MacOS/h", std::nullopt },
        { "/Library/x/.driver/Tool.app/Contents/MacOS/t", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [path, root] : cases)
        EXPECT_EQ(SourceCatalog::bundleRoot(path), root) << path;
}

TEST(SourceCatalogKeys, KeyFormsAndDisplayNames)
{
    // Only this device's UID and name are relied on below; an input key whose UID is absent falls
    // back to the generic input label.
    const std::vector<AudioDeviceInfo> devices = { { 7, "MicUID", "Desk Mic", 1, 0, 0 } };
    EXPECT_EQ(SourceCatalog::displayName("input:MicUID", devices), "Desk Mic");
    EXPECT_EQ(SourceCatalog::displayName("input:Unplugged", devices), "音频输入");
    EXPECT_EQ(SourceCatalog::displayName(SourceKey::systemGlobal, devices), "整个系统");
    // Application keys show their last component without ".app", with trailing slashes ignored.
    EXPECT_EQ(SourceCatalog::displayName("/Applications/Some App.app", devices), "Some App");
    EXPECT_EQ(SourceCatalog::displayName("/Applications/Some App.app/", devices), "Some App");
    EXPECT_EQ(SourceCatalog::displayName("/Applications/Some App.app//", devices), "Some App");
    EXPECT_EQ(SourceCatalog::displayName("Tool", devices), "Tool");
    EXPECT_EQ(SourceCatalog::inputDeviceUID("input:MicUID"), "MicUID");
    // The UID is whatever follows "input:", so a bare prefix gives an empty UID, and such a key
    // still does not count as an application key.
    EXPECT_EQ(SourceCatalog::inputDeviceUID("input:"), "");
    EXPECT_FALSE(SourceCatalog::isApplicationKey("input:"));
    EXPECT_FALSE(SourceCatalog::isApplicationKey(SourceKey::systemGlobal));
    // Any key that is neither an input nor the whole-system key counts as an application, even
    // text that is no path.
    EXPECT_TRUE(SourceCatalog::isApplicationKey("no app here"));
}

class SourceCatalogTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        SimProfile profile = *SimProfile::builtin("default");
        // Duet Helper, Chime under /System, audiod and the helper inside the driver have no
        // offered root of their own. Expect them folded into Duet or left out of the list.
        profile.processes = {
            app("Banjo", "/Applications/Banjo.app", true),
            app("Accordion", "/Applications/Accordion.app", false),
            app("Cello", "/Applications/Cello.app", true),
            app("Track 10", "/Applications/Track 10.app", false),
            app("Track 2", "/Applications/Track 2.app", false),
            // A main executable and a helper inside its bundle: one source, playing by the helper.
            app("Duet", "/Applications/Duet.app", false),
            app("Duet Helper", "/Applications/Duet.app/Contents/Frameworks/Duet Helper.app", true),
            app("Homebound", home.string() + "/Applications/Homebound.app", false),
            bare("/Users/u/my.apps/tool"),
            bare("/System/Applications/Chime.app/Contents/MacOS/Chime", true),
            bare("/usr/sbin/audiod", true),
            bare("/Library/Audio/Plug-Ins/HAL/Drv.driver/Contents/Helper.app/Contents/MacOS/h", true),
        };
        useMachine(profile);
    }
};

TEST_F(SourceCatalogTest, OfferedSourcesArePlayingFirstThenByNameThenInputs)
{
    // "--no-autostart" keeps the store from starting anything, so only the catalog is exercised.
    auto& s = makeStore({}, { "tavrine", "--no-autostart" });
    s.refreshEnvironment(); // the first refresh offers what the process list held before it
    std::vector<std::string> names, details;
    for (const auto& option : s.availableSources()) {
        names.push_back(option.name + (option.isPlaying ? "▶" : ""));
        details.push_back(option.detail);
    }
    // Playing sources come first: Duet counts as playing through its helper. Idle ones follow by
    // name, with numbers compared by value, so "Track 2" precedes "Track 10". Input devices come
    // last.
    EXPECT_EQ(names,
        (std::vector<std::string> { "Banjo▶", "Cello▶", "Duet▶", "Accordion", "Homebound", "my", "Track 2",
            "Track 10", "Built-in Microphone", "USB Audio Interface" }));
    // Paths under the test's home folder are shown with "~" in place of it.
    EXPECT_EQ(details[4], "~/Applications/Homebound.app");
    EXPECT_EQ(details[5], "/Users/u/my.app");
    // An input device's detail adds its channel count to the generic input label.
    EXPECT_EQ(details[8], "音频输入 · 1 ch");
    EXPECT_EQ(s.availableSources()[8].key, "input:BuiltInMicrophoneDevice");
}

TEST_F(SourceCatalogTest, KeysResolveToEveryProcessOfTheApplication)
{
    auto& s = makeStore({}, { "tavrine", "--no-autostart" });
    s.refreshEnvironment();
    const auto duet = s.resolveProcessIDs(
        { "/Applications/Duet.app", "input:BuiltInMicrophoneDevice", SourceKey::systemGlobal });
    // The Duet key yields both the main process and its helper; the input and whole-system keys
    // add none.
    EXPECT_EQ(duet.size(), 2u);
    EXPECT_TRUE(s.resolveProcessIDs({ "input:", "nothing", SourceKey::systemGlobal }).empty());
    // The program never offers itself but its key still resolves.
    EXPECT_EQ(s.resolveProcessIDs({ SimulatedMachine::ownBundlePath }),
        std::vector<ObjectID> { machine->ownProcessObject() });
    EXPECT_TRUE(std::ranges::none_of(s.availableSources(),
        [](const SourceOption& o) { return o.key == SimulatedMachine::ownBundlePath; }));
}

TEST_F(SourceCatalogTest, ActivityFollowsPlayingProcesses)
{
    auto& s = makeStore({}, { "tavrine", "--no-autostart" });
    // Duet is active only because its helper plays; the whole-system key counts as active here.
    EXPECT_TRUE(s.isSourceActive("/Applications/Duet.app"));
    EXPECT_FALSE(s.isSourceActive("/Applications/Accordion.app"));
    EXPECT_FALSE(s.isSourceActive("input:BuiltInMicrophoneDevice"));
    EXPECT_TRUE(s.isSourceActive(SourceKey::systemGlobal));
    EXPECT_EQ(s.displayName("input:BuiltInMicrophoneDevice"), "Built-in Microphone");
    EXPECT_EQ(RouterStore::displayNameForAppRoot("/Applications/Banjo.app"), "Banjo");
    // my.app comes only from a bare process, and its root yields no name.
    EXPECT_FALSE(RouterStore::displayNameForAppRoot("/Users/u/my.app"));
}
