#pragma once
// Threads: plain functions on descriptors and paths; errno-style results.

#include <cstddef>
#include <string>
#include <string_view>

namespace trovex::edit::file_ops {

// Reads all of fd from its current offset into *out; false with errno set on a read error.
bool ReadAll(int fd, std::string* out, size_t size_hint);
// Writes all of data; false with errno set (ENOSPC for a full file system).
bool WriteAll(int fd, std::string_view data);
// Copies the extended attributes of `from` onto `to`. Those the file system or the user may not
// set (security.*, trusted.* without the right) are skipped; false with errno set when another
// one cannot be copied.
bool CopyExtendedAttributes(int from, int to);
// Copies the bytes of `from` (from its start) into `to`, in the kernel where it can.
bool CopyBytes(int from, int to);
// fsync of a folder, so that the names made and renamed in it are durable.
bool SyncFolder(const std::string& folder);
// The folder part of a path ("." for a bare name) and the name part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// strerror's text for errno value `error`, prefixed by what failed.
std::string Reason(std::string_view what, int error);

}  // namespace trovex::edit::file_ops
