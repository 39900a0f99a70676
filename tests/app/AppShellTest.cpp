#include "app/ui/CMainFrame.h"
#include "app/ui/CVorplexApp.h"
#include "app/ui/ExitSignals.h"
#include "app/ui/SingleInstance.h"
#include "platform/qt/Translations.h"
#include "settings/AppPaths.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitForEvents.h"
#include "tests/support/WindowHarness.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QLocalSocket>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vp {
namespace {

using testing::TempDir;
using testing::WaitForEvents;
using testing::WindowHarness;
using testing::WriteFile;

// How often each replaced part ran. The parts keep a reference to it, so it has to be declared
// before the application and outlive it.
struct Calls {
    int setUp = 0;
    int update = 0;
    int saved = 0;
    int stopped = 0;
};

// The defaults describe a build without a server, where the update dialog must not run. Passing
// true and false gives a configured server whose dialog tells the start to stop.
AppParts partsCounting(Calls& calls, bool serverConfigured = false, bool updateGoesOn = true) {
    AppParts parts;
    // The two flags are captured by value because the callbacks run after this function has
    // returned; only calls is held by reference.
    parts.updateServerConfigured = [serverConfigured] { return serverConfigured; };
    parts.runUpdateDialog = [&calls, updateGoesOn](const std::string&, std::function<void()>) {
        ++calls.update;
        return updateGoesOn;
    };
    parts.setUpRecorder = [&calls](CMainFrame&) { ++calls.setUp; };
    parts.saveSettings = [&calls] { ++calls.saved; };
    parts.stopWork = [&calls] { ++calls.stopped; };
    return parts;
}

// A second start in one process is refused, so the test that starts the application object must
// be the first to ask.
TEST(CVorplexApp, StartsHiddenWithItsFoldersProfileAndOneRecorderSetUp) {
    TempDir dir;
    Calls calls;
    CVorplexApp app("/usr/bin/vorplex", partsCounting(calls));
    ASSERT_TRUE(app.InitInstance());

    for (const char* folder : {"movies", "gif", "temp"})
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_EQ(StartupDirectory(), dir.path().string());
    EXPECT_EQ(app.profile().alias, "Vorplex"); // the default profile was written and read
    EXPECT_TRUE(std::filesystem::exists("Game.ini"));
    EXPECT_EQ(calls.update, 0); // no server: no update dialog
    EXPECT_EQ(calls.setUp, 1);

    CMainFrame* frame = app.mainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->text(), "Vorplex V0.1");
    EXPECT_EQ(frame->size(), QSize(1000, 660));
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    ASSERT_NE(frame->trayIcon(), nullptr);
    EXPECT_EQ(frame->trayIcon()->toolTip(), "Vorplex");
    EXPECT_TRUE(app.instance()->isListening());

    // The tray's left click shows the panel again; the overlay thread has learnt there is none.
    frame->onTrayActivated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(calls.setUp, 2);
    EXPECT_TRUE(WaitForEvents([&] { return !app.overlay().threadRunning(); }));
    EXPECT_FALSE(app.overlay().holdsOverlay());

    // "退出" closes the frame, which removes the tray icon and ends the event loop.
    app.Quit();
    WindowHarness::processEvents();
    EXPECT_EQ(frame->trayIcon(), nullptr);
    app.ExitInstance();
    EXPECT_EQ(calls.stopped, 1);
    EXPECT_FALSE(app.instance()->isListening());

    // Another start in this process is refused from now on.
    Calls again;
    CVorplexApp second("/usr/bin/vorplex", partsCounting(again));
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(again.setUp, 0);
    second.ExitInstance();
}

// A configured server brings up the update dialog, and its false result must make InitInstance
// fail before the frame and the recorder exist.
TEST(CVorplexApp, ACancelledUpdateEndsTheStartBeforeAnyWindow) {
    TempDir dir;
    Calls calls;
    CVorplexApp app("/usr/bin/vorplex", partsCounting(calls, true, false));
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(calls.update, 1);
    EXPECT_EQ(calls.setUp, 0);
    EXPECT_EQ(app.mainFrame(), nullptr);
    // Called after a failed start too, so ExitInstance has to cope with a main frame that was
    // never made.
    app.ExitInstance();
}

// The update dialog receives a callback to run before it starts the new copy. If that callback did
// not release the name, the new copy would find another instance running and give up its own
// start.
TEST(CVorplexApp, TheRunningInstanceLetsGoOfItsNameBeforeARestart) {
    TempDir dir;
    Calls calls;
    AppParts parts = partsCounting(calls, true, false);
    bool secondStartClaims = false;
    // Replaces the counting dialog and plays the new copy: once beforeRestart has run, a second
    // claim on the same data folder must come out First, although the old application object still
    // exists.
    parts.runUpdateDialog = [&](const std::string& programPath,
                                std::function<void()> beforeRestart) {
        EXPECT_EQ(programPath, "/opt/vorplex");
        beforeRestart();
        SingleInstance newCopy(StartupDirectory());
        secondStartClaims = newCopy.claim() == SingleInstance::Claim::First;
        // Ends this start as a cancelled update does, so no window follows.
        return false;
    };
    CVorplexApp app("/opt/vorplex", std::move(parts));
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(app.instance()->isListening());
    EXPECT_TRUE(secondStartClaims);
    app.ExitInstance();
}

// A Game.ini already in the folder must be read and not overwritten with the default profile,
// whose alias is "Vorplex". The frame's title is the alias with " V0.1" behind it.
TEST(CVorplexApp, AnExistingProfileNamesTheProgram) {
    TempDir dir;
    WriteFile("Game.ini", "[main]\nalias=动图录像\n");
    Calls calls;
    CVorplexApp app("", partsCounting(calls));
    // Run alone the start succeeds; after another test started in this process it ends after the
    // profile was read. Either way the profile names the program.
    if (app.InitInstance()) {
        EXPECT_EQ(app.mainFrame()->text(), "动图录像 V0.1");
    }
    EXPECT_EQ(app.profile().alias, "动图录像");
    app.ExitInstance();
}

TEST(CVorplexApp, AProfilePageThatIsNoWebAddressIsDroppedWithAMessage) {
    TempDir dir;
    WriteFile("Game.ini", "[main]\nalias=V\n[launcher]\nurl -oProxyCommand\n"
                          "[tieba]\nurl file:///etc/passwd\n");
    Calls calls;
    AppParts parts = partsCounting(calls);
    std::vector<std::string> problems;
    parts.reportProblem = [&problems](const std::string& problem) { problems.push_back(problem); };
    CVorplexApp app("", std::move(parts));
    app.InitInstance(); // the profile is read whether or not the process started already
    EXPECT_EQ(app.profile().launcherUrl, "");
    EXPECT_EQ(app.profile().tiebaUrl, "");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("file:///etc/passwd"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("-oProxyCommand"), std::string::npos) << problems[0];
    app.ExitInstance();
}

// The data folder is the identity of an instance: the same path competes for one name, another
// path has its own. A claim without an argument asks the running instance to show its panel.
TEST(SingleInstance, ALaterStartAsksTheRunningOneForItsPanelAndGetsTheNameAfterRelease) {
    TempDir dir;
    SingleInstance first(dir.path().string());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    int shows = 0;
    first.onShowRequest = [&shows] { ++shows; };

    SingleInstance second(dir.path().string());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::AnotherRuns);
    // The request reaches the first instance through the event loop, so the count cannot be relied
    // on right after the claim.
    EXPECT_TRUE(WaitForEvents([&] { return shows == 1; }));
    EXPECT_FALSE(second.isListening());

    // Another data folder is another program.
    TempDir other;
    SingleInstance elsewhere(other.path().string());
    EXPECT_EQ(elsewhere.claim(), SingleInstance::Claim::First);

    first.release();
    SingleInstance third(dir.path().string());
    EXPECT_EQ(third.claim(), SingleInstance::Claim::First);
    // The third start became the first itself and had nobody to ask, so the count stays at 1.
    EXPECT_EQ(shows, 1);
}

TEST(SingleInstance, AToggleStartHandsTheToggleToTheRunningOne) {
    TempDir dir;
    SingleInstance first(dir.path().string());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    int shows = 0, toggles = 0;
    first.onShowRequest = [&shows] { ++shows; };
    first.onToggleRequest = [&toggles] { ++toggles; };

    // Each pass is a separate start with its own object, so the running instance must go on
    // listening after it has served a toggle.
    for (int expected : {1, 2}) {
        SingleInstance toggler(dir.path().string());
        EXPECT_EQ(toggler.claim(InstanceRequest::Toggle), SingleInstance::Claim::AnotherRuns);
        EXPECT_TRUE(WaitForEvents([&] { return toggles == expected; }));
    }
    // A plain start after two toggles must still mean show; the kind of request belongs to each
    // claim and is not remembered.
    SingleInstance shower(dir.path().string());
    EXPECT_EQ(shower.claim(), SingleInstance::Claim::AnotherRuns);
    EXPECT_TRUE(WaitForEvents([&] { return shows == 1; }));
    EXPECT_EQ(toggles, 2);
}

// `vorplex --pause` and `vorplex --cancel` reach the running one as its own handlers; with none
// running they start nothing and leave the name free.
TEST(SingleInstance, PauseAndCancelStartsHandTheirRequestToTheRunningOne) {
    TempDir dir;
    {
        // The inner block destroys this application before the next instance claims the same data
        // folder.
        CVorplexApp lonely("", {}, InstanceRequest::Cancel);
        EXPECT_FALSE(lonely.InitInstance());
        ASSERT_NE(lonely.instance(), nullptr);
        // Not listening means the name was not kept, which the First claim below confirms.
        EXPECT_FALSE(lonely.instance()->isListening());
    }
    SingleInstance first(dir.path().string());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    std::vector<std::string> heard;
    first.onToggleRequest = [&heard] { heard.push_back("toggle"); };
    first.onPauseRequest = [&heard] { heard.push_back("pause"); };
    first.onCancelRequest = [&heard] { heard.push_back("cancel"); };
    for (InstanceRequest request :
         {InstanceRequest::Pause, InstanceRequest::Cancel, InstanceRequest::Pause}) {
        // Taken before the claim, so that the wait ends when this request has added its one entry.
        const size_t before = heard.size();
        SingleInstance later(dir.path().string());
        EXPECT_EQ(later.claim(request), SingleInstance::Claim::AnotherRuns);
        EXPECT_TRUE(WaitForEvents([&] { return heard.size() == before + 1; }));
    }
    // Compares the whole list, so a request given to the wrong handler, heard twice or out of
    // order fails here.
    EXPECT_EQ(heard, (std::vector<std::string>{"pause", "cancel", "pause"}));
}

// The line break is what marks a request as complete: "cancel" without it may be the start of
// something longer and gives no request. Text behind the break and a different case are refused as
// well.
TEST(SingleInstance, OnlyAWholeKnownLineIsARequest) {
    const struct {
        const char* line;
        std::optional<InstanceRequest> request;
    } cases[] = {
        {"show\n", InstanceRequest::Show},
        {"toggle\n", InstanceRequest::Toggle},
        {"pause\n", InstanceRequest::Pause},
        {"cancel\n", InstanceRequest::Cancel},
        {"cancel", std::nullopt},
        {"pause\nx", std::nullopt},
        {"toggle", std::nullopt}, // cut short
        {"Toggle\n", std::nullopt},
        {"togglex", std::nullopt}, // the first bytes of a longer word
        {"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseInstanceRequest(c.line), c.request) << c.line;
    // The sending and the reading side must agree: the line made for each request has to parse
    // back to the same request.
    for (InstanceRequest request : {InstanceRequest::Show, InstanceRequest::Toggle,
                                    InstanceRequest::Pause, InstanceRequest::Cancel})
        EXPECT_EQ(ParseInstanceRequest(InstanceRequestLine(request)), request);
}

// What arrives on the socket decides; a stranger's bytes or a request sent in pieces too.
TEST(SingleInstance, TheRunningOneActsOnlyOnAKnownRequest) {
    TempDir dir;
    SingleInstance first(dir.path().string());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    int shows = 0, toggles = 0;
    first.onShowRequest = [&shows] { ++shows; };
    first.onToggleRequest = [&toggles] { ++toggles; };
    // Returns nothing because a failed ASSERT leaves the enclosing function with a plain return.
    // It therefore ends only this lambda; the test is marked as failed but goes on.
    const auto send = [&](const std::vector<QByteArray>& pieces) {
        QLocalSocket peer;
        peer.connectToServer(QString::fromStdString(first.socketPath()));
        ASSERT_TRUE(peer.waitForConnected(1000));
        for (const QByteArray& piece : pieces) {
            peer.write(piece);
            ASSERT_TRUE(peer.waitForBytesWritten(1000));
            // Lets the running instance read this piece before the next is written; otherwise
            // "tog" and "gle\n" could arrive as one.
            WindowHarness::processEvents();
        }
        peer.disconnectFromServer();
    };
    // A complete line, but an unknown word. Had it or the next one been taken for a toggle, the
    // counts at the end would be too high.
    send({"togglex\n"});
    send({"stop\n"});
    send({"tog", "gle\n"}); // one request in two writes
    EXPECT_TRUE(WaitForEvents([&] { return toggles == 1; }));
    send({"show\ntoggle\n"}); // one request per connection: the second line is not read
    EXPECT_TRUE(WaitForEvents([&] { return shows == 1; }));
    // One more round of events, so that a second line wrongly acted on would show up in the
    // counts.
    WindowHarness::processEvents();
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(shows, 1);
}

// A file at the socket's path with nobody listening behind it must be replaced, or a killed
// program would keep its data folder blocked.
TEST(SingleInstance, ASocketLeftByADeadProgramDoesNotBlockTheStart) {
    TempDir dir;
    const std::string path = InstanceSocketPath(dir.path().string());
    SingleInstance instance(dir.path().string());
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::First); // makes the socket's folder
    // Gives the name back first, so the file written next is all that stands in the way of the new
    // claim.
    instance.release();
    WriteFile(path, ""); // what remains when a program is killed
    SingleInstance next(dir.path().string());
    EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
}

// Runs the test with the environment's runtime and temporary folders replaced, then restores them.
class InstancePlaces {
public:
    // A null runtime removes XDG_RUNTIME_DIR for the test instead of setting it to an empty text.
    InstancePlaces(const char* runtime, const std::string& temporary) {
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
            const char* value = std::getenv(name);
            // Copied into a string, because the pointer from getenv may no longer be valid once
            // setenv changes the variable.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        if (runtime)
            ::setenv("XDG_RUNTIME_DIR", runtime, 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("TMPDIR", temporary.c_str(), 1);
    }
    // Declared after the temporary folders in the tests, the object is destroyed before them, so
    // the variables stop naming those folders before they go.
    ~InstancePlaces() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // Name and former value; nullopt means the variable was not set and has to be removed again,
    // which differs from an empty value.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Without XDG_RUNTIME_DIR the socket's folder is made directly under TMPDIR. Since others can
// create entries there too, claim must check what it finds under that name and answer Failed
// rather than use a folder that is open to others or a link.
TEST(SingleInstance, WithoutARuntimeFolderTheSocketLivesInAPrivateFolderOfTheUsersOwn) {
    TempDir data;
    TempDir shared; // stands for /tmp, where every user writes
    InstancePlaces places(nullptr, shared.path().string());
    // Asked for only after the environment was replaced, since the path depends on it.
    const std::string path = InstanceSocketPath(data.path().string());
    const std::string folder = std::filesystem::path(path).parent_path().string();
    ASSERT_EQ(std::filesystem::path(folder).parent_path(), shared.path());
    {
        // The block ends the instance before the folder is tampered with, so the later failures
        // come from the folder and not from a name still in use.
        SingleInstance instance(data.path().string());
        ASSERT_EQ(instance.claim(), SingleInstance::Claim::First);
        struct stat info = {};
        // lstat looks at the entry itself; stat would follow a link and describe its target.
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask keeps the permission bits only: 0700 leaves group and others without any
        // access.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());
    }
    // A folder others may write into, or one that is no folder of ours, is not used at all.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_EQ(SingleInstance(data.path().string()).claim(), SingleInstance::Claim::Failed);
    // The real folder has to go first, as a link cannot be created under a name that exists.
    std::filesystem::remove_all(folder);
    // The link leads to a real directory, so a check that followed links would accept it. The last
    // expectation makes sure no socket was created behind the link.
    std::filesystem::create_directory_symlink(data.path(), folder);
    EXPECT_EQ(SingleInstance(data.path().string()).claim(), SingleInstance::Claim::Failed);
    EXPECT_FALSE(
        std::filesystem::exists(data.file(std::filesystem::path(path).filename().string())));
}

// A child process listens as another user at the very path this instance would use. claim must
// notice whose socket it is and send nothing to it; the pipe tells the test what the child saw.
TEST(SingleInstance, AnotherUsersSocketInItsPlaceIsNoRunningInstance) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    TempDir data;
    TempDir runtime;
    // Open to everybody, so that the child can create its socket here after it has given up root.
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0777), 0);
    InstancePlaces places(runtime.path().c_str(), runtime.path().string());
    const std::string path = InstanceSocketPath(data.path().string());
    // The child writes "r" once it listens and "s" whenever it has read bytes from a connection.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never returns into the test: it leaves by _exit or is killed, so its copies of the
    // TempDir objects do not delete the folders still in use. It changes the group before the
    // user, because without root it could no longer change the group.
    if (child == 0) {
        // Only system calls here: the test process has threads.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::chmod(path.c_str(), 0777) != 0 || ::listen(listener, 8) != 0)
            ::_exit(3);
        // Sent only after listen has succeeded, so the claim below meets a socket that accepts
        // connections.
        [[maybe_unused]] ssize_t told = ::write(ready[1], "r", 1);
        for (;;) {
            const int connection = ::accept(listener, nullptr, nullptr);
            char request[8];
            while (connection >= 0 && ::read(connection, request, sizeof request) > 0)
                [[maybe_unused]] ssize_t echoed = ::write(ready[1], "s", 1);
            ::close(connection);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    // Waits until the child listens. Our own write end is closed by now, so if the child fails
    // early the read returns 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // Not First, because the place is taken, and not AnotherRuns, because the listener is a
    // stranger. Once the child is killed and reaped, the read at the end returns 0 only if the
    // pipe holds no "s".
    EXPECT_EQ(SingleInstance(data.path().string()).claim(), SingleInstance::Claim::Failed);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The other user's program was never asked for anything.
    EXPECT_EQ(::read(ready[0], &byte, 1), 0);
    ::close(ready[0]);
}

// A connection to the socket of `path` from a process without Qt: system calls only.
int connectRaw(const std::string& path, bool nonBlocking) {
    const int fd =
        ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    errno = error;
    return -1;
}

int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST(SingleInstance, AConnectionThatSendsNothingIsDroppedAfterItsDeadline) {
    TempDir dir;
    SingleInstance first(dir.path().string());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    const int idle = connectRaw(first.socketPath(), false);
    ASSERT_GE(idle, 0);
    QElapsedTimer held;
    held.start();
    bool closed = false;
    EXPECT_TRUE(WaitForEvents([&] {
        pollfd wait = {idle, POLLIN, 0};
        char byte = 0;
        closed = ::poll(&wait, 1, 0) == 1 && ::recv(idle, &byte, 1, MSG_DONTWAIT) == 0;
        return closed;
    }));
    EXPECT_GE(held.elapsed(), SingleInstance::kRequestDeadlineMs / 2);
    ::close(idle);
    EXPECT_TRUE(first.isListening());
}

// Idle peers by the hundred, against a program that has few descriptors to spare: the guard holds
// only a few of them at a time, keeps listening when an accept fails, and a later start still
// reaches it.
TEST(SingleInstance, ManyIdleConnectionsUnderALowDescriptorLimitLeaveTheGuardWorking) {
    constexpr int kIdlePeers = 130;
    TempDir dir;
    SingleInstance first(dir.path().string());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    int shows = 0;
    first.onShowRequest = [&shows] { ++shows; };

    int report[2], hold[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const std::string path = first.socketPath();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the test process has threads.
        ::close(report[0]);
        ::close(hold[1]);
        unsigned char connected = 0;
        for (int i = 0; i < kIdlePeers; ++i) {
            // A full queue of waiting connections is tried again; a refusal ends the crowd.
            int fd = -1;
            for (int tries = 0; tries < 20000 && fd < 0; ++tries) {
                fd = connectRaw(path, true);
                if (fd < 0 && errno != EAGAIN)
                    break;
                if (fd < 0)
                    ::usleep(1000);
            }
            if (fd < 0)
                break;
            ++connected; // and kept open, saying nothing
        }
        [[maybe_unused]] ssize_t told = ::write(report[1], &connected, 1);
        char byte = 0;
        [[maybe_unused]] ssize_t held = ::read(hold[0], &byte, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(hold[0]);

    // The running program's descriptors: a few more than it has open now, far fewer than peers.
    rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = rlim_t(openDescriptors() + 32);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    unsigned char connected = 0;
    const bool reported = WaitForEvents(
        [&] {
            pollfd wait = {report[0], POLLIN, 0};
            return ::poll(&wait, 1, 0) == 1;
        },
        std::chrono::seconds(60));
    if (reported) {
        EXPECT_EQ(::read(report[0], &connected, 1), 1);
    }
    // Every waiting connection accepted, and the idle ones' deadline passed.
    WaitForEvents([] { return false; },
                  std::chrono::milliseconds(SingleInstance::kRequestDeadlineMs + 500));
    const bool listening = first.isListening();
    SingleInstance second(dir.path().string());
    const SingleInstance::Claim claimed = second.claim();
    const bool shown = WaitForEvents([&] { return shows == 1; });
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ::close(hold[1]);
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);

    ASSERT_TRUE(reported);
    EXPECT_EQ(connected, kIdlePeers);
    EXPECT_TRUE(listening);
    EXPECT_EQ(claimed, SingleInstance::Claim::AnotherRuns);
    EXPECT_TRUE(shown);
}

TEST(SingleInstance, ASecondProgramOnTheFolderIsRefusedByTheLockWhenTheSocketIsGone) {
    TempDir dir;
    SingleInstance first(dir.path().string());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    ASSERT_EQ(::unlink(first.socketPath().c_str()), 0); // whatever took it away
    SingleInstance second(dir.path().string());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::FolderInUse);
    EXPECT_FALSE(second.isListening());

    // The program itself says so and does not start.
    Calls calls;
    AppParts parts = partsCounting(calls);
    std::vector<std::string> problems;
    parts.reportProblem = [&problems](const std::string& problem) { problems.push_back(problem); };
    CVorplexApp refused("", std::move(parts));
    EXPECT_FALSE(refused.InitInstance());
    EXPECT_EQ(calls.setUp, 0);
    EXPECT_EQ(refused.mainFrame(), nullptr);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("数据文件夹"), std::string::npos) << problems[0];
    refused.ExitInstance();

    // Once the first lets go, the folder is free whatever is left at the socket's place.
    first.release();
    SingleInstance third(dir.path().string());
    EXPECT_EQ(third.claim(), SingleInstance::Claim::First);
}

TEST(ExitSignals, TheHandlerLeavesErrnoAsItFoundIt) {
    int arrived = 0;
    ExitSignals exits([&arrived](int) { ++arrived; });
    // Raised faster than the event loop reads them, the signals fill the pipe, and from then on
    // the handler's write fails: the interrupted code must still find its own errno.
    for (int i = 0; i < (1 << 17); ++i) {
        // EDOM is not an error that write reports, so a changed value would be noticed. The loop
        // raises 131072 signals, more than the 65536 bytes a Linux pipe holds by default even at
        // one byte each.
        errno = EDOM;
        ::raise(SIGTERM);
        // raise returns only after the handler has run in this thread, so errno is compared right
        // behind each signal.
        ASSERT_EQ(errno, EDOM) << "after " << i << " raised";
    }
    // More than zero and no exact number, as signals that found the pipe full are lost. One that
    // arrives is enough to end the program.
    EXPECT_TRUE(WaitForEvents([&arrived] { return arrived > 0; }));
}

// With recordingRuns not set the menu has just its two fixed entries.
TEST(CMainFrame, TheTrayMenuOffersShowAndQuit) {
    CMainFrame frame("Vorplex");
    frame.Create();
    int shows = 0;
    bool closed = false;
    frame.showPanel = [&shows] { ++shows; };
    frame.onClosed = [&closed] { closed = true; };

    frame.onTrayActivated(QSystemTrayIcon::MiddleClick); // another button
    EXPECT_EQ(frame.openMenu(), nullptr);
    frame.onTrayActivated(QSystemTrayIcon::Context);
    QMenu* menu = frame.openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "弹出");
    EXPECT_EQ(menu->actions()[1]->text(), "退出");

    menu->actions()[0]->trigger();
    WindowHarness::processEvents();
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(closed);
    // The menu is used a second time, so handling its first entry must not have destroyed it.
    menu->actions()[1]->trigger();
    WindowHarness::processEvents();
    EXPECT_TRUE(closed);
    EXPECT_EQ(frame.trayIcon(), nullptr);
}

// While a recording runs the menu also offers to throw it away.
TEST(CMainFrame, TheTrayMenuOffersToCancelARunningRecording) {
    CMainFrame frame("Vorplex");
    frame.Create();
    // Captured by reference, so the test can end the recording between two openings of the menu.
    bool runs = true;
    int cancels = 0;
    frame.recordingRuns = [&runs] { return runs; };
    frame.cancelRecording = [&cancels] { ++cancels; };
    frame.onTrayActivated(QSystemTrayIcon::Context);
    QMenu* menu = frame.openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "弹出");
    EXPECT_EQ(menu->actions()[1]->text(), "取消录像");
    EXPECT_EQ(menu->actions()[2]->text(), "退出");
    menu->actions()[1]->trigger();
    WindowHarness::processEvents();
    EXPECT_EQ(cancels, 1);
    // Closed before the next opening, so that openMenu then returns a newly built menu: three
    // entries while recording, two afterwards.
    menu->close();
    WindowHarness::processEvents();

    runs = false;
    frame.onTrayActivated(QSystemTrayIcon::Context);
    ASSERT_NE(frame.openMenu(), nullptr);
    EXPECT_EQ(frame.openMenu()->actions().size(), 2);
    frame.openMenu()->close();
    WindowHarness::processEvents();
}

TEST(CMainFrame, TheTraySaysWhileARecordingRuns) {
    CMainFrame frame("Vorplex");
    frame.Create();
    // Both states are drawn at the same 32 x 32 size, so the images can be compared pixel by
    // pixel.
    const QImage idle = frame.trayIcon()->icon().pixmap(32, 32).toImage();
    frame.ShowRecordingState(true);
    EXPECT_EQ(frame.trayIcon()->toolTip(), "Vorplex - 录像中");
    const QImage recording = frame.trayIcon()->icon().pixmap(32, 32).toImage();
    // An icon may deliver a smaller pixmap than asked for; the size is checked before pixel (24,
    // 24) is read.
    ASSERT_EQ(recording.size(), QSize(32, 32));
    // A red dot at the lower right corner, over the icon.
    EXPECT_EQ(QColor(recording.pixel(24, 24)), QColor(Qt::red));
    EXPECT_NE(recording, idle);

    frame.ShowRecordingState(false);
    EXPECT_EQ(frame.trayIcon()->toolTip(), "Vorplex");
    EXPECT_EQ(frame.trayIcon()->icon().pixmap(32, 32).toImage(), idle);

    // A long display name is cut so that the state still fits the tip's 127 bytes.
    CMainFrame named(std::string(200, 'x'));
    named.Create();
    named.ShowRecordingState(true);
    const std::string tip = named.trayIcon()->toolTip().toStdString();
    EXPECT_LE(tip.size(), CMainFrame::kTipMaxBytes);
    // The state takes 12 bytes: three for " - " and three for each of the three characters. With a
    // limit of 127 at most 115 of the 200 name bytes can stay.
    EXPECT_EQ(tip.substr(tip.size() - 12), " - 录像中");
}

// The tray's menu and tooltip, made after the language is chosen, in each language.
TEST(CMainFrame, TheTraySpeaksTheProgramsLanguage) {
    struct Case {
        Language language;
        QStringList menu; // while a recording runs
        const char* recordingTip;
    };
    for (const Case& c : {Case{Language::Chinese, {"弹出", "取消录像", "退出"}, "Vorplex - 录像中"},
                          Case{Language::English,
                               {"Show panel", "Cancel recording", "Quit"},
                               "Vorplex - recording"}}) {
        ASSERT_GE(InstallTranslations(c.language), 1);
        CMainFrame frame("Vorplex");
        frame.Create();
        frame.recordingRuns = [] { return true; };
        frame.onTrayActivated(QSystemTrayIcon::Context);
        QMenu* menu = frame.openMenu();
        ASSERT_NE(menu, nullptr);
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text();
        EXPECT_EQ(texts, c.menu);
        menu->close();
        WindowHarness::processEvents();
        frame.ShowRecordingState(true);
        EXPECT_EQ(frame.trayIcon()->toolTip(), c.recordingTip);
        // A long name still leaves room for the state in either language.
        CMainFrame named(std::string(200, 'x'));
        named.Create();
        named.ShowRecordingState(true);
        const std::string tip = named.trayIcon()->toolTip().toStdString();
        EXPECT_LE(tip.size(), CMainFrame::kTipMaxBytes);
        EXPECT_TRUE(tip.ends_with(std::string(c.recordingTip).substr(7))) << tip;
    }
    InstallTranslations(Language::Chinese);
}

// The limit counts bytes, not characters, and the result may be shorter than it: a limit of 3
// falls inside 录, so only "a" is left, while 4 has room for both. Plain ASCII is cut exactly at
// the limit.
TEST(CutUtf8, NeverSplitsACharacter) {
    EXPECT_EQ(CutUtf8("Vorplex", 127), "Vorplex");
    EXPECT_EQ(CutUtf8("abc", 2), "ab");
    EXPECT_EQ(CutUtf8("a录像", 3), "a"); // 录 takes bytes 1..3
    EXPECT_EQ(CutUtf8("a录像", 4), "a录");
    EXPECT_EQ(CutUtf8(std::string(200, 'x'), CMainFrame::kTipMaxBytes).size(), 127u);
}

} // namespace
} // namespace vp
