// The tolerant reader of the program's INI-style files (settings, server address, profile).
// "=" counts as a blank, a line is a list of blank-separated tokens, the first is the key and the
// second the value; "^" inside a token stands for a space. Sections and keys match without regard
// to case and the first of a name wins. Owned by its caller; one thread at a time.
#pragma once

#include "toolkit/NameMap.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vp {

class IniFile {
public:
    static constexpr size_t kPieceBytes = 1024; // a longer line is read as several pieces
    static constexpr size_t kMaxTokens = 32;
    static constexpr size_t kHeaderBytes = 255; // the part of a first token checked for "[...]"

    struct Line {
        std::vector<std::string> tokens; // 1 to kMaxTokens, "^" already turned into spaces
    };

    struct Section {
        std::string name;
        NameMap<const Line> keys;
        std::vector<const Line*> lines; // every key line in file order, repeated keys included
    };

    IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Returns 0 when the file cannot be opened, else 1 (also for an empty file). Selects "main".
    int load(const std::string& path);
    // The same over the file's text already in memory; always 1. Read in pieces as from the file:
    // up to a line break or kPieceBytes - 1 bytes, each cut at its first zero byte.
    int loadText(std::string_view text);
    void selectSection(std::string_view name);

    std::string getString(std::string_view key) const;
    int32_t getInt(std::string_view key) const; // atoi of getString
    int hasValue(std::string_view key) const;

    const Section* currentSection() const { return m_current; }
    const std::deque<Section>& sections() const { return m_sections; }
    void free();

private:
    void addPiece(std::string_view piece);
    const Line* findLine(std::string_view key) const;

    std::deque<Line> m_lines;
    std::deque<Section> m_sections;
    NameMap<Section> m_sectionsByName;
    Section* m_current = nullptr;
};

} // namespace vp
