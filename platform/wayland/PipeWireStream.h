// The consumer of one screen-cast stream: connects to PipeWire over the descriptor the portal
// opened, agrees on shared-memory pictures (no GPU), and on its own thread loop copies the region
// out of the newest picture into a LatestFrame, handing every buffer back at once. Made, started
// and destroyed by one thread (the capture source's owner); the slot is read from any thread.
#pragma once

#include "platform/Geometry.h"
#include "platform/stream/LatestFrame.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vp {

class PipeWireStream {
public:
    explicit PipeWireStream(LatestFrame& slot);
    ~PipeWireStream();
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    // Connects to node `nodeId` over `fd` (a duplicate is kept; the caller keeps its own). The
    // region is in the upright picture's pixels; an empty one takes the whole picture. Pictures
    // are asked for at most `maxFps` times a second. False with a reason when PipeWire refuses.
    bool start(int fd, uint32_t nodeId, const Rect& region, int maxFps, std::string* error);
    // Before start: the region is decided from the upright picture's size at the first picture
    // (the stream's thread calls it once) instead of being the one start() is given.
    void setRegionResolver(std::function<Rect(int32_t width, int32_t height)> resolve);
    // Disconnects; the slot then gets no more pictures. Also done by the destructor.
    void stop();

    struct State; // what PipeWire's callbacks reach, on the stream's thread

private:
    std::unique_ptr<State> m_state;
};

} // namespace vp
