// A dialog described as a table: its size and title and one row per control (id, kind, text,
// rectangle in client pixels, hidden). Each dialog class keeps its table as a constant.
#pragma once

#include "platform/Geometry.h"

#include <string>
#include <vector>

namespace vp {

enum class ControlKind {
    Button, // a push button; a click is the command of its id
    Label,  // a text label
    Static, // an empty frame that an owner-drawn control or a child window takes over
    Edit,   // a single-line edit box that scrolls horizontally
};

struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    std::string text; // UTF-8
    Rect rect;
    bool hidden = false;
};

struct DialogTemplate {
    int id = 0;
    int width = 0;
    int height = 0;
    std::string title; // UTF-8
    std::vector<ControlTemplate> controls;
};

} // namespace vp
