#include "settings/ServerBaseUrl.h"

#include "settings/AppPaths.h"
#include "toolkit/IniFile.h"

#ifndef VP_DEFAULT_SERVER_URL
#error "VP_DEFAULT_SERVER_URL comes from the build (CMake cache variable of the same name)"
#endif

namespace vp {

const char* DefaultServerUrl() {
    return VP_DEFAULT_SERVER_URL;
}

namespace {
std::string serverBaseUrl(IniFile* config) {
    std::string address = DefaultServerUrl();
    if (config != nullptr && config->hasValue("domain") != 0)
        address = config->getString("domain");
    if (address.empty())
        return address; // no server at all: nothing to put a scheme in front of
    // An https address is kept as it is: prefixing it would make a broken address, and https is
    // the form to prefer when program files are downloaded.
    if (address.compare(0, 7, "http://") != 0 && address.compare(0, 8, "https://") != 0)
        address.insert(0, "http://");
    return address;
}
} // namespace

std::string LoadServerBaseUrl(const std::string& configPath) {
    IniFile config;
    return serverBaseUrl(config.load(configPath) != 0 ? &config : nullptr);
}

std::string ServerBaseUrlFromText(std::string_view configText) {
    IniFile config;
    config.loadText(configText);
    return serverBaseUrl(&config);
}

const std::string& ServerBaseUrl() {
    static const std::string address = LoadServerBaseUrl(MakeAppPath("Config.ini"));
    return address;
}

bool HasServerAddress() {
    return !ServerBaseUrl().empty();
}

std::string UpdateFolderUrl() {
    return ServerBaseUrl() + "/static/update/";
}

} // namespace vp
