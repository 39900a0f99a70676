// The update run on a full disk, both while downloading into "temp/" and while installing: the run
// fails and the file it was to replace keeps its old content. A file size limit on this process
// stands for the full disk (writes past it fail with EFBIG); it is lifted before any check.
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"
#include "tests/update/RunToEnd.h"
#include "update/Md5.h"
#include "update/UpdateRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vp {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::HttpRoute;
using testing::LoopbackHttpServer;
using testing::ReadFile;
using testing::RunToEnd;
using testing::TempDir;
using testing::WriteFile;

struct DiskFullCase {
    const char* name;
    bool downloadedBefore; // the new file waits verified in "temp/": only the installation writes
    UpdateState end;
};

void PrintTo(const DiskFullCase& c, std::ostream* out) {
    *out << c.name;
}

class UpdateDiskFull : public ::testing::TestWithParam<DiskFullCase> {};

TEST_P(UpdateDiskFull, ReplacesNothing) {
    TempDir dir;
    LoopbackHttpServer server;
    ASSERT_NE(server.port(), 0);
    const std::string fresh(40000, 'n');
    WriteFile("data.bin", "old content");
    if (GetParam().downloadedBefore) {
        fs::create_directory("temp");
        WriteFile("temp/data.bin", fresh);
    }
    server.setRoute("/static/update/filelist.json",
                    HttpRoute{.body = R"([{"FILE":"data.bin","MD5":")" + Md5Hex(fresh) + "\"}]"});
    server.setRoute("/static/update/data.bin", HttpRoute{.body = fresh});

    UpdateState end;
    {
        const FileSizeLimit full(10000);
        UpdateRun run(server.url("/static/update/"), "/opt/vorplex/vorplex");
        end = RunToEnd(run);
    }
    EXPECT_EQ(end, GetParam().end);
    EXPECT_EQ(ReadFile("data.bin"), "old content");
    // Nor is a torn new copy left beside it.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data.bin", "temp"}));
    if (GetParam().downloadedBefore)
        EXPECT_EQ(ReadFile("temp/data.bin"), fresh) << "the verified download stays for next time";
    else
        EXPECT_FALSE(fs::exists("temp/data.bin")) << "no torn download is kept";
}

INSTANTIATE_TEST_SUITE_P(Stages, UpdateDiskFull,
                         ::testing::Values(DiskFullCase{"WhileDownloading", false, DownloadFailed},
                                           DiskFullCase{"WhileInstalling", true, InstallFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vp
