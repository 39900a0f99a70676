// A fresh directory per test, made the current directory for the test's life, so that code which
// works below the start-up directory writes into it. Removed with its contents afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vp::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

void WriteFile(const std::string& path, std::string_view content);
std::string ReadFile(const std::string& path);

} // namespace vp::testing
