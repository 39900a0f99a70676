// The file an encoder writes before it becomes the export: a new file of its own beside the
// output, renamed over the output once complete and on the disk, removed otherwise (also when
// the object goes), so the output path never shows a partial file. One export's, on its thread.
#pragma once

#include <cstdint>
#include <string>

namespace vp {

class ExportFile {
public:
    explicit ExportFile(std::string outputPath);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Makes the new file (empty, under a name nobody else has); false with `error` set.
    bool create(std::string& error);
    // Where an encoder writes: the new file's path.
    const std::string& path() const { return m_path; }
    // The new file's size now; 0 when it cannot be measured.
    uint64_t bytes() const;
    // Flushes the new file to the disk and renames it over the output; false with `error` set
    // (the new file is then removed).
    bool commit(std::string& error);
    // Removes the new file.
    void discard();

private:
    std::string m_outputPath;
    std::string m_path;
};

} // namespace vp
