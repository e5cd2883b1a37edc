// A parameterised case prints as its name, so that test listings (ctest's among them)
// read "Endings/FailedRun.X/Status1" and not the bytes of the case.
#pragma once

#include <ostream>

#define VEXLO_PRINT_CASE_AS_NAME(Case) \
    [[maybe_unused]] inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
