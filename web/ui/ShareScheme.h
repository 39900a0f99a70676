// Serves the share browser's "vorplex-share:" addresses: the viewer page from its file and the one
// GIF the share window was last asked to show, nothing else. Local pages may not read other
// files, so this is the only way the page reaches its picture, and it reaches no other file.
// The scheme is registered with the browser engine before its first profile exists; the handler
// is installed on the profile of the share browser. User-interface thread only.
#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include <string>

class QWebEngineProfile;

namespace vp {

// Registers the scheme; called once before the engine starts (PrepareWebEngine does).
void RegisterShareScheme();

// Installs the handler on the profile (once per profile).
void InstallShareScheme(QWebEngineProfile* profile);

// What the scheme serves from now on: the page file and the GIF, both absolute paths; an empty
// path serves nothing in its place.
void ServeShareFiles(const std::string& pagePath, const std::string& gifPath);

// Set on the share browser's page: every request that is not for a share address is blocked, so
// the viewer page reaches no server and no other file, whatever it holds.
class ShareRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

} // namespace vp
