// One self-update: fetch the file list (and its signature when the build names an update key),
// refuse the entries naming files that are not the program's, compare digests, download what
// changed into "temp/", verify it and install each file by renaming a complete new copy over
// it. Owned by the update dialog and driven by its 500 ms timer through Tick, all on the
// user-interface thread; the transfers run on the HTTP worker.
#pragma once

#include "update/CDownloadFile.h"
#include "update/InstallFile.h"
#include "update/UpdatePath.h"
#include "update/UpdateState.h"
#include "web/CUrlAgent.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vp {

// What one run lets the network cost: the list and each file are held in memory until they are
// verified, so their size is capped, a transfer that moves no byte for the stall time fails, and
// only so many downloads run at once while the rest wait their turn.
struct UpdateLimits {
    size_t maxListBytes = size_t(4) << 20;
    size_t maxSignatureBytes = 4096;
    size_t maxFileBytes = size_t(512) << 20;
    long stallSeconds = 60;
    size_t maxParallelDownloads = 4;
};

class UpdateRun {
public:
    // Writes an installed file's new content into a new file with the given permission bits.
    using CopyFunction = InstallCopy;
    // Tells what the run refused or mended, in words; standard error unless replaced.
    using Reporter = std::function<void(const std::string& message)>;

    // baseUrl is the update folder's address ending in "/"; programPath the running program's
    // file (its name is exeName). Puts back what an interrupted installation of an older version
    // left incomplete, then deletes a stale exeName + ".old" in the working directory.
    UpdateRun(std::string baseUrl, const std::string& programPath);
    // Ends the run: every transfer still going is cancelled.
    ~UpdateRun();
    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

    // Asks for the file list, and for its signature when there is an update key; the state
    // becomes FetchingList even when the requests fail.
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
    // The entries of the list naming files the update may not write; none of them is fetched.
    const std::vector<std::pair<std::string, UpdatePathVerdict>>& refused() const {
        return m_refused;
    }
    size_t downloadCount() const { return m_downloads.size(); }

    // Before Start; tests use small limits.
    void setLimits(const UpdateLimits& limits) { m_limits = limits; }
    const UpdateLimits& limits() const { return m_limits; }
    const CUrlAgent& listAgent() const { return m_listAgent; }
    // Before Start: the key the list's signature must verify with (BuiltInUpdatePublicKey unless
    // a test sets another); empty: the list is used unsigned.
    void setPublicKey(std::string key) { m_publicKey = std::move(key); }
    void setReporter(Reporter report) { m_report = std::move(report); }
    // How many downloads are running now (the others wait in the queue or are done).
    size_t runningDownloads() const;

    // The copy used by the installation; tests put one in that fails on purpose.
    void setCopyFunction(CopyFunction copy) { m_copy = std::move(copy); }
    // CopyIntoNewFile: `to` is created, no link is followed, only regular files are read or
    // written, the mode keeps no bits beyond 0777 and the content is on the disk when it returns.
    static bool CopyFileContents(const std::string& from, const std::string& to, unsigned mode) {
        return CopyIntoNewFile(from, to, mode);
    }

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
    CUrlAgent m_signatureAgent;
    std::string m_publicKey;
    Reporter m_report;
    std::vector<std::unique_ptr<CDownloadFile>> m_downloads;
    std::map<std::string, std::string> m_serverFiles; // FILE -> MD5, byte-wise order
    std::vector<std::string> m_ready;
    std::vector<std::string> m_failed;
    std::vector<std::pair<std::string, UpdatePathVerdict>> m_refused;
    double m_sumTotal = 0;
    double m_sumNow = 0;
    CopyFunction m_copy = &UpdateRun::CopyFileContents;
    UpdateLimits m_limits;
};

} // namespace vp
