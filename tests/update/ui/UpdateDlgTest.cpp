#include "platform/qt/Translations.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowHarness.h"
#include "update/Md5.h"
#include "update/ui/CUpdateDlg.h"
#include "web/ui/CHtmlCtrl.h"
#include "web/ui/WebEngine.h"

#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace vp {
namespace {

namespace fs = std::filesystem;
using testing::HttpRoute;
using testing::LoopbackHttpServer;
using testing::ReadFile;
using testing::TempDir;
using testing::WindowHarness;
using testing::WriteFile;

// Marks the end of a run: the button reads 取消 before that, and the modal test polls for this text
// to know when it may send its command.
constexpr const char* kUseNow = "立即使用";

class UpdateDlgTest : public ::testing::Test {
public: // the cases of the tables below prepare the server and the folder
    void SetUp() override {
        ASSERT_NE(server.port(), 0);
        profile.alias = "动图大师";
    }

    std::unique_ptr<CUpdateDlg> makeDialog() {
        auto spawn = [this](const std::string& path, const std::vector<std::string>&) {
            spawned.push_back(path);
            return true;
        };
        return std::make_unique<CUpdateDlg>(server.url("/static/update/"), dir.file("vorplex"),
                                            profile, spawn);
    }
    void serveList(const std::string& body) {
        server.setRoute("/static/update/filelist.json", HttpRoute{.body = body});
    }
    static std::string entry(const std::string& file, const std::string& content) {
        return "{\"FILE\":\"" + file + "\",\"MD5\":\"" + Md5Hex(content) + "\"}";
    }
    // One tick of timer 1 on the manual clock, with the network given a moment in real time.
    void tick() {
        harness.advance(CUpdateDlg::kTimerPeriodMs);
        QTest::qWait(2);
    }
    // Ticks until the run has ended and the dialog shows it (its timer stops then).
    bool tickToEnd(CUpdateDlg& dialog) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (dialog.drivesTheRun() && std::chrono::steady_clock::now() < deadline)
            tick();
        return !dialog.drivesTheRun();
    }

    TempDir dir;
    LoopbackHttpServer server;
    WindowHarness harness;
    GameProfile profile;
    std::vector<std::string> spawned;
};

struct EndCase {
    const char* name;
    std::function<void(UpdateDlgTest&)> setUp;
    UpdateState state;
    const char* status;
    const char* english; // the status line in English
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EndCase. Failure messages then show the case name instead of raw bytes.
void PrintTo(const EndCase& value, std::ostream* out) {
    *out << value.name;
}

class UpdateDlgEndTest : public UpdateDlgTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(UpdateDlgEndTest, ShowsTheEndStateAndOffersToGoOn) {
    GetParam().setUp(*this);
    auto dialog = makeDialog();
    dialog->create();
    EXPECT_EQ(dialog->statusBar().text(), "检查更新");
    EXPECT_EQ(dialog->useButton().text(), "取消");
    ASSERT_TRUE(tickToEnd(*dialog));
    // The run object is still there after the end when the dialog was opened with create(); after
    // doModal() it is null, as the exit test checks.
    ASSERT_NE(dialog->run(), nullptr);
    // The state is compared as well as the text because ListFailed and DownloadFailed show the
    // same status.
    EXPECT_EQ(dialog->run()->state(), GetParam().state);
    EXPECT_EQ(dialog->statusBar().text(), GetParam().status);
    EXPECT_EQ(dialog->useButton().text(), kUseNow);
    // The bar is full in every end state, failures included.
    EXPECT_FLOAT_EQ(dialog->statusBar().progress, 1.0f);
}

// The same run with the program in English: the window's own texts and the run's status lines.
TEST_P(UpdateDlgEndTest, SpeaksEnglishWhenTheProgramDoes) {
    ASSERT_GE(InstallTranslations(Language::English), 1);
    GetParam().setUp(*this);
    auto dialog = makeDialog();
    dialog->create();
    EXPECT_EQ(dialog->statusBar().text(), "Checking for updates");
    EXPECT_EQ(dialog->useButton().text(), "Cancel");
    const bool ended = tickToEnd(*dialog);
    const std::string status = dialog->statusBar().text(), use = dialog->useButton().text();
    InstallTranslations(Language::Chinese);
    ASSERT_TRUE(ended);
    EXPECT_EQ(status, GetParam().english);
    EXPECT_EQ(use, "Use now");
}

INSTANTIATE_TEST_SUITE_P(
    States, UpdateDlgEndTest,
    ::testing::Values(
        EndCase{"UpToDate", [](UpdateDlgTest& t) { t.serveList("[]"); }, UpToDate, "已经是最新版本",
                "Already up to date"},
        EndCase{"ListFailed", [](UpdateDlgTest&) {}, ListFailed, "加载动图.", "Loading GIFs."},
        EndCase{"DownloadFailed",
                [](UpdateDlgTest& t) {
                    t.serveList("[" + UpdateDlgTest::entry("a.txt", "right") + "]");
                    t.server.setRoute("/static/update/a.txt", HttpRoute{.body = "wrong"});
                },
                DownloadFailed, "加载动图.", "Loading GIFs."},
        EndCase{"InstallFailed",
                [](UpdateDlgTest& t) {
                    // Verified in temp/, but its folder is missing here: the copy
                    // fails.
                    fs::create_directories("temp/sub");
                    WriteFile("temp/sub/a.txt", "new");
                    t.serveList("[" + UpdateDlgTest::entry("sub/a.txt", "new") + "]");
                },
                InstallFailed, "安装失败.", "Installation failed."},
        EndCase{"Installed",
                [](UpdateDlgTest& t) {
                    t.serveList("[" + UpdateDlgTest::entry("a.txt", "new") + "]");
                    t.server.setRoute("/static/update/a.txt", HttpRoute{.body = "new"});
                },
                Installed, "升级成功,请重新启动.", "Updated. Please restart."}),
    [](const auto& info) { return std::string(info.param.name); });

// One way to leave the dialog after the run. Command 2 gives result 1 when nothing was installed
// but 2 after an update, so the result depends on the run and not just on the command.
struct ExitCase {
    const char* name;
    bool installed;
    int command; // 2 (the button or Esc), 1006 (close)
    bool escape; // press Esc instead of sending the command
    int result;
    bool restarts;
};

void PrintTo(const ExitCase& value, std::ostream* out) {
    *out << value.name;
}

class UpdateDlgExitTest : public UpdateDlgTest, public ::testing::WithParamInterface<ExitCase> {};

// The modal run as the start-up sees it: OK to go on, Cancel to quit (restarted after an update).
TEST_P(UpdateDlgExitTest, ModalResultAndRestart) {
    const ExitCase& param = GetParam();
    // Known old content, so the check after the run can tell a replaced file from an untouched
    // one.
    WriteFile("vorplex", "old");
    if (param.installed) {
        serveList("[" + entry("vorplex", "new") + "]");
        server.setRoute("/static/update/vorplex", HttpRoute{.body = "new"});
    } else {
        serveList("[]");
    }
    auto dialog = makeDialog();
    // Starts false, so the test also fails if the driver never gets as far as sending Enter.
    bool enterIgnored = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // doModal() blocks the test body, so this callback stands in for tick(): each firing moves
        // the manual clock one period until the button shows that the run has ended.
        if (dialog->useButton().text() != kUseNow) {
            harness.advance(CUpdateDlg::kTimerPeriodMs);
            return;
        }
        // Stopped first so that the exit command is sent once.
        driver.stop();
        dialog->onCommand(1); // Enter does nothing
        enterIgnored = dialog->isVisible();
        if (param.escape) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog.get(), &escape);
        } else {
            dialog->onCommand(param.command);
        }
    });
    driver.start(5);
    QTimer::singleShot(60000, [&] { dialog->endDialog(-1); }); // a hung run fails, not blocks
    EXPECT_EQ(dialog->doModal(), param.result);
    EXPECT_TRUE(enterIgnored);
    EXPECT_EQ(dialog->run(), nullptr);
    EXPECT_EQ(ReadFile("vorplex"), param.installed ? "new" : "old");
    if (param.restarts)
        EXPECT_EQ(spawned, std::vector<std::string>{dir.file("vorplex")});
    else
        EXPECT_TRUE(spawned.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Exits, UpdateDlgExitTest,
    ::testing::Values(ExitCase{"UpToDateGoesOn", false, 2, false, 1, false},
                      ExitCase{"UpToDateEscGoesOn", false, 2, true, 1, false},
                      ExitCase{"InstalledRestartsAndQuits", true, 2, false, 2, true},
                      ExitCase{"CloseButtonQuitsWithoutRestart", true, 1006, false, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With no launcher page configured, the browser control exists but stays hidden, and a whole run
// must not bring up the web engine behind it.
TEST_F(UpdateDlgTest, WithoutLauncherPageTheBrowserIsHiddenAndTheEngineNeverStarts) {
    serveList("[]");
    auto dialog = makeDialog();
    dialog->create();
    EXPECT_EQ(dialog->text(), "动图大师");
    EXPECT_EQ(dialog->size(), QSize(500, 240));
    ASSERT_NE(dialog->browser(), nullptr);
    EXPECT_TRUE(dialog->browser()->isHidden());
    // The browser leaves one pixel on each side (1 + 498 = 499 of 500) and ends at 30 + 176 = 206,
    // two pixels above the status label, which itself ends at 238 of 240.
    EXPECT_EQ(dialog->browser()->geometry(), QRect(1, 30, 498, 176));
    EXPECT_EQ(dialog->controlRect(CUpdateDlg::kStatusLabel), Rect::fromSize(2, 208, 380, 30));
    EXPECT_EQ(dialog->statusBar().textColour, 0x83C02Eu);
    ASSERT_TRUE(tickToEnd(*dialog));
    // The outer browser() is the control, checked above to exist; the inner one is the page view
    // it would hold, still null after the run.
    EXPECT_EQ(dialog->browser()->browser(), nullptr);
    EXPECT_FALSE(WebEngineStarted());
}

} // namespace
} // namespace vp
