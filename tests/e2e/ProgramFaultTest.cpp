// The program under faults and hostile files, end to end: killed while it records and while it
// converts, started again; started over damaged or hostile files of every kind it reads. Nothing
// of a recording may be lost, and no start may crash.
#include "tests/e2e/ClipFrames.h"
#include "tests/e2e/XSession.h"

#include "gifmaking/ClipDamage.h"
#include "gifmaking/ClipFile.h"
#include "gifmaking/GifAnimation.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <set>

#include <unistd.h>

namespace vp::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class ProgramFaultTest : public ::testing::Test {
protected:
    ProgramFaultTest() : program(root.path() / "home", root.path()) {}

    fs::path data() const { return program.dataDirectory(); }
    void put(const std::string& name, const std::string& content) {
        fs::create_directories((data() / name).parent_path());
        WriteFile((data() / name).string(), content);
    }
    std::optional<WindowState> panel() {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect.width() == 230)
                return w;
        return std::nullopt;
    }
    void startAndWaitForPanel() {
        process = program.start();
        ASSERT_TRUE(WaitFor([&] { return panel().has_value() || !process.running(); }));
        ASSERT_TRUE(process.running()) << "the program ended at start";
        ASSERT_TRUE(panel().has_value());
    }
    // Ends the program as the session would, and expects a clean exit.
    void quit() {
        process.signal(SIGTERM);
        EXPECT_EQ(process.wait(), std::optional<int>(0));
    }
    void kill() {
        process.signal(SIGKILL);
        process.wait();
    }
    // The one work's GIF once its conversion has finished (its clip gone).
    fs::path waitForGif() {
        fs::path gif = WaitForOneFinishedGif(data());
        EXPECT_FALSE(gif.empty()) << "no finished GIF";
        return gif;
    }

    TempDir root;
    XSession x;
    Vorplex program;
    Process process;
};

TEST_F(ProgramFaultTest, KilledMidRecordingTheNextStartListsAndConvertsEveryFrame) {
    // Thirty seconds: the recording is surely still running when it is killed.
    put("Vorplex.ini", "[main]\nfps=8\ntime=30\nfileMega=1\nwidthMax=480\nheightMax=320\n"
                       "dither=0\nsign=e2e\n[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9");
    startAndWaitForPanel();
    ASSERT_TRUE(x.xdotool("key F9"));
    fs::path clip;
    ASSERT_TRUE(WaitFor([&] {
        const auto clips = FilesIn(data() / "movies", ".clip");
        if (clips.size() != 1)
            return false;
        clip = clips.front();
        return framesIn(clip) >= 6;
    }));
    kill();
    const size_t frames = framesIn(clip);
    ASSERT_GE(frames, 6u);

    startAndWaitForPanel();
    const fs::path gif = waitForGif();
    EXPECT_EQ(gif.stem(), clip.stem());
    GifAnimation animation;
    ASSERT_TRUE(LoadGif(gif.string(), 0, 0, 0, 0, animation));
    EXPECT_EQ(animation.frameCount, int32_t(frames));
    quit();
}

// A clip of noise as a recording leaves it: large enough to keep a conversion busy.
void writeNoiseClip(const fs::path& path, int frames) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::mt19937 random(3);
    for (int i = 0; i < frames; ++i) {
        FrameStore store(1);
        FrameRecord& record = store.frames[0];
        record.width = 480;
        record.height = 320;
        record.delayMs = 125;
        record.pixels.resize(size_t(480) * 320 * 4);
        for (uint8_t& byte : record.pixels)
            byte = uint8_t(random());
        ASSERT_TRUE(WriteFrameRecord(store, file, 0, ClipPixelFormat::Rgb15));
    }
    ASSERT_EQ(std::fclose(file), 0);
}

TEST_F(ProgramFaultTest, KilledMidConversionLeavesNoPartAndTheNextStartConverts) {
    fs::create_directories(data() / "movies");
    const fs::path clip = data() / "movies" / "2026.12.15.14.00.00.clip";
    writeNoiseClip(clip, 48);
    const std::string clipBytes = ReadFile(clip.string());
    startAndWaitForPanel();
    // The orphan clip converts at once; wait until its GIF is being written (aside, in "temp").
    const fs::path passFolder = fs::canonical(data() / "temp");
    ASSERT_TRUE(WaitFor([&] {
        std::error_code error;
        for (const auto& fd :
             fs::directory_iterator("/proc/" + std::to_string(process.pid()) + "/fd", error)) {
            const std::string target = fs::read_symlink(fd.path(), error).string();
            if (!error && target.rfind(passFolder.string() + "/", 0) == 0)
                return true;
        }
        return false;
    }));
    kill();
    EXPECT_TRUE(fs::is_empty(data() / "gif")) << "a killed conversion left a file behind";
    EXPECT_EQ(ReadFile(clip.string()), clipBytes);

    startAndWaitForPanel();
    const fs::path gif = waitForGif();
    EXPECT_EQ(gif.stem(), clip.stem());
    quit();
    for (const auto& entry : fs::directory_iterator(data() / "temp")) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.ends_with(".pass") || name.ends_with(".part") || name.ends_with(".fit"))
            << name << ": a pass was left aside";
    }
}

// The permissions of a data folder are only checked for a user other than root, which may write
// anywhere: the program runs as "nobody" here, its data folder root's and closed to it.
TEST_F(ProgramFaultTest, ADataFolderThatCannotBeWrittenIsSaidOnceAndTheProgramRunsOn) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to start the program as another user";
    if (!fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "setpriv (util-linux) is not installed";
    constexpr uid_t kNobody = 65534;
    fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_exec |
                                     fs::perms::others_exec | fs::perms::others_read);
    fs::create_directories(data());
    for (fs::path folder = data(); folder != root.path(); folder = folder.parent_path())
        fs::permissions(folder,
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // Its private runtime folder is its own: only the data folder is closed to it.
    ASSERT_EQ(::chown((root.path() / "home" / "run").c_str(), kNobody, kNobody), 0);

    process = program.start({"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
                             "--regid=" + std::to_string(kNobody), "--clear-groups"});
    // The message box: neither the panel nor the whole-screen region frame, which share its title.
    const auto messageBox = [&]() -> std::optional<WindowState> {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect.width() != 230 &&
                w.rect.width() < kScreenWidth)
                return w;
        return std::nullopt;
    };
    std::optional<WindowState> shown;
    ASSERT_TRUE(WaitFor([&] { return (shown = messageBox()) || !process.running(); }));
    ASSERT_TRUE(shown) << "the program ended without a word: " << process.wait().value_or(999);
    EXPECT_FALSE(panel()) << "the panel came before the message";
    ASSERT_TRUE(x.xdotool("windowactivate --sync " + std::to_string(shown->id) + " key Return"));

    // Said once: every start-up problem is said before the panel is made, so the panel comes
    // next, not another message.
    std::optional<WindowState> other;
    ASSERT_TRUE(WaitFor([&] {
        other = messageBox();
        if (other && other->id == shown->id)
            other.reset(); // the first one, still on its way out
        return panel().has_value() || other || !process.running();
    }));
    EXPECT_FALSE(other) << "a second message";
    ASSERT_TRUE(panel()) << "the program ended after the message";
    // The end writes nothing there and waits for no answer.
    quit();
    EXPECT_FALSE(fs::exists(data() / "Vorplex.ini"));
    EXPECT_TRUE(fs::is_empty(data()));
}

// Files a start finds in the data folder: damaged, hostile or not what their names say.
struct HostileFiles {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // path below the data folder, content
};

void PrintTo(const HostileFiles& c, std::ostream* out) {
    *out << c.name;
}

std::string thumbnailClaiming(int32_t width, int32_t height) {
    std::string record = "daeh" + std::string("2026.12.15.13.20.01") + std::string(13, '\0');
    auto put32 = [&](uint32_t v) {
        for (int s = 0; s < 32; s += 8)
            record += char(v >> s);
    };
    put32(uint32_t(width));
    put32(uint32_t(height));
    put32(83);
    put32(1);
    put32(uint32_t(width) * uint32_t(height) * 2);
    put32(2);
    record += std::string("\x78\x9c", 2) + "liat";
    return record;
}

class ProgramStartTest : public ProgramFaultTest,
                         public ::testing::WithParamInterface<HostileFiles> {};

TEST_P(ProgramStartTest, StartsShowsThePanelAndQuitsCleanly) {
    for (const auto& [path, content] : GetParam().files)
        put(path, content);
    startAndWaitForPanel();
    quit();
}

const std::string kBinary("\0\xff\xfe[main]\0fps=\xff\n\x80\x81\r\n[hotkey\n", 24);
const std::string kLongLine = "[main]\nsign=" + std::string(100000, 'x') +
                              "\nfps=" + std::string(5000, '9') +
                              "\n[hotkey]\nchar=" + std::string(300, 'F');

INSTANTIATE_TEST_SUITE_P(
    Files, ProgramStartTest,
    ::testing::Values(
        HostileFiles{"SettingsBinary", {{"Vorplex.ini", kBinary}}},
        HostileFiles{"SettingsHuge", {{"Vorplex.ini", kLongLine}}},
        HostileFiles{"ProfileBinaryAndHuge", {{"Game.ini", kBinary + kLongLine}}},
        HostileFiles{"ProfileWithoutAlias", {{"Game.ini", "[main]\nalias\n[tieba]\nurl\n"}}},
        HostileFiles{"ConfigWithoutServer", {{"Config.ini", "[main]\ndomain\n"}}},
        HostileFiles{"ConfigBinary", {{"Config.ini", kBinary}}},
        HostileFiles{"ThumbnailsClaimingHugePictures",
                     {{"movies/thumbnail.db",
                       thumbnailClaiming(32768, 32768) + thumbnailClaiming(-5, 7) + kBinary}}},
        HostileFiles{"DamagedClips",
                     {{"movies/2026.12.15.13.20.01.clip", kBinary},
                      {"movies/2026.12.15.13.20.02.clip", thumbnailClaiming(65535, 65535)},
                      {"movies/2026.12.15.13.20.03.clip", ""}}},
        HostileFiles{"GifsThatAreNot",
                     {{"gif/2026.12.15.13.20.01.gif", "not a picture"},
                      {"gif/2026.12.15.13.20.02.gif", ""},
                      {"gif/2026.12.15.13.20.03.gif", std::string("GIF89a\xff\xff\xff\xff", 10)}}},
        HostileFiles{"Names",
                     {{"gif/with space.gif", ""},
                      {"gif/\"quoted\" 'name'.gif", "GIF89a"},
                      {"gif/new\nline.gif", ""},
                      {"gif/bad\xff\xfe utf8.gif", ""},
                      {"movies/bad\xff name.clip", kBinary},
                      {"movies/new\nline.clip", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vp::e2e
