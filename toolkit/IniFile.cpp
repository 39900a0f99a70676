/*
 * Turns INI text into lists of tokens and answers lookups in one selected section. loadText cuts
 * the text into pieces; addPiece stores each as a line that either opens a section or joins the
 * open one. m_current serves both phases: during a load it is the section being filled, afterwards
 * the one the getters read.
 */
#include "toolkit/IniFile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vp {

int IniFile::load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return loadText(text);
}

int IniFile::loadText(std::string_view text) {
    // A long line arrives as several pieces, each taken as a line of its own; the line break stays
    // in the piece and is just another blank.
    while (!text.empty()) {
        // A line break at index 5 gives a piece of 6 bytes; with none in reach the piece is 1022 +
        // 1 = 1023 bytes, or what is left of the text.
        size_t end = std::min(text.find('\n'), kPieceBytes - 2) + 1;
        std::string_view piece = text.substr(0, end);
        text.remove_prefix(piece.size());
        addPiece(piece.substr(0, piece.find('\0')));
    }
    selectSection("main");
    return 1;
}

void IniFile::addPiece(std::string_view piece) {
    Line line;
    size_t i = 0;
    while (i < piece.size() && line.tokens.size() < kMaxTokens) {
        auto isBlank = [](char c) { return c == '=' || static_cast<unsigned char>(c) <= 32; };
        while (i < piece.size() && isBlank(piece[i]))
            ++i;
        size_t start = i;
        while (i < piece.size() && !isBlank(piece[i]))
            ++i;
        if (i == start)
            break;
        std::string token(piece.substr(start, i - start));
        // Done after the split, so "a^b" stays one token and becomes "a b".
        for (char& c : token)
            if (c == '^')
                c = ' ';
        line.tokens.push_back(std::move(token));
    }
    if (line.tokens.empty())
        return;
    // A deque keeps its elements in place as it grows at the end, so the sections can hold
    // pointers to its lines.
    const Line& stored = m_lines.emplace_back(std::move(line));

    std::string_view head = stored.tokens[0];
    head = head.substr(0, kHeaderBytes);
    // "[my^list]" opens the section "my list"; "[my list]" is already two tokens and counts as a
    // key line.
    if (head.size() >= 2 && head.front() == '[' && head.back() == ']') {
        Section& section = m_sections.emplace_back();
        section.name = std::string(head.substr(1, head.size() - 2));
        m_sectionsByName.add(section.name, &section); // refused when the name is taken
        m_current = &section;
        return;
    }
    if (m_current == nullptr)
        return; // lines before the first section header belong to none
    m_current->keys.add(stored.tokens[0], &stored); // the first line of a key wins
    m_current->lines.push_back(&stored);
}

void IniFile::selectSection(std::string_view name) {
    // An unknown name leaves no section selected, and the getters then answer as for a missing
    // key.
    m_current = m_sectionsByName.find(name);
}

const IniFile::Line* IniFile::findLine(std::string_view key) const {
    return m_current == nullptr ? nullptr : m_current->keys.find(key);
}

std::string IniFile::getString(std::string_view key) const {
    const Line* line = findLine(key);
    if (line == nullptr || line->tokens.size() < 2)
        return {};
    return line->tokens[1];
}

int32_t IniFile::getInt(std::string_view key) const {
    // A missing key and text without a leading number both give 0; hasValue tells a missing value
    // from a stored 0.
    return static_cast<int32_t>(std::atoi(getString(key).c_str()));
}

int IniFile::hasValue(std::string_view key) const {
    const Line* line = findLine(key);
    return line != nullptr && line->tokens.size() >= 2 && !line->tokens[1].empty() ? 1 : 0;
}

void IniFile::free() {
    m_current = nullptr;
    m_sectionsByName.clear();
    m_sections.clear();
    m_lines.clear();
}

} // namespace vp
