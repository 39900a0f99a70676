// The update file list the server answers with: a JSON array of {"FILE": ..., "MD5": ...}
// elements, read into FILE -> MD5 in byte-wise order of FILE. The body comes from the network,
// so the parser takes any bytes and never throws. Pure function, any thread.
#pragma once

#include "update/UpdatePath.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vp {

using FileList = std::map<std::string, std::string>; // FILE -> MD5

// The files of the list body; a later element for the same FILE replaces the earlier digest. A
// missing or null member reads as the empty text, and a null element as one with both empty.
// nullopt when the body is not exactly one JSON value, its root is neither an array nor null, an
// element is neither an object nor null, a member is of another type, or the nesting is deeper
// than the reader allows.
std::optional<FileList> ParseFileList(std::string_view body) noexcept;

// The list as the update uses it: what it may install and what it refuses.
struct CheckedFileList {
    enum Problem { None, BadSignature, NotAList };
    Problem problem = None;
    bool listSigned = false;
    FileList files; // the entries to compare and install
    // Entries naming a file the update may not write, with the reason, in the order of FILE.
    std::vector<std::pair<std::string, UpdatePathVerdict>> refused;
};

// Reads the list body the server answered with. With a publicKey, signature (the bytes of
// "filelist.json.sig") must verify the body exactly, else the problem is BadSignature and no
// entry is given; without one the list is unsigned and the signature is not looked at. An entry
// of the parsed list whose FILE CheckUpdatePath refuses goes to refused, the others to files; an
// entry without FILE and MD5 (a null element) names nothing and is left out.
CheckedFileList ReadUpdateFileList(std::string_view body, std::string_view signature,
                                   std::string_view publicKey) noexcept;

} // namespace vp
