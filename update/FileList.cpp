#include "update/FileList.h"

#include "update/FileListSignature.h"

#include <json/json.h>

#include <memory>

namespace vp {

namespace {

// Reads FILE or MD5 of a list element: a string, or the empty text when missing or null.
bool readMember(const Json::Value& element, const char* name, std::string& text) {
    Json::Value member = element.isNull() ? Json::Value() : element.get(name, Json::Value());
    if (member.isNull()) {
        text.clear();
        return true;
    }
    if (!member.isString())
        return false;
    text = member.asString();
    return true;
}

} // namespace

std::optional<FileList> ParseFileList(std::string_view body) noexcept {
    // The reader throws on nesting beyond its stack limit and may run out of memory; neither
    // may leave this function, since the body is whatever the network delivered.
    try {
        Json::CharReaderBuilder builder;
        builder["failIfExtra"] = true; // a list followed by anything else is not a list
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string errors;
        if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors) ||
            !(root.isArray() || root.isNull()))
            return std::nullopt;
        FileList files;
        for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
            const Json::Value& element = root[i];
            std::string file;
            std::string md5;
            if (!(element.isObject() || element.isNull()) || !readMember(element, "FILE", file) ||
                !readMember(element, "MD5", md5))
                return std::nullopt;
            files[file] = md5; // a later entry for the same file wins
        }
        return files;
    } catch (...) {
        return std::nullopt;
    }
}

CheckedFileList ReadUpdateFileList(std::string_view body, std::string_view signature,
                                   std::string_view publicKey) noexcept {
    CheckedFileList checked;
    if (!publicKey.empty()) {
        if (!VerifyFileListSignature(body, signature, publicKey)) {
            checked.problem = CheckedFileList::BadSignature;
            return checked;
        }
        checked.listSigned = true;
    }
    std::optional<FileList> files = ParseFileList(body);
    if (!files) {
        checked.problem = CheckedFileList::NotAList;
        return checked;
    }
    try {
        for (auto& [file, md5] : *files) {
            if (file.empty() && md5.empty())
                continue;
            UpdatePathVerdict verdict = CheckUpdatePath(file, checked.listSigned);
            if (verdict == UpdatePathVerdict::Installable)
                checked.files.emplace(file, md5);
            else
                checked.refused.emplace_back(file, verdict);
        }
    } catch (...) { // out of memory while sorting the entries: no list
        checked.files.clear();
        checked.refused.clear();
        checked.problem = CheckedFileList::NotAList;
    }
    return checked;
}

} // namespace vp
