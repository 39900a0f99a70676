// One program file of an update being downloaded: the transfer plus the list entry it belongs
// to and how often it was restarted. Created, polled and deleted by UpdateRun on the
// user-interface thread.
#pragma once

#include "web/CUrlAgent.h"

#include <string>

namespace vp {

class CDownloadFile : public CUrlAgent {
public:
    static constexpr int kMaxRetries = 3; // so a file is tried at most four times

    CDownloadFile(std::string file, std::string md5)
        : m_file(std::move(file)), m_md5(std::move(md5)) {}

    const std::string& file() const { return m_file; } // FILE as the list gave it
    const std::string& md5() const { return m_md5; }   // the expected digest
    int retries() const { return m_retries; }
    void countRetry() { ++m_retries; }
    // False while the download waits in the queue for a free transfer slot.
    bool started() const { return m_started; }
    void markStarted() { m_started = true; }

private:
    std::string m_file;
    int m_retries = 0;
    bool m_started = false;
    std::string m_md5;
};

} // namespace vp
