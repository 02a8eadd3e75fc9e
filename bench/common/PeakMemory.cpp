/*
 * Reads this Linux process's memory figures from /proc/self/status, and resets its peak counter
 * before a measured step by trimming the heap and writing 5 to clear_refs.
 */
#include "PeakMemory.h"

#include <fstream>
#include <malloc.h>
#include <string>

namespace PeakMemory {

double statusMb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(std::string(key).size())) / 1024.0;
    return 0;
}

double start()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusMb("VmRSS:");
}

} // namespace PeakMemory
