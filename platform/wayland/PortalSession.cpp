/*
 * Turns the portal's signal-based answers into blocking steps. start() drives the sequence: its
 * first three calls go through State::request(), which waits in a local event loop until a
 * Response, a cancel, a timeout or the portal's disappearance ends it, while the property reads
 * and the last call are plain blocking calls. Answers are gathered in a PortalResponse and handed
 * back as a variant map. State holds the bus, the open session's path and the kind of the last
 * failure; the path is stored before the later steps can fail, because close() needs it to end the
 * session.
 */
#include "platform/wayland/PortalSession.h"

#include "platform/wayland/PortalNames.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace vp {

namespace {

using portal::kPath;
using portal::kRequest;
using portal::kService;

const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

// Sent as persist_mode, and only to a portal of version 4 or later.
constexpr uint32_t kPersistUntilRevoked = 2;
// Bounds a blocking D-Bus call, and also the wait for CreateSession's Response, since no user has
// to answer that one.
constexpr int kCallTimeoutMs = 30000;
// The pause before CreateSession is tried a second time.
constexpr int kBackendRestartMs = 500;
// The dialog waits for the user; a portal that never answers must still not hang us for ever.
constexpr int kDialogTimeoutMs = 10 * 60 * 1000;

// The handle tokens of requests and sessions, never reused in a process: a backend may still keep
// a closed session's object at its path (xdg-desktop-portal-wlr 0.7 does), and then fails to open
// the next session there.
std::atomic<int> g_lastToken{0};

} // namespace

// Catches one request's Response signal.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    // Stays false when the wait ends by cancel, timeout or loss of the portal; request() tells
    // those cases from a real answer by it.
    bool answered = false;
    // Starts non-zero, so an object that has heard nothing does not read as a success.
    uint code = 2;
    QVariantMap results;

public slots:
    // The fields are filled before done() goes out, because done() ends the loop in request(),
    // which then reads them.
    void onResponse(uint response, const QVariantMap& answer) {
        answered = true;
        code = response;
        results = answer;
        emit done();
    }

signals:
    void done();
};

// `problem` is not reset by a success, so it means something only after start() has returned
// false.
struct PortalSession::State {
    explicit State(QDBusConnection connection) : bus(std::move(connection)) {}

    QDBusConnection bus;
    // Empty means there is nothing to close.
    QString session; // the session's object path once created
    CaptureProblem problem = CaptureProblem::None;

    QString requestPath(const QString& token) const { return portal::requestPath(bus, token); }

    // Reads one property of the screen-cast interface. Any failure gives an invalid QVariant,
    // whose toUInt() is 0, so start() sees an unreachable portal as version 0.
    QVariant property(const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get.setArguments({kScreenCast, name});
        const QDBusMessage reply = bus.call(get, QDBus::Block, kCallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    // Sorts a failed call by the end of its D-Bus error name and sets `problem` to match.
    // "org.freedesktop.DBus.Error.ServiceUnknown" gives NoPortal and the missing-portal text;
    // "org.freedesktop.DBus.Error.AccessDenied" gives PortalFailed with the step and the portal's
    // own message.
    std::string replyError(const QDBusMessage& reply, const std::string& step) {
        const QString name = reply.errorName();
        problem = CaptureProblem::NoPortal;
        if (name.endsWith(QLatin1String("ServiceUnknown")) ||
            name.endsWith(QLatin1String("UnknownInterface")) ||
            name.endsWith(QLatin1String("UnknownMethod")) ||
            name.endsWith(QLatin1String("UnknownObject")) ||
            name.endsWith(QLatin1String("NoReply")) ||
            name.endsWith(QLatin1String("Spawn.ChildExited")))
            return PortalMissingMessage();
        problem = CaptureProblem::PortalFailed;
        return "the desktop's screen-cast portal refused " + step + ": " +
               reply.errorMessage().toStdString();
    }

    // Calls `method` with `args` and the options (a handle token added), then waits for the
    // request's Response. False with a message for an error, a cancel or a non-zero response.
    bool request(const QString& method, QVariantList args, QVariantMap options,
                 const std::string& step, int timeoutMs, const std::atomic<uint8_t>* cancel,
                 QVariantMap& results, std::string* error) {
        // The counter is shared with the session tokens. The first CreateSession takes 1 for its
        // session while the options are built and 2 for the request here, so a caller named
        // ":1.42" listens under request/1_42/ for the token ending in 2.
        const QString token = QStringLiteral("vorplex%1").arg(++g_lastToken);
        options.insert(QStringLiteral("handle_token"), token);
        QString path = requestPath(token);
        PortalResponse response;
        // Subscribed first: a quick portal answers before the call itself returns.
        bus.connect(kService, path, kRequest, QStringLiteral("Response"), &response,
                    SLOT(onResponse(uint, QVariantMap)));
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, method);
        args.append(options);
        call.setArguments(args);
        const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
        // Captures `path` by reference, so once the path is replaced below it removes the newer
        // subscription.
        auto unsubscribe = [&] {
            bus.disconnect(kService, path, kRequest, QStringLiteral("Response"), &response,
                           SLOT(onResponse(uint, QVariantMap)));
        };
        if (reply.type() != QDBusMessage::ReplyMessage) {
            unsubscribe();
            *error = replyError(reply, step);
            return false;
        }
        // A reply without a path yields an empty string here, and the predicted path stays in use.
        const QString given = reply.arguments().value(0).value<QDBusObjectPath>().path();
        if (!given.isEmpty() && given != path) {
            // An old portal names its own request object.
            unsubscribe();
            path = given;
            bus.connect(kService, path, kRequest, QStringLiteral("Response"), &response,
                        SLOT(onResponse(uint, QVariantMap)));
        }

        QEventLoop loop;
        std::string failure;
        // The default serves the portal's disappearance, whose handler sets only the text; the
        // other handlers set a kind of their own.
        CaptureProblem kind = CaptureProblem::PortalFailed;
        QObject::connect(&response, &PortalResponse::done, &loop, &QEventLoop::quit);
        // Without the watcher, a portal that crashes with its dialog open would be waited for
        // until the ten minutes are over.
        QDBusServiceWatcher watcher(kService, bus, QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, [&] {
            failure = "the desktop's screen-cast portal stopped during " + step;
            loop.quit();
        });
        // The cancel flag is a bare atomic that cannot wake the event loop, so it is looked at
        // every 50 ms.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (cancel != nullptr && cancel->load(std::memory_order_acquire) != 0) {
                failure = "the recording was stopped before the desktop's dialog was answered";
                kind = CaptureProblem::GivenUp;
                loop.quit();
            }
        });
        poll.start(50);
        // The loop is the timer's context object: when it goes out of scope the pending shot is
        // dropped, and the lambda cannot touch locals that are gone.
        QTimer::singleShot(timeoutMs, &loop, [&] {
            failure = "the desktop's screen-cast portal did not answer (" + step + ")";
            kind = CaptureProblem::NoAnswer;
            loop.quit();
        });
        // Already given up (a stop that came during an earlier step): the dialog is not waited for.
        if (!response.answered && !(cancel != nullptr && cancel->load() != 0))
            loop.exec();
        else if (!response.answered) {
            failure = "the recording was stopped before the desktop's dialog was answered";
            kind = CaptureProblem::GivenUp;
        }
        unsubscribe();
        // What counts is whether an answer came, not what ended the loop: a Response that got in
        // before a cancel or timeout took effect is still used.
        if (!response.answered) {
            // Takes the dialog away; the portal answers nothing more for this request.
            bus.call(
                QDBusMessage::createMethodCall(kService, path, kRequest, QStringLiteral("Close")),
                QDBus::Block, kCallTimeoutMs);
            *error = failure;
            problem = kind;
            return false;
        }
        // Code 1 becomes Cancelled, the user's own refusal; any other non-zero code, such as 2,
        // becomes PortalFailed.
        if (response.code != 0) {
            problem = response.code == 1 ? CaptureProblem::Cancelled : CaptureProblem::PortalFailed;
            *error = PortalResponseMessage(response.code, step);
            return false;
        }
        // Replaces the whole map, so the caller sees this step's results alone. After a failure
        // the map keeps what it held.
        results = response.results;
        return true;
    }
};

namespace {

// Reads a structure of two integers, as in a stream's position or size: (1920, 0) becomes
// Point{1920, 0}. A property that is absent arrives as an invalid QVariant and gives nullopt.
std::optional<Point> pairOf(const QVariant& value) {
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument arg = value.value<QDBusArgument>();
    int a = 0, b = 0;
    arg.beginStructure();
    arg >> a >> b;
    arg.endStructure();
    return Point{a, b};
}

// Unpacks the array of (node id, property map) structures in Start's results. A missing or
// differently typed value gives an empty list, which start() passes on as it is.
std::vector<PortalStream> streamsOf(const QVariant& value) {
    std::vector<PortalStream> streams;
    if (!value.canConvert<QDBusArgument>())
        return streams;
    // A QDBusArgument is read strictly in order, so the begin and end calls must mirror the
    // nesting of the message.
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        PortalStream stream;
        QVariantMap properties;
        arg.beginStructure();
        arg >> stream.nodeId >> properties;
        arg.endStructure();
        stream.position = pairOf(properties.value(QStringLiteral("position")));
        stream.size = pairOf(properties.value(QStringLiteral("size")));
        // Without the property, the stream keeps its default source type.
        if (properties.contains(QStringLiteral("source_type")))
            stream.sourceType = properties.value(QStringLiteral("source_type")).toUInt();
        streams.push_back(stream);
    }
    arg.endArray();
    return streams;
}

} // namespace

PortalSession::PortalSession() : m_state(std::make_unique<State>(QDBusConnection::sessionBus())) {}

PortalSession::PortalSession(const QDBusConnection& bus) : m_state(std::make_unique<State>(bus)) {}

CaptureProblem PortalSession::problem() const {
    return m_state->problem;
}

// May block for up to the call timeout if a session is still open and the portal does not reply.
PortalSession::~PortalSession() {
    close();
}

// Each step needs the one before it, and the first failure ends the run. A failure after
// CreateSession leaves the session open until close() or the destructor. `error` may be null; the
// text then goes into a local string.
bool PortalSession::start(const std::string& restoreToken, const std::atomic<uint8_t>* cancel,
                          bool pointer, const std::string& parentWindow, PortalStartResult& result,
                          int& pipewireFd, std::string* error) {
    State& s = *m_state;
    std::string ignored;
    std::string& why = error != nullptr ? *error : ignored;
    s.problem = CaptureProblem::PortalFailed;
    if (!s.bus.isConnected()) {
        s.problem = CaptureProblem::NoPortal;
        why = "no D-Bus session bus, which the screen-cast portal needs";
        return false;
    }
    const uint32_t version = s.property(QStringLiteral("version")).toUInt();
    if (version == 0) {
        s.problem = CaptureProblem::NoPortal;
        why = PortalMissingMessage();
        return false;
    }

    QVariantMap results;
    // Each run takes a new session token, so the second attempt does not ask for the first one's
    // object path.
    const auto createSession = [&] {
        return s.request(QStringLiteral("CreateSession"), {},
                         {{QStringLiteral("session_handle_token"),
                           QStringLiteral("vorplexsession%1").arg(++g_lastToken)}},
                         "opening a session", kCallTimeoutMs, cancel, results, &why);
    };
    if (!createSession()) {
        // xdg-desktop-portal-gnome 43 ends when a dialog is closed under it; the bus starts it
        // again, and the first request after that fails. Opening a session shows nothing, so
        // it is asked once more after a moment.
        if (s.problem == CaptureProblem::GivenUp)
            return false;
        // A local loop instead of a sleep, so the thread's events are still handled during the
        // pause.
        QEventLoop pause;
        QTimer::singleShot(kBackendRestartMs, &pause, &QEventLoop::quit);
        pause.exec();
        if (!createSession())
            return false;
    }
    s.session = results.value(QStringLiteral("session_handle")).toString();
    if (s.session.isEmpty()) {
        s.problem = CaptureProblem::PortalFailed;
        why = "the desktop's screen-cast portal opened no session";
        return false;
    }

    // `multiple` is false so that the user can share one monitor, not several.
    QVariantMap select{{QStringLiteral("types"), kPortalMonitorSource},
                       {QStringLiteral("multiple"), false}};
    // The pointer drawn in by the desktop when asked for, else left out, as on X11.
    const uint32_t cursorModes = s.property(QStringLiteral("AvailableCursorModes")).toUInt();
    // When no mode is chosen the option is left out, and the portal applies its own default.
    if (const std::optional<uint32_t> mode = ChooseCursorMode(cursorModes, pointer))
        select.insert(QStringLiteral("cursor_mode"), *mode);
    // Older portals do not know these two options. An empty token is not sent, which makes this a
    // first-time request.
    if (version >= 4) {
        select.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        if (!restoreToken.empty())
            select.insert(QStringLiteral("restore_token"), QString::fromStdString(restoreToken));
    }
    const QVariant session = QVariant::fromValue(QDBusObjectPath(s.session));
    if (!s.request(QStringLiteral("SelectSources"), {session}, select, kSelectStep,
                   kDialogTimeoutMs, cancel, results, &why))
        return false;
    // Tied to the window that asked, the dialog opens above it, not behind a full-screen program.
    if (!s.request(QStringLiteral("Start"), {session, QString::fromStdString(parentWindow)}, {},
                   kStartStep, kDialogTimeoutMs, cancel, results, &why))
        return false;
    // The map now holds the results of Start, not those of the earlier steps.
    result.streams = streamsOf(results.value(QStringLiteral("streams")));
    // Cleared first, so a reused result does not carry an old token; an unset one tells the caller
    // that the portal gave none this time.
    result.restoreToken.reset();
    if (results.contains(QStringLiteral("restore_token")))
        result.restoreToken =
            results.value(QStringLiteral("restore_token")).toString().toStdString();

    // This method returns its descriptor in the reply itself, with no request object, so it
    // bypasses request().
    QDBusMessage open = QDBusMessage::createMethodCall(kService, kPath, kScreenCast,
                                                       QStringLiteral("OpenPipeWireRemote"));
    open.setArguments({session, QVariantMap()});
    const QDBusMessage reply = s.bus.call(open, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        why = s.replyError(reply, "opening the stream");
        return false;
    }
    // Duplicating from 3 upwards keeps the copy clear of the standard streams, and close-on-exec
    // keeps it out of programs started later. An invalid or failed copy ends up as -1, tested
    // below.
    const auto fd = reply.arguments().first().value<QDBusUnixFileDescriptor>();
    // The descriptor object closes its copy: keep one of our own.
    pipewireFd = fd.isValid() ? fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
    if (pipewireFd < 0) {
        s.problem = CaptureProblem::StreamFailed;
        why = "the desktop's screen-cast portal gave no PipeWire connection";
        return false;
    }
    return true;
}

// The path is cleared afterwards, so a second call, such as the destructor's after an explicit
// close(), does nothing. The reply is not looked at.
void PortalSession::close() {
    State& s = *m_state;
    if (s.session.isEmpty())
        return;
    s.bus.call(QDBusMessage::createMethodCall(kService, s.session,
                                              QStringLiteral("org.freedesktop.portal.Session"),
                                              QStringLiteral("Close")),
               QDBus::Block, kCallTimeoutMs);
    s.session.clear();
}

} // namespace vp

#include "PortalSession.moc"
