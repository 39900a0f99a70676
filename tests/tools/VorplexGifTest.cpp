/*
 * Runs the built command-line tool through a shell and checks its exit status, what it prints and
 * the files it leaves. The tests make their own inputs, noise PNGs through libpng and a bare GIF
 * through giflib, and read clips back in this process with LoadClip and DecodeFrame. Where a
 * TempDir is used it comes first, since the relative names in the commands and checks refer to
 * that folder. Stderr goes to err.txt, which the next run overwrites, so a test reads it before it
 * starts the tool again.
 */
#include "gifmaking/ClipFile.h"
#include "gifmaking/GifAnimation.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

namespace vp {
namespace {

using testing::TempDir;

// The status is -1 if the pipe could not be opened or a signal ended the tool, which keeps a crash
// apart from the refusals with 1 and 2.
struct Result {
    int status = -1;
    std::string out;
};

// Runs the tool with the arguments; stderr goes to err.txt.
Result tool(const std::string& args) {
    Result result;
    // The arguments reach the shell unquoted, so a path with a space in it would be split in two.
    std::string command = std::string(VP_GIF_TOOL) + " " + args + " 2>err.txt";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    std::array<char, 4096> buffer;
    size_t count;
    // Reads until the tool closes its stdout; only then can pclose wait for it without the risk
    // that it hangs on a full pipe.
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), count);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A PNG of noise (top-down RGBA, as PNG stores it) whose first pixel is `first`.
void writePng(const std::string& path, int width, int height, uint32_t seed,
              uint32_t first = 0xFF000000u) {
    // The seed fixes the noise, so a picture is the same in each run while different seeds give
    // different pictures.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    std::mt19937 random(seed);
    for (uint8_t& byte : rgba)
        byte = uint8_t(random());
    // The colour is packed as 0xAARRGGBB: 0xFFFF8040 becomes red FF, green 80, blue 40. Its alpha
    // byte is not used, because the loop below makes every pixel opaque.
    rgba[0] = uint8_t(first >> 16);
    rgba[1] = uint8_t(first >> 8);
    rgba[2] = uint8_t(first);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    // libpng's simplified interface wants the struct zeroed and its version set before use. The
    // row stride of 0 in the write call means tightly packed rows, top row first.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
}

// On a machine where the program never ran, the tool makes the data folder that keeps the
// desktop's restore token, private as the program makes it, and says so when it cannot. No portal
// answers on the bus given here, so the recording itself fails after that.
TEST(VorplexGif, RecordThroughThePortalMakesTheTokensFolderOrSaysItCannotKeepTheToken) {
    TempDir dir;
    testing::WriteFile(dir.file("a-file"), "not a folder");
    struct Case {
        std::string dataHome;
        bool folderMade;
    };
    // The first folder has a missing parent as well, so the whole path must be created. The second
    // path runs through a regular file, where no folder can be made whatever rights the user has.
    for (const Case& c : {Case{dir.file("fresh/share"), true}, Case{dir.file("a-file"), false}}) {
        SCOPED_TRACE(c.dataHome);
        const std::string bus = "unix:path=" + dir.file("no-bus");
        // The lambda limits both variables to this one run: they go out of scope as soon as the
        // tool has returned.
        const Result run = [&] {
            const testing::ScopedEnv data("XDG_DATA_HOME", c.dataHome);
            const testing::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus);
            return tool("record --backend portal --seconds 1 --fps 2 out.clip");
        }();
        // Both cases end with 1 because the recording fails either way, so only the folder and the
        // text on stderr tell them apart.
        EXPECT_EQ(run.status, 1);
        const std::string err = testing::ReadFile("err.txt");
        const std::filesystem::path folder = std::filesystem::path(c.dataHome) / "Vorplex";
        if (c.folderMade) {
            ASSERT_TRUE(std::filesystem::is_directory(folder)) << err;
            // Exactly 0700: the owner has full access, and group and others have none.
            EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_all);
            EXPECT_EQ(err.find("token cannot be kept"), std::string::npos) << err;
        } else {
            EXPECT_NE(err.find("restore token cannot be kept"), std::string::npos) << err;
        }
    }
}

TEST(VorplexGif, PackWritesOneFifteenBitRecordPerPicture) {
    TempDir dir;
    writePng("a.png", 30, 20, 1, 0xFFFF8040u);
    writePng("b.png", 30, 20, 2);
    EXPECT_EQ(tool("pack --fps 12 out.clip b.png a.png").status, 0);
    Result info = tool("info out.clip");
    EXPECT_EQ(info.status, 0);
    ClipFile clip;
    ASSERT_TRUE(LoadClip("out.clip", clip));
    ASSERT_EQ(clip.frames.size(), 2u);
    // At 12 frames a second a frame lasts 1000 / 12 = 83 ms, rounded down. Fifteen-bit pixels take
    // two bytes each, so 30 x 20 x 2 = 1200 bytes before packing.
    EXPECT_EQ(info.out, "0 - 30x20 83 1 1200 " + std::to_string(clip.frames[0].packedLength) +
                            "\n1 - 30x20 83 1 1200 " + std::to_string(clip.frames[1].packedLength) +
                            "\n");
    // Argument order, and the top-left pixel of the picture is the last row's first pixel.
    std::vector<uint8_t> pixels;
    // Frame 1 is a.png, the second argument, and its top row is row 19 of the bottom-up pixels.
    // Five bits per channel turn 80 into 84 and 40 into 42, since the top bits are repeated in the
    // low ones when widened again: 0x80 >> 3 = 16, and 16 * 8 + 16 / 4 = 132 = 0x84. FF stays FF.
    ASSERT_TRUE(DecodeFrame(clip, 1, pixels));
    uint32_t topLeft;
    std::memcpy(&topLeft, &pixels[size_t(19) * 30 * 4], 4);
    EXPECT_EQ(topLeft, 0xFFFF8442u);
    EXPECT_EQ(tool("pack x.clip a.png").status, 0);
    ClipFile plain;
    ASSERT_TRUE(LoadClip("x.clip", plain));
    EXPECT_EQ(plain.frames[0].duration, 125) << "8 frames a second unless asked";
}

TEST(VorplexGif, ConvertPrintsOneLinePerRunAndKeepsTheClip) {
    TempDir dir;
    std::string pictures;
    for (int i = 0; i < 4; ++i) {
        writePng("f" + std::to_string(i) + ".png", 64, 48, uint32_t(i));
        pictures += " f" + std::to_string(i) + ".png";
    }
    ASSERT_EQ(tool("pack in.clip" + pictures).status, 0);
    Result run = tool("convert --dither in.clip out.gif");
    EXPECT_EQ(run.status, 0);
    std::uintmax_t size = std::filesystem::file_size("out.gif");
    EXPECT_TRUE(run.out.rfind("run 1: box 64x48 -> " + std::to_string(size) + " bytes in ", 0) == 0)
        << run.out;
    // A single line means that the first run already met the size limit.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
    EXPECT_TRUE(std::filesystem::exists("in.clip"));

    // GIF delays are whole hundredths of a second, so 125 ms can't be stored. The delays alternate
    // between 130 and 120 instead, and 130 + 120 + 130 + 120 keeps the total at 500 with no drift.
    Result info = tool("info out.gif");
    // Four frames of 125 ms: the GIF plays their 500 ms.
    EXPECT_EQ(info.out, "frames 4 64x48 500\n0 130\n1 120\n2 130\n3 120\n");
    // The careful GIF: the same frames and delays, one run for frames this small.
    Result best = tool("convert --best in.clip best.gif");
    EXPECT_EQ(best.status, 0);
    EXPECT_TRUE(best.out.rfind("run 1: box 64x48 -> ", 0) == 0) << best.out;
    EXPECT_EQ(tool("info best.gif").out, info.out);
    // This comes last because it removes the clip that the conversions above read.
    EXPECT_EQ(tool("convert --mega 3 --delete-clip in.clip out.gif").status, 0);
    EXPECT_FALSE(std::filesystem::exists("in.clip"));
}

TEST(VorplexGif, InfoShowsTheDelayPlayersUseWhenTheGifHasNone) {
    TempDir dir;
    int error = 0;
    GifFileType* gif = EGifOpenFileName("plain.gif", false, &error);
    ASSERT_NE(gif, nullptr);
    GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    ASSERT_EQ(EGifPutScreenDesc(gif, 2, 1, 1, 0, map), GIF_OK);
    // giflib keeps its own copy of the map in the screen descriptor, so this one can be freed
    // before the images are written.
    GifFreeMapObject(map);
    // Two images and no graphic control extension: the file gives no delays.
    for (std::array<GifPixelType, 2> line : {std::array<GifPixelType, 2>{0, 1}, {1, 0}}) {
        ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, 2, 1, false, nullptr), GIF_OK);
        ASSERT_EQ(EGifPutLine(gif, line.data(), 2), GIF_OK);
    }
    // Closing writes the trailer and flushes the file, so it must come before the tool reads it.
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    Result info = tool("info plain.gif");
    EXPECT_EQ(info.status, 0);
    // The first line gives the total from the file, 0, while the frame lines give the 83 ms used
    // for playback, 1000 / 12 rounded down.
    EXPECT_EQ(info.out, "frames 2 2x1 0\n0 83\n1 83\n");
}

struct ErrorCase {
    const char* name;
    const char* args;
    int status;
    const char* says = ""; // a part of what stderr holds
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase; without it a failure would show the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

// --help in the terminal's language: Chinese under a Chinese locale, the English it has always
// printed under every other (C included); LC_ALL beats LANG.
TEST(VorplexGif, HelpSpeaksTheTerminalsLanguage) {
    struct Case {
        std::optional<std::string> all, lang;
        const char* starts;
    };
    const Case cases[] = {
        {std::nullopt, "zh_CN.UTF-8", "用法：vorplex-gif"},
        {std::nullopt, "C.UTF-8", "usage: vorplex-gif"},
        {std::nullopt, "en_US.UTF-8", "usage: vorplex-gif"},
        {"zh_TW.UTF-8", "en_US.UTF-8", "用法：vorplex-gif"},
        {"C", "zh_CN.UTF-8", "usage: vorplex-gif"},
    };
    for (const Case& c : cases) {
        // LC_MESSAGES ranks between LC_ALL and LANG, so it gets no value here; otherwise the
        // setting of the machine running the test could decide the language.
        testing::ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", std::nullopt),
            lang("LANG", c.lang);
        const Result result = tool("--help");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out.rfind(c.starts, 0), 0u) << c.lang.value_or("") << ": " << result.out;
        // Command names are not translated, so they must turn up in the Chinese text too.
        for (const char* command : {" pack ", " convert ", " info ", " record ", " trim "})
            EXPECT_NE(result.out.find(command), std::string::npos) << command;
    }
}

class VorplexGifErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(VorplexGifErrors, ExitWithAClearStatus) {
    TempDir dir;
    // All cases share these pictures. wide.png is one pixel wider than a.png, the smallest
    // difference that pack must refuse.
    writePng("a.png", 30, 20, 1);
    writePng("wide.png", 31, 20, 1);
    testing::WriteFile("text.png", "not a picture");
    Result result = tool(GetParam().args);
    EXPECT_EQ(result.status, GetParam().status);
    const std::string err = testing::ReadFile("err.txt");
    EXPECT_FALSE(err.empty()) << "a reason on stderr";
    EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists("out.clip")) << "no half-written clip";
}

// Status 2 is for wrong usage and 1 for input that can't be used. No in.clip exists here, so the
// convert cases expecting 2 also show that the arguments are checked before the clip is opened.
// The values 13 and 4 are one above the 12 frames a second and 3 MB that other tests pass
// successfully. The lambda makes each name part of the test's name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, VorplexGifErrors,
    ::testing::Values(ErrorCase{"NoCommand", "", 2}, ErrorCase{"UnknownCommand", "make", 2},
                      ErrorCase{"FpsTooHigh", "pack --fps 13 out.clip a.png", 2},
                      ErrorCase{"FpsZero", "pack --fps 0 out.clip a.png", 2},
                      ErrorCase{"NoPictures", "pack out.clip", 2},
                      ErrorCase{"MegaFour", "convert --mega 4 in.clip out.gif", 2},
                      ErrorCase{"ConvertOnePath", "convert in.clip", 2},
                      ErrorCase{"SizesDiffer", "pack out.clip a.png wide.png", 1},
                      ErrorCase{"NotAPicture", "pack out.clip text.png", 1},
                      ErrorCase{"MissingPicture", "pack out.clip none.png", 1},
                      ErrorCase{"MissingClip", "convert none.clip out.gif", 1},
                      ErrorCase{"InfoOfNothing", "info none.gif", 1},
                      ErrorCase{"InfoOfText", "info text.png", 1, "text.png is not a GIF"},
                      ErrorCase{"InfoUnknownOption", "info --frames", 2, "usage:"},
                      ErrorCase{"UnknownOption", "--frames", 2, "usage:"},
                      ErrorCase{"ConvertUnknownOption", "convert --fast in.clip out.gif", 2,
                                "usage:"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vp
