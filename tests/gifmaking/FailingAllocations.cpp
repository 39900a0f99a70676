/*
 * Replaces the program's global operator new and delete so that a chosen allocation can be
 * refused. The unaligned forms of new go through one counting gate over malloc, and the matching
 * deletes call free, so memory obtained before, during or after arming is released the same way.
 * Arming, disarming and the gate share four atomics, because other threads may allocate meanwhile.
 */
#include "tests/gifmaking/FailingAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace vp::testing {

namespace {

std::atomic<bool> g_armed{false};
std::atomic<bool> g_fromThenOn{false};
std::atomic<int64_t> g_granted{0};
std::atomic<bool> g_failed{false};

void* allocate(std::size_t size) noexcept {
    if (g_armed.load(std::memory_order_acquire)) {
        // fetch_sub returns the value before the decrement: with 2 granted, successive calls see
        // 2, 1 and 0, and the third fails. Later calls see negative values, which fail only in
        // FromThenOn mode.
        const int64_t left = g_granted.fetch_sub(1, std::memory_order_relaxed);
        if (left == 0 || (left < 0 && g_fromThenOn.load(std::memory_order_relaxed))) {
            g_failed.store(true, std::memory_order_relaxed);
            return nullptr;
        }
    }
    // malloc(0) may return null, which operator new would report as exhausted memory.
    return std::malloc(size != 0 ? size : 1);
}

} // namespace

void ArmAllocationFailure(int64_t granted, FailureMode mode) {
    g_failed.store(false, std::memory_order_relaxed);
    g_fromThenOn.store(mode == FailureMode::FromThenOn, std::memory_order_relaxed);
    g_granted.store(granted, std::memory_order_relaxed);
    // Stored last and with release, so a thread that sees the flag through the acquire load also
    // sees the new count and mode.
    g_armed.store(true, std::memory_order_release);
}

bool DisarmAllocationFailure() {
    g_armed.store(false, std::memory_order_release);
    return g_failed.load(std::memory_order_relaxed);
}

} // namespace vp::testing

// The replaceable allocation functions without alignment; the aligned ones stay the library's.
void* operator new(std::size_t size) {
    if (void* memory = vp::testing::allocate(size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    if (void* memory = vp::testing::allocate(size))
        return memory;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return vp::testing::allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return vp::testing::allocate(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
