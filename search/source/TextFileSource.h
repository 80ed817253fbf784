#pragma once

#include "search/source/BinaryCheckSource.h"
#include "search/source/ByteSource.h"
#include "search/source/Utf16Source.h"

namespace trovex::source {

// A file's bytes as a search reads them: a file that begins with a UTF-16 byte-order mark decoded
// to UTF-8, any other file as it is. A search that skips binary files has either one ended at its
// first block that holds a NUL (see BinaryCheckSource); decoding first keeps the NULs of wide
// characters from being taken for a binary file's, and a decoded file's own U+0000 makes it binary
// too. Decoding does not depend on skipping: a UTF-16 file reads as the same text either way.
//
// Used by one thread at a time, like the source it wraps; one per file.
class TextFileSource : public ByteSource {
  public:
    // The raw source is not owned and must outlive this one. Without `skip_binary` no NUL ends
    // the stream.
    TextFileSource(ByteSource& raw, bool skip_binary)
        : decoder_(raw), check_(decoder_), skip_binary_(skip_binary)
    {
    }

    TextFileSource(const TextFileSource&) = delete;
    TextFileSource& operator=(const TextFileSource&) = delete;

    ssize_t Read(char* buf, size_t cap) override
    {
        return skip_binary_ ? check_.Read(buf, cap) : decoder_.Read(buf, cap);
    }

    // Skipping binary files, a NUL ended the stream: the file counts as binary, whatever hits it
    // had before it.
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
    bool skip_binary_;
};

}  // namespace trovex::source
