#include "library/TrimSaving.h"

#include "gifmaking/ClipPicture.h"
#include "gifmaking/TrimWork.h"
#include "library/WorkFiles.h"
#include "platform/DesktopServices.h"
#include "recording/FrameWriterThread.h"
#include "recording/NewClip.h"
#include "settings/AppPaths.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace vp {

namespace {

constexpr char kFailed[] = "剪辑失败：";

std::string gatherFailure(const TrimOutcome& gathered) {
    if (gathered.unreadable)
        return std::string(kFailed) + "无法读取这个作品的帧，作品没有改变。";
    return std::string(kFailed) + "所选的范围无效或没有保留任何帧，作品没有改变。";
}

// The thumbnail of the first kept frame, made as a recording makes it from its first frame.
void makeThumbnail(const ClipFile& kept, TrimSaveOutcome& outcome) {
    ClipPicture first;
    if (!RenderClipFrame(kept, 0, first) || first.width <= 0 || first.height <= 0)
        return;
    MakeThumbnailPicture(first.pixels, first.width, first.height, outcome.thumbnail,
                         outcome.thumbnailWidth, outcome.thumbnailHeight);
}

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// The kept frames take the work's own place: the new clip is written beside the old one first,
// then the old GIF and clip go to the trash, then the new clip takes the clip's name. A crash
// between the steps leaves the old clip without a GIF (the next start converts it again, the old
// GIF being in the trash) or both old files in the trash: never a work lost.
void saveIntoSameWork(const TrimSaveJob& job, ClipFile kept, TrimSaveOutcome& outcome) {
    const std::string gif = MakeAppPath(GifPathOfWork(job.workName));
    const std::string clip = MakeAppPath(ClipPathOfWork(job.workName));
    const std::string staged = clip + ".trim";
    if (const std::string error = WriteClip(kept, staged); !error.empty()) {
        outcome.error =
            std::string(kFailed) + "无法写入剪辑后的录像（" + error + "），作品没有改变。";
        return;
    }
    kept = ClipFile{}; // its bytes may be as large as the work's clip: not kept while waiting
    // A trim has to be undoable from the trash: where the GIF cannot go there, nothing changes.
    if (exists(gif) && !moveToTrash(gif)) {
        ::unlink(staged.c_str());
        outcome.error = std::string(kFailed) + "无法把原来的GIF移到回收站，作品没有改变。" +
                        "剪辑须能从回收站撤销：请确认回收站可用后再试。";
        return;
    }
    if (exists(clip) && !moveToTrash(clip)) {
        ::unlink(staged.c_str());
        outcome.error =
            std::string(kFailed) +
            "无法把原来的录像移到回收站。原来的GIF已在回收站，作品将从原来的录像重新生成。";
        return;
    }
    if (std::rename(staged.c_str(), clip.c_str()) != 0) {
        outcome.error = std::string(kFailed) + "无法把剪辑后的录像放到位（" + std::strerror(errno) +
                        "）。它保存在 " + staged + "，原来的GIF和录像在回收站里。";
        return;
    }
    outcome.workName = job.workName;
    outcome.clipPath = ClipPathOfWork(job.workName);
}

void saveIntoNewWork(const TrimSaveJob& job, const ClipFile& kept, TrimSaveOutcome& outcome) {
    NewClip created;
    if (!CreateNewClip(job.now, job.taken, created)) {
        outcome.error = std::string(kFailed) + "无法为新作品创建录像文件（" +
                        std::strerror(created.error) + "）。";
        return;
    }
    if (const std::string error = WriteClip(kept, MakeAppPath(created.path)); !error.empty()) {
        ::unlink(MakeAppPath(created.path).c_str());
        outcome.error = std::string(kFailed) + "无法写入新作品的录像（" + error + "）。";
        return;
    }
    outcome.workName = created.name;
    outcome.clipPath = created.path;
}

} // namespace

TrimSaveOutcome SaveTrimmedWork(const TrimSaveJob& job) {
    TrimSaveOutcome outcome;
    TrimJob gather;
    gather.gifPath = MakeAppPath(GifPathOfWork(job.workName));
    gather.clipPath = MakeAppPath(ClipPathOfWork(job.workName));
    gather.request = job.request;
    if (!ReadableFileExists(gather.gifPath) && !ReadableFileExists(gather.clipPath)) {
        outcome.error = std::string(kFailed) + "这个作品的文件已不存在。";
        return outcome;
    }
    TrimOutcome gathered;
    ClipFile kept;
    if (!GatherKeptFrames(gather, gathered, kept) || kept.frames.empty()) {
        outcome.error = gatherFailure(gathered);
        return outcome;
    }
    outcome.keptFrames = static_cast<int32_t>(kept.frames.size());
    // The database keeps the picture of the work's first frame: a new work needs one, and a work
    // that lost its first frame a new one.
    if (job.target == TrimTarget::NewWork || gathered.kept.front().index != 0)
        makeThumbnail(kept, outcome);
    if (job.target == TrimTarget::SameWork)
        saveIntoSameWork(job, std::move(kept), outcome);
    else
        saveIntoNewWork(job, kept, outcome);
    if (!outcome.ok()) {
        outcome.thumbnail.clear();
        outcome.thumbnailWidth = outcome.thumbnailHeight = 0;
    }
    return outcome;
}

} // namespace vp
