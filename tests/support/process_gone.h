// Whether a process that a test started, directly or not, has ended (POSIX only).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace vexlo::test {

// Gone, or a zombie waiting for whoever adopted it to collect it; waits up to 3 s.
inline bool ProcessGone(pid_t pid) {
    for (int i = 0; i < 300; ++i) {
        if (::kill(pid, 0) != 0) return true;
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const auto close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace vexlo::test
