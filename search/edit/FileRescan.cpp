/*
 * Searches a file again to rebuild its hits in the form an edit takes. RescanFile stamps the open
 * descriptor, then runs the searcher over it through the UTF-16 layer, while ChosenHitSink copies
 * each reported hit into the FileEdit. RescanHitsAt calls it, compares the stamp and picks out the
 * hits asked for by index.
 */
#include "search/edit/FileRescan.h"

#include <fcntl.h>
#include <unistd.h>

#include "search/match/HitSink.h"
#include "search/match/StopToken.h"
#include "search/source/FdSource.h"
#include "search/source/Utf16Source.h"

namespace trovex::edit {

namespace {

class ChosenHitSink : public match::HitSink {
  public:
    ChosenHitSink(FileEdit* edit, match::StopToken* stop) : edit_(edit), stop_(stop) {}
    void OnHit(const match::TextHit& hit) override
    {
        try {
            // hit.column is the place in the line and goes into the edit, while hit.text_column is
            // the place within hit.text and serves only to cut out the matched bytes.
            edit_->hits.push_back({hit.line_number, hit.column, hit.length,
                                   std::string(hit.text.substr(hit.text_column, hit.length))});
        } catch (...) {
            failed = true;
            stop_->Stop();  // a file whose hits cannot all be kept is not edited at all
        }
    }
    bool failed = false;

  private:
    FileEdit* edit_;
    match::StopToken* stop_;
};

}  // namespace

bool RescanFile(match::FileSearcher& searcher, const std::string& path, FileEdit* out)
{
    // *out is filled as the search goes, so after a false return it may hold only part of the hits
    // and must not be used.
    out->path = path;
    out->hits.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    out->stamp = source::FileStamp::OfDescriptor(fd);
    source::FdSource raw(fd);
    source::Utf16Source text(raw);
    match::StopToken stop(nullptr);
    ChosenHitSink sink(out, &stop);
    const match::SearchResult result = searcher.Search(text, sink, &stop);
    close(fd);
    return !sink.failed && result.read_error == 0;
}

bool RescanHitsAt(match::FileSearcher& searcher, const std::string& path,
                  const source::FileStamp& stamp, const std::vector<size_t>& indexes,
                  std::vector<ChosenHit>* out)
{
    FileEdit all;
    if (!RescanFile(searcher, path, &all) || !(all.stamp == stamp)) {
        return false;
    }
    // Gathered apart from *out, which is replaced only once every index has been found. Hits are
    // moved out of the list, so an index must not occur twice.
    std::vector<ChosenHit> chosen;
    chosen.reserve(indexes.size());
    for (const size_t index : indexes) {
        if (index >= all.hits.size()) {
            return false;
        }
        chosen.push_back(std::move(all.hits[index]));
    }
    *out = std::move(chosen);
    return true;
}

}  // namespace trovex::edit
