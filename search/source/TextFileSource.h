#pragma once

#include "search/source/BinaryCheckSource.h"
#include "search/source/ByteSource.h"
#include "search/source/Utf16Source.h"

namespace trovex::source {

// A file's bytes as a search that skips binary files reads them: a file that begins with a
// UTF-16 byte-order mark decoded to UTF-8 (so its NULs of wide characters are not taken for a
// binary file's), any other file as it is, and either one ended at its first block that holds a
// NUL (see BinaryCheckSource). A decoded file's own U+0000 makes it binary too.
//
// Used by one thread at a time, like the source it wraps; one per file.
class TextFileSource : public ByteSource {
  public:
    // The raw source is not owned and must outlive this one.
    explicit TextFileSource(ByteSource& raw) : decoder_(raw), check_(decoder_) {}

    TextFileSource(const TextFileSource&) = delete;
    TextFileSource& operator=(const TextFileSource&) = delete;

    ssize_t Read(char* buf, size_t cap) override { return check_.Read(buf, cap); }

    // A NUL ended the stream: the file counts as binary, whatever hits it had before it.
    bool binary() const { return check_.binary(); }
    // The NUL was in the first block: nothing was read, the file is skipped.
    bool skipped_whole() const { return check_.skipped_whole(); }
    bool utf16() const
    {
        return decoder_.encoding() == Utf16Source::Encoding::kUtf16Le ||
               decoder_.encoding() == Utf16Source::Encoding::kUtf16Be;
    }

  private:
    Utf16Source decoder_;  // declared first: check_ reads from it
    BinaryCheckSource check_;
};

}  // namespace trovex::source
