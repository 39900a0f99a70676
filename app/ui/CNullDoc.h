// The main frame's document: it holds no data, and only the first new document of the process is
// accepted. User-interface thread only.
#pragma once

namespace vp {

class CNullDoc {
public:
    // True on the first call in the process, false from the second on.
    bool OnNewDocument();
};

} // namespace vp
