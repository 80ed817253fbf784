/*
 * Maps a whole regular file read-only and unmaps it on destruction; a file that is missing, empty
 * or not regular gives null.
 */
#include "search/index/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovex::index {

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    void* data = MAP_FAILED;
    // A zero length would make mmap fail, so empty files stop here; data then stays MAP_FAILED,
    // and one test below covers each failure.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                    fd, 0);
    close(fd);  // the mapping keeps the file
    if (data == MAP_FAILED)
        return nullptr;
    return std::unique_ptr<MappedFile>(
        new MappedFile(static_cast<const char*>(data), static_cast<size_t>(st.st_size)));
}

MappedFile::~MappedFile()
{
    munmap(const_cast<char*>(data_), size_);
}

}  // namespace trovex::index
