// The still pictures of the works: an append-only file of clip records, one per recording (the
// last record of a name counts), and the in-memory index from a work's name to its picture.
// Loaded before any window exists; afterwards used on the user-interface thread only.
#pragma once

#include "gifmaking/ClipFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vp {

inline constexpr char kThumbnailDbPath[] = "movies/thumbnail.db";
inline constexpr int32_t kThumbnailDurationMs = 83;

struct ThumbnailEntry {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels; // BGRA, bottom row first, width x height x 4 bytes
};

struct ThumbnailIndex {
    std::string dbPath = kThumbnailDbPath; // relative to the start-up directory
    // The decoded pictures, byte-wise order, exact names. Decoding is a cache: FindThumbnail adds
    // to it from the records not decoded yet, so it may change behind a const index.
    mutable std::map<std::string, ThumbnailEntry> entries;
    // Records read by LoadThumbnailRecords and not decoded yet: the database's bytes and, for each
    // name, its last record there.
    mutable ClipFile records;
    mutable std::map<std::string, size_t> undecoded;
};

// Fills the index from its file; a missing file gives an empty index.
void LoadThumbnails(ThumbnailIndex& index);
// The same, but each picture is decoded only when FindThumbnail first asks for it: a start-up
// that shows a few works does not decode the pictures of hundreds.
void LoadThumbnailRecords(ThumbnailIndex& index);
// Fills the index from the database's bytes already in memory.
void LoadThumbnailBytes(ThumbnailIndex& index, std::vector<uint8_t> bytes);
// Appends a record to the file and puts the picture into the index. The entry is added even when
// the file cannot be written; the result says whether the record reached the file.
bool AddThumbnail(ThumbnailIndex& index, const std::string& name, int32_t width, int32_t height,
                  const std::vector<uint8_t>& pixels);
// The picture of the name, decoded now if it was not yet; null when there is none.
const ThumbnailEntry* FindThumbnail(const ThumbnailIndex& index, const std::string& name);

} // namespace vp
