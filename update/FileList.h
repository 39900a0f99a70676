// The update file list the server answers with: a JSON array of {"FILE": ..., "MD5": ...}
// elements, read into FILE -> MD5 in byte-wise order of FILE. The body comes from the network,
// so the parser takes any bytes and never throws. Pure function, any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vp {

using FileList = std::map<std::string, std::string>; // FILE -> MD5

// The files of the list body; a later element for the same FILE replaces the earlier digest. A
// missing or null member reads as the empty text, and a null element as one with both empty.
// nullopt when the body is not exactly one JSON value, its root is neither an array nor null, an
// element is neither an object nor null, a member is of another type, or the nesting is deeper
// than the reader allows.
std::optional<FileList> ParseFileList(std::string_view body) noexcept;

} // namespace vp
