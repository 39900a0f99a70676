// The notice that a GIF is ready, against a stand-in notification server on a bus of the test's
// own: what it says and shows, which buttons it offers, what each button does, and when nothing
// is sent at all.
#include "app/GifReadyNotice.h"
#include "gifmaking/ConvertClip.h"
#include "gifmaking/SizeTargeting.h"
#include "platform/qt/Translations.h"
#include "settings/AppPaths.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitForEvents.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace vp {
namespace {

using testing::WaitForEvents;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The image-data hint as a server reads it.
struct SentImage {
    // The stride is the number of bytes from one row to the next.
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray bytes;
};

class FakeNotificationServer : public QDBusVirtualObject {
public:
    explicit FakeNotificationServer(QDBusConnection bus) : m_bus(std::move(bus)) {}

    struct Notice {
        uint id;
        QVariantList args; // app name, replaces id, icon, summary, body, actions, hints, timeout
    };
    std::vector<Notice> notices;

    void invoke(uint id, const QString& key) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, "ActionInvoked");
        signal.setArguments({id, key});
        m_bus.send(signal);
    }
    void close(uint id) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, "NotificationClosed");
        signal.setArguments({id, uint(2)});
        m_bus.send(signal);
    }
    // Gives up the name, as a notification server does when it quits or another replaces it.
    void leave() {
        m_bus.unregisterService(kService);
        m_bus.unregisterObject(kPath);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.member() == QLatin1String("Notify")) {
            // Taken before the push, so the ids run 100, 101, 102 in order of arrival, and
            // notices[n] has id 100 + n.
            const uint id = uint(100 + notices.size());
            notices.push_back({id, message.arguments()});
            m_bus.send(message.createReply(QVariant::fromValue(id)));
        } else { // GetServerInformation, the test's ping
            // The reply has the four strings that GetServerInformation returns; any member other
            // than Notify gets it too.
            m_bus.send(message.createReply(
                QVariantList{QStringLiteral("fake"), QString(), QString(), QString()}));
        }
        // True tells QtDBus that the message was dealt with, so it sends no error reply of its
        // own.
        return true;
    }

private:
    QDBusConnection m_bus;
};

// Unpacks the hint's structure. The reads must follow the order on the wire, where alpha stands
// before bits and channels, unlike in the fields of SentImage.
SentImage imageOf(const QVariantMap& hints) {
    SentImage image;
    const QDBusArgument arg = hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
    arg.beginStructure();
    arg >> image.width >> image.height >> image.stride >> image.alpha >> image.bits >>
        image.channels >> image.bytes;
    arg.endStructure();
    return image;
}

// Gives each test a bus with no notification server on it until startServer runs. The callbacks
// read panelShown and turnedOn when they are called, so a test can flip them between notices, and
// each command leaves a line in done.
class GifReadyNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
        InitStartupDirectory();
        CreateWorkingFolders();
        client = std::make_unique<QDBusConnection>(bus.connect());
        ASSERT_TRUE(client->isConnected());
        notifications = std::make_unique<DesktopNotifications>(*client);
        notice = std::make_unique<GifReadyNotice>(*notifications, QStringLiteral("Vorplex"),
                                                  QStringLiteral("org.vorplex.Vorplex"));
        notice->panelInSight = [this] { return panelShown; };
        notice->enabled = [this] { return turnedOn; };
        notice->copy = [this](const std::string& path) { done.push_back("copy " + path); };
        notice->openFolder = [this](const std::string& path) { done.push_back("open " + path); };
        notice->share = [this](const std::string& path) { done.push_back("share " + path); };
    }
    // The notice holds on to notifications, which was built on the client's connection, so each
    // goes before what it uses.
    void TearDown() override {
        notice.reset();
        notifications.reset();
        client.reset();
    }

    // Starts the stand-in server on the bus.
    void startServer() {
        QDBusConnection serverBus = bus.connect();
        server = std::make_unique<FakeNotificationServer>(serverBus);
        // The object is in place before the name is taken, so a call that finds the service also
        // finds something to answer it.
        ASSERT_TRUE(serverBus.registerVirtualObject(kPath, server.get()));
        ASSERT_TRUE(serverBus.registerService(kService));
    }
    // A finished work "gif/<name>.gif": three 40 x 30 frames of 125 ms.
    static void gifWritten(const std::string& name) {
        ASSERT_TRUE(testing::writeGifOfFrames("temp/" + name + ".clip", "gif/" + name + ".gif",
                                              {testing::screenFrame(40, 30, 0),
                                               testing::screenFrame(40, 30, 1),
                                               testing::screenFrame(40, 30, 2)},
                                              40, 30));
    }
    // Every message sent before it has reached the server and been answered.
    void settle() {
        QDBusMessage ping =
            QDBusMessage::createMethodCall(kService, kPath, kService, "GetServerInformation");
        // D-Bus keeps the order of messages between two connections. The server therefore sees
        // this ping after the notices sent earlier on client, and its reply comes back behind the
        // signals it sent earlier.
        QDBusPendingCall call = client->asyncCall(ping);
        WaitForEvents([&] { return call.isFinished() && notifications->sendingCount() == 0; });
        // One more pass delivers what is still queued, so that a test can then claim that nothing
        // happened.
        QCoreApplication::processEvents();
    }

    testing::TempDir dir;
    testing::PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<DesktopNotifications> notifications;
    std::unique_ptr<GifReadyNotice> notice;
    bool panelShown = false;
    bool turnedOn = true;
    std::vector<std::string> done;
};

TEST_F(GifReadyNoticeTest, SaysTheGifIsReadyWithItsLengthSizePictureAndThreeActions) {
    startServer();
    gifWritten("a");
    const uint64_t bytes = MeasureFile("gif/a.gif");
    ASSERT_GT(bytes, 0u);
    // The text expected below is the kilobyte form, so the file has to stay under one megabyte.
    ASSERT_LT(bytes, 1024u * 1024u);
    ASSERT_TRUE(notice->GifReady("gif/a.gif", QImage()));
    // The server answers from this same event loop, so the notice arrives while the test waits,
    // not during GifReady.
    ASSERT_TRUE(WaitForEvents([&] { return server->notices.size() == 1; }));
    const QVariantList& args = server->notices[0].args;
    EXPECT_EQ(args.value(0).toString(), QStringLiteral("Vorplex"));
    EXPECT_EQ(args.value(1).toUInt(), 0u); // a new notice, replacing none
    EXPECT_EQ(args.value(3).toString(), QStringLiteral("动图已生成"));
    // Three frames of 125 ms round up to one second; the size in whole kilobytes.
    EXPECT_EQ(args.value(4).toString(),
              QStringLiteral("时长:1秒 文件大小:%1K").arg(qulonglong(bytes / 1024)));
    // Pairs of key and label; the key is what ActionInvoked brings back.
    EXPECT_EQ(args.value(5).toStringList(),
              (QStringList{"copy", "复制", "open-folder", "打开文件夹", "share", "分享"}));
    const QVariantMap hints = qdbus_cast<QVariantMap>(args.value(6));
    EXPECT_EQ(hints.value("desktop-entry").toString(), QStringLiteral("org.vorplex.Vorplex"));
    EXPECT_EQ(hints.value("category").toString(), QStringLiteral("transfer.complete"));
    // Without the work's thumbnail, the GIF's first frame: its size and its colours.
    const SentImage image = imageOf(hints);
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.height, 30);
    // 40 pixels of 4 bytes without padding make 160 bytes a row, 4800 for the 30 rows.
    EXPECT_EQ(image.stride, 160);
    EXPECT_TRUE(image.alpha);
    EXPECT_EQ(image.bits, 8);
    EXPECT_EQ(image.channels, 4);
    ASSERT_EQ(image.bytes.size(), 160 * 30);
    const testing::Frame first = testing::screenFrame(40, 30, 0); // BGRA, bottom row first
    const uint8_t* topLeft = first.data() + size_t(29) * 40 * 4;  // the top row's first pixel
    // Red is byte 0 in the hint and byte 2 in the frame, hence 2 - c. Five bits a channel give
    // steps of about 8, which is the tolerance.
    for (int c = 0; c < 3; ++c) // RGBA in the hint; 15-bit colour in the clip
        EXPECT_NEAR(uint8_t(image.bytes[c]), topLeft[2 - c], 8) << c;
    EXPECT_EQ(uint8_t(image.bytes[3]), 255);

    // With the work's thumbnail, that picture.
    QImage thumbnail(20, 10, QImage::Format_RGB32);
    // Three different channel values would show a swap of red and blue, and the 20 x 10 size tells
    // this picture from the GIF's own frame. It never passed through a clip, so the colours must
    // match exactly.
    thumbnail.fill(QColor(200, 10, 20));
    ASSERT_TRUE(notice->GifReady("gif/a.gif", thumbnail));
    ASSERT_TRUE(WaitForEvents([&] { return server->notices.size() == 2; }));
    const SentImage given = imageOf(qdbus_cast<QVariantMap>(server->notices[1].args.value(6)));
    EXPECT_EQ(given.width, 20);
    EXPECT_EQ(given.height, 10);
    ASSERT_EQ(given.bytes.size(), 20 * 10 * 4);
    EXPECT_EQ(uint8_t(given.bytes[0]), 200);
    EXPECT_EQ(uint8_t(given.bytes[1]), 10);
    EXPECT_EQ(uint8_t(given.bytes[2]), 20);
}

// The notice's title, body and actions in the program's language, the actions' keys as they are.
TEST(MakeGifReadyNotice, SpeaksTheProgramsLanguage) {
    struct Case {
        Language language;
        const char* summary;
        const char* body;
        QStringList actions;
    };
    for (const Case& c : {Case{Language::Chinese,
                               "动图已生成",
                               "时长:3秒 文件大小:500K",
                               {"copy", "复制", "open-folder", "打开文件夹", "share", "分享"}},
                          Case{Language::English,
                               "GIF ready",
                               "Length: 3 s  Size: 500 KB",
                               {"copy", "Copy", "open-folder", "Open folder", "share", "Share"}}}) {
        ASSERT_GE(InstallTranslations(c.language), 1);
        GifFacts facts;
        facts.durationMs = 2500;
        facts.bytes = 500 * 1024;
        const DesktopNotice notice = MakeGifReadyNotice(facts, QImage(), "Vorplex", "");
        EXPECT_EQ(notice.summary, c.summary);
        EXPECT_EQ(notice.body, c.body);
        QStringList actions;
        for (const auto& [key, text] : notice.actions)
            actions << key << text;
        EXPECT_EQ(actions, c.actions);
    }
    InstallTranslations(Language::Chinese);
}

// The answers come in another order than the notices, each with a different action, so a mix-up of
// ids, paths or commands would show in done.
TEST_F(GifReadyNoticeTest, EachActionRunsItsCommandForItsOwnGifOnce) {
    startServer();
    gifWritten("a");
    gifWritten("b");
    gifWritten("c");
    for (const char* gif : {"gif/a.gif", "gif/b.gif", "gif/c.gif"})
        ASSERT_TRUE(notice->GifReady(gif, QImage()));
    // The client learns a notice's id from the reply to Notify, so the test waits for three open
    // notices before it answers them by id.
    ASSERT_TRUE(WaitForEvents([&] { return notifications->openCount() == 3; }));
    const uint a = server->notices[0].id, b = server->notices[1].id, c = server->notices[2].id;
    server->invoke(b, "share");
    server->invoke(a, "copy");
    server->invoke(c, "open-folder");
    ASSERT_TRUE(WaitForEvents([&] { return done.size() == 3; }));
    // Sharing gets the path as it was given to GifReady; the other two commands get it through
    // MakeAppPath.
    EXPECT_EQ(done, (std::vector<std::string>{"share gif/b.gif", "copy " + MakeAppPath("gif/a.gif"),
                                              "open " + MakeAppPath("gif/c.gif")}));

    // Answered notices, closed ones and other programs' notices call nothing more.
    ASSERT_TRUE(notice->GifReady("gif/a.gif", QImage()));
    // One and not four: an answered notice no longer counts as open.
    ASSERT_TRUE(WaitForEvents([&] { return notifications->openCount() == 1; }));
    const uint d = server->notices[3].id;
    server->close(d);
    ASSERT_TRUE(WaitForEvents([&] { return notifications->openCount() == 0; }));
    // Two answered notices, the closed one, and 7, which this server never gives out because its
    // ids start at 100.
    for (uint id : {a, b, d, uint(7)})
        server->invoke(id, "copy");
    // Without this wait the count below would be checked before the signals had arrived, and would
    // prove nothing.
    settle();
    EXPECT_EQ(done.size(), 3u);
}

// A server that takes the name after ours counts its notices afresh: its numbers name its own
// notices, so ours are forgotten when the name changes hands and its actions call nothing of
// ours.
TEST_F(GifReadyNoticeTest, AServerThatTookTheNameOverCannotAnswerTheOldNotices) {
    startServer();
    gifWritten("a");
    ASSERT_TRUE(notice->GifReady("gif/a.gif", QImage()));
    ASSERT_TRUE(WaitForEvents([&] { return notifications->openCount() == 1; }));
    const uint shown = server->notices[0].id;
    std::unique_ptr<FakeNotificationServer> gone = std::move(server);
    gone->leave();
    ASSERT_TRUE(WaitForEvents([&] { return notifications->openCount() == 0; }));

    startServer(); // it numbers from the same start
    server->invoke(shown, "copy");
    gone->invoke(shown, "copy"); // no longer the owner of the name
    settle();
    EXPECT_TRUE(done.empty());

    // The new server's own notices answer as before.
    ASSERT_TRUE(notice->GifReady("gif/a.gif", QImage()));
    ASSERT_TRUE(WaitForEvents([&] { return notifications->openCount() == 1; }));
    ASSERT_EQ(server->notices[0].id, shown);
    server->invoke(shown, "share");
    ASSERT_TRUE(WaitForEvents([&] { return done.size() == 1; }));
    EXPECT_EQ(done[0], "share gif/a.gif");
}

// One condition at a time is broken and then restored, so each refusal has a single cause.
TEST_F(GifReadyNoticeTest, NothingIsSentWhileThePanelIsInSightWhenTurnedOffOrWithoutAGif) {
    startServer();
    gifWritten("a");
    panelShown = true;
    EXPECT_FALSE(notice->GifReady("gif/a.gif", QImage()));
    panelShown = false;
    turnedOn = false;
    EXPECT_FALSE(notice->GifReady("gif/a.gif", QImage()));
    turnedOn = true;
    EXPECT_FALSE(notice->GifReady("gif/missing.gif", QImage()));
    // Gives a notice sent by mistake the time to reach the server before the list is checked.
    settle();
    EXPECT_TRUE(server->notices.empty());
    // And the same notice goes out once the panel is out of sight and notices are on.
    EXPECT_TRUE(notice->GifReady("gif/a.gif", QImage()));
    EXPECT_TRUE(WaitForEvents([&] { return server->notices.size() == 1; }));
}

TEST_F(GifReadyNoticeTest, WithoutANotificationServerNothingHappens) {
    gifWritten("a");
    EXPECT_TRUE(notice->GifReady("gif/a.gif", QImage())); // tried; the bus says no one is there
    // The error reply has to end the sending as well. GifReady's true therefore means that the
    // notice was tried, not that it was shown.
    EXPECT_TRUE(WaitForEvents([&] { return notifications->sendingCount() == 0; }));
    EXPECT_EQ(notifications->openCount(), 0u);
    EXPECT_TRUE(done.empty());
}

} // namespace
} // namespace vp
