// One self-update: fetch the file list, compare digests, download what changed into "temp/",
// verify and install it with ".old" copies kept until each replacement is in place. Owned by
// the update dialog and driven by its 500 ms timer through Tick, all on the user-interface
// thread; the transfers run on the HTTP worker.
#pragma once

#include "update/CDownloadFile.h"
#include "update/UpdateState.h"
#include "web/CUrlAgent.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vp {

// What one run lets the network cost: the list and each file are held in memory until they are
// verified, so their size is capped, a transfer that moves no byte for the stall time fails, and
// only so many downloads run at once while the rest wait their turn.
struct UpdateLimits {
    size_t maxListBytes = size_t(4) << 20;
    size_t maxFileBytes = size_t(512) << 20;
    long stallSeconds = 60;
    size_t maxParallelDownloads = 4;
};

class UpdateRun {
public:
    // Copies an installed file's new content into place with the given permission bits.
    using CopyFunction =
        std::function<bool(const std::string& from, const std::string& to, unsigned mode)>;

    // baseUrl is the update folder's address ending in "/"; programPath the running program's
    // file (its name is exeName). Deletes a stale exeName + ".old" in the working directory.
    UpdateRun(std::string baseUrl, const std::string& programPath);
    // Ends the run: every transfer still going is cancelled.
    ~UpdateRun();
    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

    // Asks for the file list; the state becomes FetchingList even when the request fails.
    void Start();
    // One step of the run, by state; nothing in NotStarted or an end state.
    void Tick();

    UpdateState state() const { return m_state; }
    bool ended() const { return IsEndState(m_state); }
    const char* statusText() const { return UpdateStatusText(m_state); }
    double progress() const { return m_sumTotal > 0 ? m_sumNow / m_sumTotal : 0; }

    const std::string& baseUrl() const { return m_baseUrl; }
    const std::string& programPath() const { return m_programPath; }
    const std::string& exeName() const { return m_exeName; }
    // Set once the run has installed an update: the program must then be started again.
    bool restartWanted() const { return m_restartWanted; }
    const std::map<std::string, std::string>& serverFiles() const { return m_serverFiles; }
    const std::vector<std::string>& ready() const { return m_ready; }
    const std::vector<std::string>& failed() const { return m_failed; }
    size_t downloadCount() const { return m_downloads.size(); }

    // Before Start; tests use small limits.
    void setLimits(const UpdateLimits& limits) { m_limits = limits; }
    const UpdateLimits& limits() const { return m_limits; }
    const CUrlAgent& listAgent() const { return m_listAgent; }
    // How many downloads are running now (the others wait in the queue or are done).
    size_t runningDownloads() const;

    // The copy used by the installation; tests put one in that fails on purpose.
    void setCopyFunction(CopyFunction copy) { m_copy = std::move(copy); }
    // Both paths are relative to the working directory; no link is followed on the way, only
    // regular files are read or written, the mode keeps no bits beyond 0777 and the new content
    // is on the disk before the copy reports success.
    static bool CopyFileContents(const std::string& from, const std::string& to, unsigned mode);

private:
    void checkList();
    void compareFiles();
    void pollDownloads();
    void installFiles();
    void clearDownloads();
    void startQueuedDownloads();

    UpdateState m_state = NotStarted;
    std::string m_baseUrl;
    std::string m_programPath;
    std::string m_exeName;
    bool m_restartWanted = false;
    CUrlAgent m_listAgent;
    std::vector<std::unique_ptr<CDownloadFile>> m_downloads;
    std::map<std::string, std::string> m_serverFiles; // FILE -> MD5, byte-wise order
    std::vector<std::string> m_ready;
    std::vector<std::string> m_failed;
    double m_sumTotal = 0;
    double m_sumNow = 0;
    CopyFunction m_copy = &UpdateRun::CopyFileContents;
    UpdateLimits m_limits;
};

} // namespace vp
