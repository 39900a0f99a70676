#include "update/UpdateRun.h"

#include "update/FileList.h"
#include "update/FileListSignature.h"
#include "update/Md5.h"
#include "update/UpdatePath.h"
#include "web/CUrlAgentManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vp {

namespace {

constexpr const char* kTempFolder = "temp/";
constexpr unsigned kNewFileMode = 0644;

bool appendToFile(const std::string& path, const std::string& bytes) {
    int file = OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (file < 0)
        return false;
    bool written = WriteAll(file, bytes.data(), bytes.size());
    return ::close(file) == 0 && written;
}

// A listed file may be written when neither it nor its download in "temp/" lies behind a link,
// and when it is a regular file or does not exist yet: a folder or a link of that name is the
// user's, and is never replaced.
bool isReplaceable(const std::string& file) {
    if (!FoldersAreReal(file) || !FoldersAreReal(kTempFolder + file))
        return false;
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

void reportToStandardError(const std::string& message) {
    std::fprintf(stderr, "vorplex: update: %s\n", message.c_str());
}

} // namespace

UpdateRun::UpdateRun(std::string baseUrl, const std::string& programPath)
    : m_baseUrl(std::move(baseUrl)), m_programPath(programPath),
      m_publicKey(BuiltInUpdatePublicKey()), m_report(&reportToStandardError) {
    RestoreInterruptedInstalls(m_report);
    size_t slash = programPath.rfind('/');
    m_exeName = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    // The copy of the program that the last update moved aside while it was running.
    if (!m_exeName.empty())
        std::remove((m_exeName + ".old").c_str());
}

UpdateRun::~UpdateRun() {
    clearDownloads();
    CUrlAgentManager::Instance().Cancel(&m_listAgent);
    CUrlAgentManager::Instance().Cancel(&m_signatureAgent);
}

void UpdateRun::Start() {
    m_listAgent.setLimits(m_limits.maxListBytes, m_limits.stallSeconds);
    if (m_listAgent.SetUrl(m_baseUrl + "filelist.json"))
        m_listAgent.Start();
    if (!m_publicKey.empty()) {
        m_signatureAgent.setLimits(m_limits.maxSignatureBytes, m_limits.stallSeconds);
        if (m_signatureAgent.SetUrl(m_baseUrl + kFileListSignatureName))
            m_signatureAgent.Start();
    }
    m_state = FetchingList;
}

void UpdateRun::Tick() {
    switch (m_state) {
    case FetchingList:
        checkList();
        break;
    case ListReady:
        compareFiles();
        break;
    case Downloading:
        pollDownloads();
        break;
    case Downloaded:
        installFiles();
        break;
    default:
        break;
    }
    if (m_state == Installed)
        m_restartWanted = true;
}

void UpdateRun::checkList() {
    bool signatureWanted = !m_publicKey.empty();
    TransferState transfer = m_listAgent.state();
    TransferState signature = m_signatureAgent.state();
    if (transfer == Running || (signatureWanted && signature == Running))
        return;
    // Idle: the request could not even be prepared, and would otherwise be waited for ever.
    if (transfer == Idle || m_listAgent.result() != 0) {
        m_state = ListFailed;
        return;
    }
    if (signatureWanted && (signature == Idle || m_signatureAgent.result() != 0)) {
        m_report("the file list's signature could not be fetched; nothing is installed");
        m_state = ListFailed;
        return;
    }
    // Any failure to read the list, however deep or broken the body, ends the run here.
    CheckedFileList list =
        ReadUpdateFileList(m_listAgent.body(), m_signatureAgent.body(), m_publicKey);
    if (list.problem == CheckedFileList::BadSignature)
        m_report("the file list's signature does not verify with this program's update key; "
                 "nothing is installed");
    if (list.problem != CheckedFileList::None) {
        m_state = ListFailed;
        return;
    }
    // A refused entry is left alone, and the rest of the list still installs.
    for (const auto& [file, verdict] : list.refused)
        m_report("the file list names \"" + file + "\", which is " +
                 UpdatePathVerdictText(verdict) + "; it is left alone");
    m_refused = std::move(list.refused);
    m_serverFiles = std::move(list.files);
    m_state = m_serverFiles.empty() ? UpToDate : ListReady;
}

void UpdateRun::compareFiles() {
    std::vector<std::pair<std::string, std::string>> changed;
    // Every FILE here passed CheckUpdatePath: a plain relative path to one of the program's files.
    for (const auto& [file, md5] : m_serverFiles) {
        std::string local = Md5WithoutLinks(file);
        if (local != md5)
            changed.emplace_back(file, md5);
    }
    if (changed.empty()) {
        m_state = UpToDate;
        return;
    }
    clearDownloads();
    for (const auto& [file, md5] : changed) {
        if (!isReplaceable(file)) {
            m_failed.push_back(file);
            continue;
        }
        std::string temp = kTempFolder + file;
        if (Md5WithoutLinks(temp) == md5) {
            m_ready.push_back(file); // downloaded and verified by an earlier run
            continue;
        }
        std::remove(temp.c_str());
        auto download = std::make_unique<CDownloadFile>(file, md5);
        download->setLimits(m_limits.maxFileBytes, m_limits.stallSeconds);
        m_downloads.push_back(std::move(download));
    }
    startQueuedDownloads();
    m_state = Downloading;
    ::mkdir("temp", 0777);
}

size_t UpdateRun::runningDownloads() const {
    size_t running = 0;
    for (const auto& download : m_downloads)
        running += download->started() && download->state() == Running ? 1 : 0;
    return running;
}

void UpdateRun::startQueuedDownloads() {
    size_t running = runningDownloads();
    for (const auto& download : m_downloads) {
        if (running >= m_limits.maxParallelDownloads)
            return;
        if (download->started())
            continue;
        download->markStarted();
        // Linux paths are UTF-8 already, which is what the server expects; nothing is escaped.
        if (download->SetUrl(m_baseUrl + download->file()) && download->Start())
            ++running;
    }
}

void UpdateRun::pollDownloads() {
    m_sumTotal = 0;
    m_sumNow = 0;
    for (const auto& download : m_downloads) {
        m_sumTotal += download->downloadTotal();
        m_sumNow += download->downloadNow();
    }
    for (auto it = m_downloads.begin(); it != m_downloads.end();) {
        CDownloadFile& download = **it;
        // Idle: the address could not be prepared; it is tried again like a failed transfer.
        if (!download.started() || download.state() == Running) {
            ++it;
            continue;
        }
        std::string temp = kTempFolder + download.file();
        if (download.state() == Idle || download.result() != 0) {
            std::remove(temp.c_str());
            if (download.retries() < CDownloadFile::kMaxRetries) {
                std::string url =
                    download.state() == Idle ? m_baseUrl + download.file() : download.url();
                if (download.SetUrl(url))
                    download.Start();
                download.countRetry();
                ++it;
                continue;
            }
            m_failed.push_back(download.file());
            it = m_downloads.erase(it);
            continue;
        }
        if (Md5Hex(download.body()) != download.md5())
            m_failed.push_back(download.file()); // a wrong file is not fetched again
        else if (!appendToFile(temp, download.body()))
            m_failed.push_back(download.file());
        else
            m_ready.push_back(download.file());
        it = m_downloads.erase(it);
    }
    startQueuedDownloads();
    if (!m_downloads.empty())
        return;
    if (m_failed.empty()) {
        m_state = Downloaded;
        return;
    }
    for (const std::string& file : m_failed)
        if (FoldersAreReal(kTempFolder + file))
            std::remove((kTempFolder + file).c_str());
    m_state = DownloadFailed;
}

void UpdateRun::installFiles() {
    bool allCopied = true;
    for (const std::string& file : m_ready) {
        std::string temp = kTempFolder + file;
        // Looked at again right before the copy: the folders may have changed since the
        // download, and what is installed must be exactly the verified content.
        auto listed = m_serverFiles.find(file);
        if (!isReplaceable(file) || listed == m_serverFiles.end() ||
            Md5WithoutLinks(temp) != listed->second) {
            allCopied = false;
            continue;
        }
        struct stat info {};
        bool exists = ::lstat(file.c_str(), &info) == 0;
        // The replaced file's permissions, but never setuid, setgid or sticky: a downloaded
        // program must not gain privileges from the file it replaces.
        unsigned mode = exists ? (info.st_mode & 0777) : kNewFileMode;
        // The file keeps its old content until the new one, whole and on the disk, is renamed
        // over it; the running program keeps running from the old content it has open.
        if (!InstallByRename(temp, file, mode, m_copy)) {
            allCopied = false;
            continue;
        }
        std::remove(temp.c_str());
    }
    m_state = allCopied ? Installed : InstallFailed;
}

void UpdateRun::clearDownloads() {
    for (const auto& download : m_downloads)
        CUrlAgentManager::Instance().Cancel(download.get());
    m_downloads.clear();
}

} // namespace vp
