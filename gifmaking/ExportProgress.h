// The 0 … 100 an export reports: never backwards, each whole percent once, 100 only when the file
// is in place. Owned by one export, on its thread.
#pragma once

#include <cstdint>
#include <functional>

namespace vp {

class ExportProgress {
public:
    explicit ExportProgress(const std::function<void(int32_t)>& sink) : m_sink(sink) {}
    // `fraction` of the work done, 0 to 1; shown as at most 99.
    void report(double fraction);
    void finished();

private:
    const std::function<void(int32_t)>& m_sink;
    int32_t m_shown = -1;
};

} // namespace vp
