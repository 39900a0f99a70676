/*
 * Joins a synopsis shared by both languages with a description per language, and hands out the
 * text for the language asked for. The synopsis is stored once, so an option changed there shows
 * in both texts, while the two descriptions are separate literals that have to be edited as a
 * pair. The first call of UsageText builds both texts through usageWith, and later calls only pick
 * one of them.
 */
#include "tools/vorplex-gif/Usage.h"

#include <string>

namespace vp {

namespace {

// The commands' synopsis, the same in both languages; each language puts its own word for "usage"
// before it, and the lines after the first are indented under the first command.
const char kSynopsis[] =
    "vorplex-gif --version\n"
    "      vorplex-gif pack [--fps N] OUT.clip FRAME.png...\n"
    "      vorplex-gif convert [--mega 1|2|3] [--dither] [--best] [--delete-clip] CLIP OUT.gif\n"
    "      vorplex-gif convert --format gif|mp4|webm|webp|apng [--mega N] CLIP OUT\n"
    "      vorplex-gif export --format gif|mp4|webm|webp|apng [--mega N] IN.gif OUT\n"
    "      vorplex-gif info FILE\n"
    "      vorplex-gif record [--fps N] [--seconds S] [--region X,Y,W,H] [--max WxH]\n"
    "                         [--sign TEXT] [--backend x11|portal] [--pointer] OUT.clip\n"
    "      vorplex-gif trim [--from MS] [--to MS] [--drop A-B]... [--mega 1..100] [--dither]\n"
    "                       [--best] [--clip CLIP] IN.gif OUT.gif\n";

// What follows the synopsis in each language.
const char kEnglish[] =
    "\n"
    "pack     writes one 15-bit record per picture, in argument order, each lasting 1000 / N ms\n"
    "         (N from 1 to 12, default 8); all pictures must have the size of the first.\n"
    "convert  converts the clip again and again, shrinking the frames, until the GIF is below\n"
    "         the target (default 1 MB); prints one line per run. The clip stays unless\n"
    "         --delete-clip is given. --best makes the careful GIF (画质优先): frames cropped\n"
    "         to what changed, lossy LZW, and runs that grow or shrink until the GIF fills\n"
    "         the target.\n"
    "convert --format, export\n"
    "         write the clip's or the GIF's frames, each with its own delay, as MP4 (H.264),\n"
    "         WebM (VP9), animated WebP or APNG below N MB (1 to 100, default 1): the largest\n"
    "         picture that fits. Prints 'FORMAT WxH, N frames, B bytes'.\n"
    "info     for a clip or a thumbnail database: one line per record, 'index name WxH duration\n"
    "         format rawLength packedLength' (an empty name shows as -); for a GIF: 'frames N\n"
    "         WxH total_ms' and one line per frame with its delay in ms.\n"
    "record   records the region (default: the whole screen) for S seconds (default 6) or until\n"
    "         Ctrl+C, N frames per second (default 8), each scaled to at most WxH (default\n"
    "         480x320) and signed with TEXT; every frame taken is written. Prints 'N frames,\n"
    "         B bytes'. The screen is the X display, or on a Wayland session the monitor shared\n"
    "         through the desktop's screen-cast portal (its pixels); --backend or the\n"
    "         VORPLEX_CAPTURE variable chooses. The portal's restore token is kept in the data\n"
    "         folder, so the desktop asks only once. --pointer records the mouse pointer (on\n"
    "         Wayland where the portal offers it).\n"
    "trim     keeps the frames that start from --from (default 0) up to before --to (default\n"
    "         the end) and in no --drop stretch (from A up to before B), each with its own delay,\n"
    "         and converts them again until the GIF is below the target (default 1 MB). With\n"
    "         --clip, the work's clip gives the frames while it exists (no second palette).\n"
    "         Prints one line per run and 'kept N frames, T ms, from the clip|GIF'. OUT.gif may\n"
    "         be IN.gif. --best makes the careful GIF, as for convert.\n";

// Repeats the facts of kEnglish, so a changed limit, default or output line has to be edited in
// both. The quoted result lines, such as 'kept N frames, T ms', stay in English because the
// commands print them that way whatever the terminal's language. Lines are broken after fewer
// characters than in English, as a Chinese character fills two terminal columns.
const char kChinese[] =
    "\n"
    "pack     按参数顺序把每张图片写成一条 15 位色的记录，每张持续 1000 / N 毫秒（N 为 1 到\n"
    "         12，默认 8）；所有图片必须与第一张一样大。\n"
    "convert  反复转换录像，逐次缩小画面，直到 GIF 小于目标大小（默认 1 MB）；每次转换打印\n"
    "         一行。除非给出 --delete-clip，录像文件会保留。--best 生成画质优先的 GIF：画面\n"
    "         裁到变化的部分、有损 LZW，并反复放大或缩小，直到 GIF 用足目标大小。\n"
    "convert --format, export\n"
    "         把录像或 GIF 的帧（各帧保留自己的延时）写成 MP4（H.264）、WebM（VP9）、\n"
    "         动画 WebP 或 APNG，小于 N MB（1 到 100，默认 1），画面尽可能大。打印\n"
    "         'FORMAT WxH, N frames, B bytes'。\n"
    "info     对录像文件或缩略图数据库：每条记录一行，'序号 名称 宽x高 时长 格式 原始长度\n"
    "         压缩长度'（空名称显示为 -）；对 GIF：'frames 帧数 宽x高 总毫秒数'，再每帧一行，\n"
    "         写出它的延时（毫秒）。\n"
    "record   录下该区域（默认整个屏幕）S 秒（默认 6）或直到 Ctrl+C，每秒 N 帧（默认 8），\n"
    "         每帧缩放到不超过 宽x高（默认 480x320）并加上水印 TEXT；录到的每一帧都写入文件。\n"
    "         打印 'N frames, B bytes'。屏幕是 X 显示；在 Wayland 会话中是通过桌面的屏幕共享\n"
    "         门户共享的显示器（它的像素）；由 --backend 或 VORPLEX_CAPTURE 变量选择。门户的\n"
    "         恢复令牌保存在数据文件夹中，所以桌面只询问一次。--pointer 录下鼠标指针（在\n"
    "         Wayland 上需门户提供）。\n"
    "trim     保留从 --from（默认 0）开始、到 --to（默认结尾）之前、且不在任何 --drop 区间\n"
    "         （从 A 到 B 之前）中的帧，各帧保留自己的延时，并反复转换，直到 GIF 小于目标\n"
    "         大小（默认 1 MB）。给出 --clip 时，只要作品的录像文件还在，就从它取帧（不会\n"
    "         再叠一层调色板）。每次转换打印一行，最后打印 'kept N frames, T ms, from the\n"
    "         clip|GIF'。OUT.gif 可以就是 IN.gif。--best 生成画质优先的 GIF，与 convert 相同。\n";

// `usage`, the synopsis with each line after the first `indent` further in, then `rest`.
std::string usageWith(const std::string& usage, const std::string& indent, const char* rest) {
    // The continuation lines in kSynopsis already carry six spaces, and indent only adds what a
    // wider word for "usage" needs. "usage: " is seven columns wide, so six spaces plus an indent
    // of one put every command under the first.
    std::string text = usage;
    for (const char* at = kSynopsis; *at != '\0'; ++at) {
        text += *at;
        // The newline that ends the synopsis gets no indent, because rest follows it directly and
        // opens with a blank line that would otherwise hold stray spaces. Looking at at[1] stays
        // within the array, since a newline is at most the last character before the terminator.
        if (*at == '\n' && at[1] != '\0')
            text += indent;
    }
    return text + rest;
}

} // namespace

// The texts are function-local statics, so the language initialises each exactly once even when
// several threads make the first call. They are const and last until the program ends, so the
// returned pointer stays valid and the caller must not free it. Any value other than
// Language::Chinese gets the English text.
const char* UsageText(Language language) {
    // "usage: " is one column wider than "用法：", so the English lines go one further in.
    static const std::string english = usageWith("usage: ", " ", kEnglish);
    // The three full-width characters take six columns, exactly the spaces already in the
    // synopsis, so no further indent is needed.
    static const std::string chinese = usageWith("用法：", "", kChinese);
    return (language == Language::Chinese ? chinese : english).c_str();
}

} // namespace vp
