// One page of a tab strip: its title, the child window shown while it is selected (not owned), a
// close box flag and a name to find it by. Owned by the strip from the moment it is added; pages
// that own more (a browser page) derive from it. User-interface thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>

namespace vp {

struct ANY_TAB_PAGE {
    virtual ~ANY_TAB_PAGE() = default;

    std::string title; // UTF-8
    QPointer<QWidget> page;
    int reserved = 0; // 0; not used by the strip
    uint8_t flag = 1; // stored, not used by the strip
    uint8_t closable = 1;
    std::string name; // compared byte for byte
};

} // namespace vp
