// Saving the trim of a work: the kept frames (from the work's clip while it exists, else from its
// GIF) become a clip of their own, which the library then converts as it converts a new
// recording. Into the same work, the new clip takes the place of the old one and the old GIF goes
// to the user's trash, so that the trim can be undone from there; into a new work, the clip gets
// a name of its own and the work it came from stays as it was. Windowless; runs on the calling
// thread (the library runs it on a worker). Paths are relative to the start-up directory.
#pragma once

#include "gifmaking/TrimFrames.h"
#include "library/TrimHost.h"
#include "library/WorkFiles.h"
#include "platform/ShownText.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace vp {

// The moments a save into the same work passes, in this order. Whatever moment the process ends
// at, RecoverInterruptedSaves at the next start leaves the work listed: before the staged clip
// is whole, the work stays as it was; after it, while the old GIF or the old clip is still in
// place, the staged clip is dropped and the old files stand; once both are in the trash, the
// staged clip becomes the work's clip and is converted as after a kill.
enum class TrimSaveStep {
    StagedClipWritten, // "movies/<name>.clip.trim" whole on the disk
    OldGifInTrash,
    OldClipInTrash,
};

struct TrimSaveJob {
    std::string workName;
    TrimRequest request;
    TrimTarget target = TrimTarget::SameWork;
    // For a new work: the time its name is made from, and the names a work holds that the files
    // do not show (the library's tiles). Called on the saving thread.
    std::time_t now = 0;
    std::function<bool(const std::string&)> taken;
    // Told of each step of a save into the same work as it is done (tests end the process there).
    std::function<void(TrimSaveStep)> reached;
    // Optional, only read: raised to give the save up. It is heeded until the kept frames are on
    // the disk (the long part with a GIF of many frames); after that the save is a few renames.
    std::atomic<uint8_t>* cancel = nullptr;
};

struct TrimSaveOutcome {
    std::string workName; // the work that holds the kept frames now
    std::string clipPath; // its clip, "movies/<name>.clip", waiting for its conversion
    int32_t keptFrames = 0;
    // The picture of the work's thumbnail, made from its first kept frame as a recording makes
    // it (BGRA, bottom row first); empty when the work's first frame stays its first.
    int32_t thumbnailWidth = 0;
    int32_t thumbnailHeight = 0;
    std::vector<uint8_t> thumbnail;
    // For the user, in Chinese; empty on success. On failure the work is as it was, unless the
    // text says otherwise.
    std::string error;
    ShownText errorText;    // the same, for a window to show in the program's language
    bool cancelled = false; // given up as asked; the work is as it was
    bool ok() const { return error.empty(); }
};

TrimSaveOutcome SaveTrimmedWork(const TrimSaveJob& job);

// Finishes or undoes, in `moviesFolder`, the saves into a work that a process did not live to
// finish (see TrimSaveStep), and removes the half-written files such a save leaves, and the GIFs
// that the size loop of a conversion cut short left aside in `tempFolder` or `gifFolder`. Run at
// the library's start, before the works are listed and while no save or conversion runs.
void RecoverInterruptedSaves(const std::string& gifFolder = kGifFolder,
                             const std::string& moviesFolder = kMoviesFolder,
                             const std::string& tempFolder = kTempFolder);

} // namespace vp
