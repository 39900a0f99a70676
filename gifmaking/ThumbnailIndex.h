// The still pictures of the works: an append-only file of clip records, one per recording (the
// last record of a name counts), and the in-memory index from a work's name to its picture.
// Loaded before any window exists; afterwards used on the user-interface thread only.
#pragma once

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
    std::string dbPath = kThumbnailDbPath;         // relative to the start-up directory
    std::map<std::string, ThumbnailEntry> entries; // byte-wise order, exact names
};

// Fills the index from its file; a missing file gives an empty index.
void LoadThumbnails(ThumbnailIndex& index);
// Fills the index from the database's bytes already in memory.
void LoadThumbnailBytes(ThumbnailIndex& index, std::vector<uint8_t> bytes);
// Appends a record to the file and puts the picture into the index. The entry is added even when
// the file cannot be written; the result says whether the record reached the file.
bool AddThumbnail(ThumbnailIndex& index, const std::string& name, int32_t width, int32_t height,
                  const std::vector<uint8_t>& pixels);
const ThumbnailEntry* FindThumbnail(const ThumbnailIndex& index, const std::string& name);

} // namespace vp
