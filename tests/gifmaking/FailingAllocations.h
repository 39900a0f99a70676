// Makes allocations of the test program fail on purpose, as if memory had run out: the program's
// global operator new and delete are replaced (FailingAllocations.cpp) and count the allocations
// of every thread while armed. Armed and disarmed by one test at a time, around the code it tries.
#pragma once

#include <cstdint>

namespace vp::testing {

enum class FailureMode {
    Once,       // only the chosen allocation fails
    FromThenOn, // the chosen allocation and every later one fail
};

// Lets `granted` more allocations succeed; the next one fails (and later ones, FromThenOn).
void ArmAllocationFailure(int64_t granted, FailureMode mode);

// Stops failing; true when an allocation was made to fail since ArmAllocationFailure.
bool DisarmAllocationFailure();

} // namespace vp::testing
