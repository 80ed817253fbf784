// One thread of the regex search over a tree: every regular file under the root, in directory
// order, searched by one RegexSearcher (or, with --literal, one LiteralSearcher), its rows counted.
// Prints the rows, the bytes, the time and the rate, and what the prefilter left to the engine,
// to set beside `rg -j1 -o -c PATTERN ROOT`. The file walk is std::filesystem's, with no ignore
// rules, so compare with rg's --no-ignore --hidden.
//
//   regex_bench [-i] [-w] [--literal] [--no-prefilter] PATTERN ROOT
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "search/match/HitSink.h"
#include "search/match/LiteralMatcher.h"
#include "search/match/RegexMatcher.h"
#include "search/source/FdSource.h"

using namespace trovex::source;
using namespace trovex::match;

namespace {

class RowCounter : public HitSink {
  public:
    void OnHit(const TextHit&) override { ++rows; }
    uint64_t rows = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    RegexOptions options;
    RegexLimits limits;
    limits.count_lines = true;  // the figures give the part of the lines the engine ran on
    bool literal = false;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        const std::string_view flag = argv[arg];
        if (flag == "-i") {
            options.ignore_case = true;
        } else if (flag == "-w") {
            options.whole_word = true;
        } else if (flag == "--literal") {
            literal = true;
        } else if (flag == "--no-prefilter") {
            limits.prefilter = RegexPrefilter::kNone;
        } else {
            fprintf(stderr, "unknown flag %s\n", argv[arg]);
            return 2;
        }
    }
    if (argc - arg != 2) {
        fprintf(stderr, "usage: regex_bench [-i] [-w] [--literal] [--no-prefilter] PATTERN ROOT\n");
        return 2;
    }
    std::unique_ptr<Matcher> matcher;
    bool prefiltered = false;
    if (literal) {
        matcher =
            std::make_unique<LiteralMatcher>(argv[arg], options.ignore_case, 0, options.whole_word);
    } else {
        RegexError error;
        std::unique_ptr<RegexMatcher> regex =
            RegexMatcher::Compile(argv[arg], options, &error, limits);
        if (!regex) {
            fprintf(stderr, "Invalid regular expression: %s at offset %zu\n", error.message.c_str(),
                    error.offset);
            return 2;
        }
        prefiltered = regex->prefiltered();
        matcher = std::move(regex);
    }
    std::unique_ptr<FileSearcher> searcher = matcher->NewSearcher();
    RowCounter counter;
    uint64_t bytes = 0;
    uint64_t files = 0;
    const auto start = std::chrono::steady_clock::now();
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(
             argv[arg + 1], std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec || !it->is_regular_file(ec) || it->is_symlink(ec)) {
            continue;
        }
        const int fd = open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const uint64_t size = it->file_size(ec);
        FdSource source(fd, ec ? FdSource::kUnknownSize : size);
        searcher->Search(source, counter);
        close(fd);
        bytes += size;
        ++files;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double user = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
    const double system = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    const MatchCounters counters = searcher->counters();
    printf("rows %llu files %llu bytes %llu seconds %.3f MB/s %.0f prefilter %s\n",
           static_cast<unsigned long long>(counter.rows), static_cast<unsigned long long>(files),
           static_cast<unsigned long long>(bytes), seconds, bytes / seconds / 1e6,
           prefiltered ? "yes" : "no");
    // User time is the search's; system time is mostly the walk's and the reads'.
    printf("cpu user %.3f s system %.3f s: %.0f MB/s of user time\n", user, system,
           bytes / user / 1e6);
    if (!literal) {
        printf("lines %llu matched by the engine %llu (%.3f%%) too complex %llu\n",
               static_cast<unsigned long long>(counters.lines),
               static_cast<unsigned long long>(counters.lines_matched),
               counters.lines ? 100.0 * counters.lines_matched / counters.lines : 0.0,
               static_cast<unsigned long long>(counters.lines_too_complex));
    }
    return 0;
}
