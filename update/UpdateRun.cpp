#include "update/UpdateRun.h"

#include "update/FileList.h"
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

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// Opens a file without following links and without blocking (a FIFO without its other end
// would otherwise hold the user-interface thread); -1 unless it is a regular file.
int openRegular(const std::string& path, int flags, unsigned mode = 0) {
    int file = OpenWithoutLinks(path, flags | O_NONBLOCK, mode);
    if (file < 0)
        return -1;
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return -1;
    }
    return file;
}

bool appendToFile(const std::string& path, const std::string& bytes) {
    int file = openRegular(path, O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (file < 0)
        return false;
    bool written = writeAll(file, bytes.data(), bytes.size());
    return ::close(file) == 0 && written;
}

// The digest of a file reached without following links; empty as FileMd5 gives it otherwise.
std::string md5WithoutLinks(const std::string& path) {
    int file = openRegular(path, O_RDONLY);
    if (file < 0)
        return {};
    std::string digest = DescriptorMd5(file);
    ::close(file);
    return digest;
}

// A listed file may be written when neither it nor its download in "temp/" lies behind a link,
// and when it is a regular file or does not exist yet: a folder or a link of that name is the
// user's, and is never moved aside nor replaced.
bool isReplaceable(const std::string& file) {
    if (!FoldersAreReal(file) || !FoldersAreReal(kTempFolder + file))
        return false;
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

} // namespace

UpdateRun::UpdateRun(std::string baseUrl, const std::string& programPath)
    : m_baseUrl(std::move(baseUrl)), m_programPath(programPath) {
    size_t slash = programPath.rfind('/');
    m_exeName = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    // The copy of the program that the last update moved aside while it was running.
    if (!m_exeName.empty())
        std::remove((m_exeName + ".old").c_str());
}

UpdateRun::~UpdateRun() {
    clearDownloads();
    CUrlAgentManager::Instance().Cancel(&m_listAgent);
}

void UpdateRun::Start() {
    m_listAgent.setLimits(m_limits.maxListBytes, m_limits.stallSeconds);
    if (m_listAgent.SetUrl(m_baseUrl + "filelist.json"))
        m_listAgent.Start();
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
    TransferState transfer = m_listAgent.state();
    if (transfer == Running)
        return;
    if (transfer == Idle || m_listAgent.result() != 0) {
        // Idle: the request could not even be prepared, and would otherwise be waited for ever.
        m_state = ListFailed;
        return;
    }
    // Any failure to read the list, however deep or broken the body, ends the run here.
    std::optional<FileList> files = ParseFileList(m_listAgent.body());
    if (!files) {
        m_state = ListFailed;
        return;
    }
    m_serverFiles = std::move(*files);
    m_state = m_serverFiles.empty() ? UpToDate : ListReady;
}

void UpdateRun::compareFiles() {
    std::vector<std::pair<std::string, std::string>> changed;
    for (const auto& [file, md5] : m_serverFiles) {
        // A name that could reach outside the working directory is never read nor written: it
        // names no file here, so its digest is the empty text like a missing file's, and an
        // element without FILE and MD5 is thus up to date.
        std::string local = IsSafeUpdatePath(file) ? md5WithoutLinks(file) : std::string();
        if (local != md5)
            changed.emplace_back(file, md5);
    }
    if (changed.empty()) {
        m_state = UpToDate;
        return;
    }
    clearDownloads();
    for (const auto& [file, md5] : changed) {
        if (!IsSafeUpdatePath(file) || !isReplaceable(file)) {
            m_failed.push_back(file);
            continue;
        }
        std::string temp = kTempFolder + file;
        if (md5WithoutLinks(temp) == md5) {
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
        if (IsSafeUpdatePath(file) && FoldersAreReal(kTempFolder + file))
            std::remove((kTempFolder + file).c_str());
    m_state = DownloadFailed;
}

void UpdateRun::installFiles() {
    bool allCopied = true;
    for (const std::string& file : m_ready) {
        std::string old = file + ".old";
        std::string temp = kTempFolder + file;
        // Looked at again right before the copy: the folders may have changed since the
        // download, and what is installed must be exactly the verified content.
        auto listed = m_serverFiles.find(file);
        if (!isReplaceable(file) || listed == m_serverFiles.end() ||
            md5WithoutLinks(temp) != listed->second) {
            allCopied = false;
            continue;
        }
        struct stat info {};
        bool exists = ::lstat(file.c_str(), &info) == 0;
        // The replaced file's permissions, but never setuid, setgid or sticky: a downloaded
        // program must not gain privileges from the file it replaces.
        unsigned mode = exists ? (info.st_mode & 0777) : kNewFileMode;
        std::remove(old.c_str());
        if (exists && std::rename(file.c_str(), old.c_str()) != 0) {
            // The only copy could not be moved aside: leave it alone rather than overwrite it.
            allCopied = false;
            continue;
        }
        if (m_copy(temp, file, mode)) {
            std::remove(temp.c_str());
            std::remove(old.c_str());
            continue;
        }
        std::remove(file.c_str());
        if (exists)
            std::rename(old.c_str(), file.c_str());
        allCopied = false;
    }
    m_state = allCopied ? Installed : InstallFailed;
}

void UpdateRun::clearDownloads() {
    for (const auto& download : m_downloads)
        CUrlAgentManager::Instance().Cancel(download.get());
    m_downloads.clear();
}

bool UpdateRun::CopyFileContents(const std::string& from, const std::string& to, unsigned mode) {
    mode &= 0777;
    int source = openRegular(from, O_RDONLY);
    if (source < 0)
        return false;
    int target = openRegular(to, O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (target < 0) {
        ::close(source);
        return false;
    }
    // The umask must not take bits from a replaced file: the program itself stays executable.
    bool ok = ::fchmod(target, mode) == 0;
    char buffer[65536];
    while (ok) {
        ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = writeAll(target, buffer, static_cast<size_t>(got));
    }
    // The ".old" copy is removed right after this: the new content must be on the disk first,
    // or a crash could leave neither.
    ok = ok && ::fsync(target) == 0;
    ::close(source);
    return ::close(target) == 0 && ok;
}

} // namespace vp
