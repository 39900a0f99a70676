#include "web/ui/ShareScheme.h"

#include "web/SharePage.h"

#include <QBuffer>
#include <QByteArray>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <fstream>
#include <iterator>

namespace vp {

namespace {

constexpr size_t kMaxPageBytes = size_t{1} << 20;

std::string g_pagePath;
std::string g_gifPath;

bool readPage(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), {});
    return !file.bad() && bytes.size() <= kMaxPageBytes;
}

class ShareSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const std::string path = ShareSchemePath(job->requestUrl().toEncoded().toStdString());
        // The page is opened by the program itself (or reloaded), the picture by the page: no
        // page of another origin gets either.
        const QUrl initiator = job->initiator();
        const bool fromShare = initiator.scheme() == QLatin1String(kShareScheme);
        std::string bytes;
        QByteArray type;
        if (!path.empty() && path == g_pagePath && (initiator.isEmpty() || fromShare) &&
            readPage(path, bytes))
            type = "text/html";
        else if (!path.empty() && path == g_gifPath && fromShare && ReadSharedGif(path, bytes))
            type = "image/gif";
        else {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(QByteArray::fromStdString(bytes));
        body->open(QIODevice::ReadOnly);
        job->reply(type, body);
    }
};

} // namespace

void RegisterShareScheme() {
    QWebEngineUrlScheme scheme(kShareScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Neither local (its page could then read files) nor allowed to reach local schemes; the
    // handler answers only requests of the program and of its own page.
    scheme.setFlags({});
    QWebEngineUrlScheme::registerScheme(scheme);
}

void InstallShareScheme(QWebEngineProfile* profile) {
    if (profile == nullptr || profile->urlSchemeHandler(kShareScheme) != nullptr)
        return;
    profile->installUrlSchemeHandler(kShareScheme, new ShareSchemeHandler(profile));
}

void ServeShareFiles(const std::string& pagePath, const std::string& gifPath) {
    g_pagePath = pagePath;
    g_gifPath = gifPath;
}

void ShareRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
    info.block(info.requestUrl().scheme() != QLatin1String(kShareScheme));
}

} // namespace vp
