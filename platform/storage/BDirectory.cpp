/*
 * Opens a directory as a stream and hands out its entries one at a time. SetTo makes the path
 * absolute and opens it; the reading methods then work on that stream and refuse to run unless
 * status_ is B_OK. They share one read position, so CountEntries in the middle of a listing starts
 * the listing over.
 */
#include "platform/storage/BDirectory.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/storage/BEntry.h"
#include "platform/storage/entry_ref.h"
#include "platform/storage/internal/PosixFiles.h"

namespace {

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

BDirectory::BDirectory(const char* path)
{
    SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref)
{
    if (ref == nullptr)
        status_ = B_BAD_VALUE;
    else
        SetTo(ref->FullPath().c_str());
}

BDirectory::~BDirectory()
{
    if (dir_ != nullptr)
        closedir(dir_);
}

status_t BDirectory::SetTo(const char* path)
{
    // The old stream is closed and forgotten before anything can fail, so a failed SetTo leaves
    // nothing for the destructor to close twice.
    if (dir_ != nullptr) {
        closedir(dir_);
        dir_ = nullptr;
    }
    dir_path_.clear();
    if (path == nullptr || path[0] == '\0')
        return status_ = B_BAD_VALUE;
    std::string absolute;
    if (!kit_internal::MakeAbsolute(path, &absolute))
        return status_ = kit_internal::StatusFromErrno(errno);
    const int fd = kit_internal::OpenPath(absolute, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return status_ = kit_internal::StatusFromErrno(errno);
    // On success the stream owns fd and closedir closes it. On failure fd must be closed here,
    // with errno saved first because close may change it.
    dir_ = fdopendir(fd);
    if (dir_ == nullptr) {
        const int error = errno;
        close(fd);
        return status_ = kit_internal::StatusFromErrno(error);
    }
    BNode::SetTo(absolute.c_str());
    dir_path_ = std::move(absolute);
    return status_ = B_OK;
}

namespace {

// The kind a directory listing reports for an entry itself (links not followed); 0 where the file
// system does not say.
mode_t KindOf(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return S_IFREG;
    case DT_DIR:
        return S_IFDIR;
    case DT_LNK:
        return S_IFLNK;
    case DT_FIFO:
        return S_IFIFO;
    case DT_SOCK:
        return S_IFSOCK;
    case DT_CHR:
        return S_IFCHR;
    case DT_BLK:
        return S_IFBLK;
    default:
        return 0;
    }
}

}  // namespace

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
    if (entry == nullptr)
        return B_BAD_VALUE;
    if (status_ != B_OK)
        return status_;
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end;
        // clearing it first tells the two apart.
        errno = 0;
        const dirent* found = readdir(dir_);
        if (found == nullptr)
            return errno == 0 ? B_ENTRY_NOT_FOUND : kit_internal::StatusFromErrno(errno);
        if (IsDotOrDotDot(found->d_name))
            continue;
        std::string path = dir_path_;
        // Only the root is one character long: "/" and "etc" give "/etc", while "/home" needs the
        // slash to give "/home/etc".
        if (path.size() > 1)
            path += '/';
        path += found->d_name;
        // A link that cannot be followed (broken, or a loop) is still an entry of this
        // directory: it is given as the link itself rather than ending the listing.
        if (traverse && entry->SetTo(path.c_str(), true) == B_OK)
            return B_OK;
        // Filled in directly because BEntry::SetTo would stat the parent again for each entry and
        // clear known_kind_.
        entry->Unset();
        entry->path_ = std::move(path);
        entry->status_ = B_OK;
        entry->known_kind_ = KindOf(found->d_type);
        return B_OK;
    }
}

status_t BDirectory::Rewind()
{
    if (status_ != B_OK)
        return status_;
    rewinddir(dir_);
    return B_OK;
}

int32 BDirectory::CountEntries()
{
    if (status_ != B_OK)
        return status_;
    rewinddir(dir_);
    int32 count = 0;
    while (const dirent* found = readdir(dir_)) {
        if (!IsDotOrDotDot(found->d_name))
            ++count;
    }
    rewinddir(dir_);
    return count;
}
