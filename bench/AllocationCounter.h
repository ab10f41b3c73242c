// Counts every heap allocation of the program: AllocationCounter.cpp replaces the global operator
// new and delete (every form) for each benchmark program, so a benchmark can report allocations per
// frame next to its time:  AllocationWindow window;  ...run frames...;  window.Count() / frames.
#pragma once

#include <cstdint>

namespace riffline::bench {

// Allocations (every operator new form, array, aligned and nothrow ones included) since the program began.
uint64_t AllocationCount();
// Deallocations since the program began (a null pointer handed to delete is not counted).
uint64_t DeallocationCount();

// Measures the allocations between its creation (or the last Restart) and each call of Count.
class AllocationWindow {
public:
    AllocationWindow() : start_(AllocationCount()) {}
    void Restart() { start_ = AllocationCount(); }
    uint64_t Count() const { return AllocationCount() - start_; }

private:
    uint64_t start_;
};

}  // namespace riffline::bench
