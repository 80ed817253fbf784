#include "search/index/PartThreads.h"

#include <exception>
#include <thread>
#include <vector>

namespace trovex::index {

void run_in_parts(size_t parts, const std::function<void(size_t part)>& part)
{
    std::vector<std::thread> helpers;
    helpers.reserve(parts);  // no allocation between starting a thread and joining it
    for (size_t p = 1; p < parts; ++p) {
        try {
            helpers.emplace_back(part, p);
        } catch (const std::exception&) {
            part(p);  // no thread to be had: this one runs the part
        }
    }
    if (parts > 0)
        part(0);
    for (std::thread& helper : helpers)
        helper.join();
}

}  // namespace trovex::index
