/*
 * Swaps the descriptor atomically, so that of several threads closing at once only the one that
 * gets the number calls close.
 */
#include "search/walk/FolderDescriptor.h"

#include <unistd.h>

namespace trovex::walk {

void FolderDescriptor::Adopt(int fd)
{
    const int before = fd_.exchange(fd, std::memory_order_acq_rel);
    if (before >= 0)
        close(before);
}

bool FolderDescriptor::Close()
{
    const int fd = fd_.exchange(-1, std::memory_order_acq_rel);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

}  // namespace trovex::walk
