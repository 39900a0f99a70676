// Waiting on the browser engine and reading the clipboard from another X client, for the
// browser window tests. Every wait spins the event loop with a generous deadline, so a slow
// machine waits longer instead of failing.
#pragma once

#include "web/ui/CHtmlCtrl.h"

#include <QByteArray>
#include <QProcess>
#include <QTest>
#include <QVariant>

#include <functional>
#include <optional>
#include <string>

namespace vp::testing {

constexpr int kWaitMs = 60000;

inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// The result of a script in the control's page, once it has come back.
inline std::optional<QVariant> Evaluate(CHtmlCtrl& control, const std::string& script) {
    bool done = false;
    QVariant value;
    control.runScript(script, [&](const QVariant& result) {
        value = result;
        done = true;
    });
    if (!WaitFor([&] { return done; }))
        return std::nullopt;
    return value;
}

// Waits until the page's script gives true.
inline bool WaitForScript(CHtmlCtrl& control, const std::string& script) {
    return WaitFor([&] {
        std::optional<QVariant> value = Evaluate(control, script);
        return value && value->toBool();
    });
}

// What a second X client reads from the clipboard for `target` (xclip, run without blocking
// this process's event loop, which must answer it); nullopt when it fails.
inline std::optional<QByteArray> ReadClipboard(const QString& target) {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
    if (!xclip.waitForStarted(kWaitMs))
        return std::nullopt;
    if (!WaitFor([&] { return xclip.state() == QProcess::NotRunning; }))
        return std::nullopt;
    if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
        return std::nullopt;
    return xclip.readAllStandardOutput();
}

} // namespace vp::testing
