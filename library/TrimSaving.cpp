#include "library/TrimSaving.h"

#include "gifmaking/ClipPicture.h"
#include "gifmaking/SizeLoop.h"
#include "gifmaking/TrimWork.h"
#include "library/UserTrash.h"
#include "library/WorkFiles.h"
#include "platform/ShownText.h"
#include "recording/FrameWriterThread.h"
#include "recording/NewClip.h"
#include "settings/AppPaths.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vp {

namespace {

// The kept frames of a save into the same work wait beside its clip under this name.
constexpr char kStagedTail[] = ".trim";
// What WriteClip writes before the file is whole.
constexpr char kUnfinishedTail[] = ".tmp";

bool cancelled(const TrimSaveJob& job) {
    return job.cancel != nullptr && job.cancel->load() != 0;
}

// What the user is told, as the window shows it (translated) and in its Chinese.
void fail(TrimSaveOutcome& outcome, const char* sentence, std::vector<std::string> values = {}) {
    outcome.errorText = ShownText{"Library", sentence, std::move(values)};
    outcome.error = outcome.errorText.chinese();
}

void giveUp(TrimSaveOutcome& outcome) {
    outcome.cancelled = true;
    fail(outcome, VP_TRANSLATE_NOOP("Library", "剪辑失败：保存已取消，作品没有改变。"));
}

const char* gatherFailure(const TrimOutcome& gathered) {
    if (gathered.unreadable)
        return VP_TRANSLATE_NOOP("Library", "剪辑失败：无法读取这个作品的帧，作品没有改变。");
    return VP_TRANSLATE_NOOP("Library", "剪辑失败：所选的范围无效或没有保留任何帧，作品没有改变。");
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

// The kept frames take the work's own place: the new clip is written whole beside the old one
// first, then the old GIF and clip go to the trash, then the new clip takes the clip's name. Each
// step is one rename, so that the next start can tell from the files which steps were done
// (RecoverInterruptedSaves).
void saveIntoSameWork(const TrimSaveJob& job, ClipFile kept, TrimSaveOutcome& outcome) {
    const std::string gif = MakeAppPath(GifPathOfWork(job.workName));
    const std::string clip = MakeAppPath(ClipPathOfWork(job.workName));
    const std::string staged = clip + kStagedTail;
    const auto reached = [&job](TrimSaveStep step) {
        if (job.reached)
            job.reached(step);
    };
    if (const std::string error = WriteClip(kept, staged); !error.empty()) {
        fail(outcome,
             VP_TRANSLATE_NOOP("Library", "剪辑失败：无法写入剪辑后的录像（%1），作品没有改变。"),
             {error});
        return;
    }
    reached(TrimSaveStep::StagedClipWritten);
    if (cancelled(job)) {
        ::unlink(staged.c_str());
        giveUp(outcome);
        return;
    }
    kept = ClipFile{}; // its bytes may be as large as the work's clip: not kept while waiting
    // A trim has to be undoable from the trash: where the GIF cannot go there, nothing changes.
    if (exists(gif) && MoveFileToTrash(gif) != TrashMove::Moved) {
        ::unlink(staged.c_str());
        fail(outcome,
             VP_TRANSLATE_NOOP("Library", "剪辑失败：无法把原来的GIF移到回收站，作品没有改变。剪辑"
                                          "须能从回收站撤销：请确认回收站可用后再试。"));
        return;
    }
    reached(TrimSaveStep::OldGifInTrash);
    if (exists(clip) && MoveFileToTrash(clip) != TrashMove::Moved) {
        ::unlink(staged.c_str());
        fail(outcome, VP_TRANSLATE_NOOP("Library", "剪辑失败：无法把原来的录像移到回收站。原来的GIF"
                                                   "已在回收站，作品将从原来的录像重新生成。"));
        return;
    }
    reached(TrimSaveStep::OldClipInTrash);
    if (std::rename(staged.c_str(), clip.c_str()) != 0) {
        fail(outcome,
             VP_TRANSLATE_NOOP("Library", "剪辑失败：无法把剪辑后的录像放到位（%1）。它保存在 "
                                          "%2，原来的GIF和录像在回收站里。"),
             {std::strerror(errno), staged});
        return;
    }
    outcome.workName = job.workName;
    outcome.clipPath = ClipPathOfWork(job.workName);
}

void saveIntoNewWork(const TrimSaveJob& job, const ClipFile& kept, TrimSaveOutcome& outcome) {
    NewClip created;
    if (!CreateNewClip(job.now, job.taken, created)) {
        fail(outcome, VP_TRANSLATE_NOOP("Library", "剪辑失败：无法为新作品创建录像文件（%1）。"),
             {std::strerror(created.error)});
        return;
    }
    if (const std::string error = WriteClip(kept, MakeAppPath(created.path)); !error.empty()) {
        ::unlink(MakeAppPath(created.path).c_str());
        fail(outcome, VP_TRANSLATE_NOOP("Library", "剪辑失败：无法写入新作品的录像（%1）。"),
             {error});
        return;
    }
    outcome.workName = created.name;
    outcome.clipPath = created.path;
}

TrimSaveOutcome saveTrimmedWork(const TrimSaveJob& job) {
    TrimSaveOutcome outcome;
    TrimJob gather;
    gather.gifPath = MakeAppPath(GifPathOfWork(job.workName));
    gather.clipPath = MakeAppPath(ClipPathOfWork(job.workName));
    gather.request = job.request;
    gather.cancel = job.cancel;
    if (!ReadableFileExists(gather.gifPath) && !ReadableFileExists(gather.clipPath)) {
        fail(outcome, VP_TRANSLATE_NOOP("Library", "剪辑失败：这个作品的文件已不存在。"));
        return outcome;
    }
    TrimOutcome gathered;
    ClipFile kept;
    if (!GatherKeptFrames(gather, gathered, kept) || kept.frames.empty()) {
        if (gathered.cancelled || cancelled(job))
            giveUp(outcome);
        else
            fail(outcome, gatherFailure(gathered));
        return outcome;
    }
    if (cancelled(job)) {
        giveUp(outcome);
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

std::vector<std::string> fileNamesIn(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

// A size loop's pass or kept GIF is only ever the work's GIF once renamed to the work's name: one
// still aside was left by a conversion that did not finish, whose clip converts again.
void removeSizeLoopLeftovers(const std::string& folder) {
    for (const std::string& name : fileNamesIn(folder))
        if (IsSizeLoopFile(name) && ReadableFileExists(folder + "/" + name))
            ::unlink((folder + "/" + name).c_str());
}

} // namespace

TrimSaveOutcome SaveTrimmedWork(const TrimSaveJob& job) {
    TrimSaveOutcome outcome = saveTrimmedWork(job);
    // The kept frames of a long work (decoded from its GIF) took hundreds of megabytes, freed by
    // now: they go back to the system rather than stay with an idle program.
    ::malloc_trim(0);
    return outcome;
}

void RecoverInterruptedSaves(const std::string& gifFolder, const std::string& moviesFolder,
                             const std::string& tempFolder) {
    removeSizeLoopLeftovers(tempFolder);
    removeSizeLoopLeftovers(gifFolder);
    const std::string stagedTail = std::string(".clip") + kStagedTail;
    const std::vector<std::string> names = fileNamesIn(moviesFolder);
    for (const std::string& name : names) {
        const std::string path = moviesFolder + "/" + name;
        // A clip cut short while it was written: the file it was to replace still stands, and
        // nothing else writes here before the library starts.
        if (name.ends_with(".clip" + std::string(kUnfinishedTail)) ||
            name.ends_with(stagedTail + kUnfinishedTail)) {
            ::unlink(path.c_str());
            continue;
        }
        if (!name.ends_with(stagedTail) || !ReadableFileExists(path))
            continue;
        const std::string work = name.substr(0, name.size() - stagedTail.size());
        const std::string gif = gifFolder + "/" + work + ".gif";
        const std::string clip = moviesFolder + "/" + work + ".clip";
        // The old GIF goes to the trash before the old clip: while either is in place the save
        // had not let go of the work, which stays as it was (converted again from its clip where
        // its GIF is gone).
        if (exists(gif) || exists(clip))
            ::unlink(path.c_str());
        else
            std::rename(path.c_str(), clip.c_str());
    }
}

} // namespace vp
