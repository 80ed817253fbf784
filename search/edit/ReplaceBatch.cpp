#include "search/edit/ReplaceBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "search/edit/FileOps.h"
#include "search/edit/FileText.h"
#include "search/edit/ReplaceJournal.h"
#include "search/edit/Replacement.h"

namespace trovex::edit {

namespace fo = file_ops;

namespace {

// Names of new files, unique in the process and across processes.
std::atomic<uint64_t> temp_counter{0};

std::string TempNameIn(const std::string& folder)
{
    return folder + "/.trovex-replace-" + std::to_string(getpid()) + "-" +
           std::to_string(temp_counter.fetch_add(1)) + ".tmp";
}

// What happened to one file while it was prepared.
enum class Verdict { kPrepared, kChangedSince, kLeftAlone, kFailed };

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Same file, same bytes: the stamp without the change time, which keeping the old file in the
// journal (a hard link) moves on.
bool SameVersion(const source::FileStamp& a, const source::FileStamp& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.mtime_ns == b.mtime_ns;
}

}  // namespace

BatchOptions BatchOptions::FromEnvironment()
{
    BatchOptions options;
    if (const char* sync = std::getenv("TROVEX_REPLACE_SYNC")) {
        const std::string_view mode = sync;
        options.sync = mode == "none"        ? SyncMode::kNone
                       : mode == "fdatasync" ? SyncMode::kFdatasync
                                             : SyncMode::kSyncfs;
    }
    return options;
}

namespace {

// The text with each hit replaced, every other byte as it was; false when a hit no longer
// stands at its line and column with its text.
bool BuildNewText(std::string_view text, const std::vector<ChosenHit>& hits,
                  const Replacement& replacement, std::string* out, uint64_t* replaced)
{
    out->clear();
    out->reserve(text.size() + text.size() / 16);
    int64_t line_number = 1;
    size_t line_start = 0;
    size_t copied = 0;  // text before this is in *out
    for (const ChosenHit& hit : hits) {
        if (hit.line_number < line_number || hit.length != hit.text.size()) {
            return false;
        }
        while (line_number < hit.line_number) {
            const void* newline =
                std::memchr(text.data() + line_start, '\n', text.size() - line_start);
            if (newline == nullptr) {
                return false;
            }
            line_start = static_cast<size_t>(static_cast<const char*>(newline) - text.data()) + 1;
            ++line_number;
        }
        const void* end = std::memchr(text.data() + line_start, '\n', text.size() - line_start);
        const size_t line_end =
            end == nullptr ? text.size()
                           : static_cast<size_t>(static_cast<const char*>(end) - text.data());
        const std::string_view line = text.substr(line_start, line_end - line_start);
        const size_t at = line_start + hit.column;
        if (hit.column > line.size() || hit.length > line.size() - hit.column || at < copied ||
            line.substr(hit.column, hit.length) != hit.text) {
            return false;
        }
        out->append(text.substr(copied, at - copied));
        if (!replacement.Expand(line, hit.column, hit.length, out)) {
            return false;
        }
        copied = at + hit.length;
    }
    out->append(text.substr(copied));
    *replaced = hits.size();
    return true;
}

// One file prepared: read and checked, its new bytes built, then its new file written in its
// folder, waiting for the sync and the rename.
struct Prepared {
    Verdict verdict = Verdict::kPrepared;
    std::string reason;  // for kFailed
    std::string target;
    std::string temp;
    source::FileStamp old;
    struct stat st {};
    std::unique_ptr<Descriptor> fd;  // the old file, open from the read to the write
    std::string bytes;               // the new file's, until it is written
    int64_t entry = -1;              // in the journal
    source::FileStamp written;
    uint64_t hash = 0;
    uint64_t hits = 0;
    uint64_t device = 0;
};

// Prepares files in two steps with the journal's step between them, so that many files can be
// read and written at once while the journal keeps its entries in the files' order. One object
// a thread: it keeps its buffers from file to file.
class Preparer {
  public:
    explicit Preparer(const Replacement& replacement) : replacement_(replacement) {}

    // Opens, checks and reads the file and builds its new bytes; nothing is written.
    void Read(const FileEdit& file, Prepared* out);
    // Writes the new file `out->temp` with the new bytes, owner, mode and attributes of the old.
    static void Write(Prepared* out);

  private:
    Verdict Open(const FileEdit& file, Prepared* out);
    Verdict Check(const FileEdit& file, Prepared* out);

    const Replacement& replacement_;
    FileText decoded_;
    std::string new_text_;
};

void Preparer::Read(const FileEdit& file, Prepared* out)
{
    out->verdict = Open(file, out);
    if (out->verdict == Verdict::kPrepared) {
        out->verdict = Check(file, out);
        if (out->verdict == Verdict::kFailed) {
            out->reason = fo::Reason("read", errno);
        }
    }
    if (out->verdict != Verdict::kPrepared) {
        out->fd.reset();
        out->bytes = std::string();
    }
    out->hits = file.hits.size();
}

Verdict Preparer::Open(const FileEdit& file, Prepared* out)
{
    // A symlink stays a link: the file it names is written.
    struct stat lst {};
    if (lstat(file.path.c_str(), &lst) != 0) {
        return errno == ENOENT ? Verdict::kChangedSince
                               : (out->reason = fo::Reason("stat", errno), Verdict::kFailed);
    }
    out->target = file.path;
    if (S_ISLNK(lst.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(file.path.c_str(), resolved) == nullptr) {
            return Verdict::kChangedSince;
        }
        out->target = resolved;
    }
    out->fd = std::make_unique<Descriptor>(
        open(out->target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (out->fd->get() < 0) {
        if (errno == ENOENT || errno == ELOOP) {
            return Verdict::kChangedSince;
        }
        out->reason = fo::Reason("open", errno);
        return Verdict::kFailed;
    }
    if (fstat(out->fd->get(), &out->st) != 0) {
        out->reason = fo::Reason("stat", errno);
        return Verdict::kFailed;
    }
    out->old = source::FileStamp::Of(out->st);
    if (file.stamp.taken() && !(out->old == file.stamp)) {
        return Verdict::kChangedSince;
    }
    return Verdict::kPrepared;
}

// The rules that leave a file alone, then its text checked and replaced: out->bytes gets the new
// file's bytes.
Verdict Preparer::Check(const FileEdit& file, Prepared* out)
{
    const struct stat& st = out->st;
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1 || (st.st_mode & 0222) == 0) {
        return Verdict::kLeftAlone;
    }
    // A folder without any write bit counts as one that cannot be written, for root too.
    const std::string folder_path = fo::FolderOf(out->target);
    struct stat folder {};
    if (stat(folder_path.c_str(), &folder) != 0 || (folder.st_mode & 0222) == 0 ||
        access(folder_path.c_str(), W_OK) != 0) {
        return Verdict::kLeftAlone;
    }
    std::string& bytes = out->bytes;
    if (!fo::ReadAll(out->fd->get(), &bytes, static_cast<size_t>(st.st_size))) {
        return Verdict::kFailed;
    }
    const DecodeResult decoded = DecodeFileText(bytes, &decoded_);
    if (decoded != DecodeResult::kText) {
        return Verdict::kLeftAlone;
    }
    uint64_t replaced = 0;
    if (!BuildNewText(decoded_.text, file.hits, replacement_, &new_text_, &replaced)) {
        return Verdict::kChangedSince;
    }
    if (!EncodeFileText(decoded_.encoding, new_text_, &bytes)) {
        return Verdict::kLeftAlone;  // a replacement that is not UTF-8 in a UTF-16 file
    }
    return Verdict::kPrepared;
}

void Preparer::Write(Prepared* out)
{
    const struct stat& st = out->st;
    const Descriptor temp(
        open(out->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (temp.get() < 0) {
        out->verdict = errno == EACCES || errno == EPERM || errno == EROFS ? Verdict::kLeftAlone
                                                                           : Verdict::kFailed;
        out->reason = fo::Reason("create", errno);
        return;
    }
    // Owner first: a chown clears the set-user-ID bits the mode then sets again.
    if (fchown(temp.get(), st.st_uid, st.st_gid) != 0) {
        if (fchown(temp.get(), static_cast<uid_t>(-1), st.st_gid) != 0) {
            // The group is not ours to give: the new file keeps the runner's, as an editor's does.
        }
    }
    const char* step = "write";
    bool done = fo::WriteAll(temp.get(), out->bytes);
    if (done) {
        step = "extended attributes";
        done = fo::CopyExtendedAttributes(out->fd->get(), temp.get());
    }
    if (done) {
        step = "mode";
        done = fchmod(temp.get(), st.st_mode & 07777) == 0;
    }
    struct stat written {};
    if (done) {
        step = "stat";
        done = fstat(temp.get(), &written) == 0;
    }
    if (!done) {
        out->verdict = Verdict::kFailed;
        out->reason = fo::Reason(step, errno);
        unlink(out->temp.c_str());
    } else {
        out->written = source::FileStamp::Of(written);
        out->hash = ContentHash(out->bytes.data(), out->bytes.size());
        out->device = written.st_dev;
    }
    out->fd.reset();
    out->bytes = std::string();
}

// How many threads read and write the files of a batch: the files' own work is small, and most
// of it waits on the file system.
size_t PrepareThreads()
{
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
}

// Runs `work(i, t)` for every i below `count` on up to `threads` threads (this one among them),
// t being the thread's number. Fewer threads when no more can be started.
template <class Work>
void ForEachInParallel(size_t count, size_t threads, const Work& work)
{
    std::atomic<size_t> next{0};
    const auto run = [&](size_t t) {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            work(i, t);
        }
    };
    std::vector<std::jthread> helpers;
    try {
        for (size_t t = 1; t < std::min(threads, count); ++t) {
            helpers.emplace_back(run, t);
        }
    } catch (...) {
        // The threads started share the work.
    }
    run(0);
}

}  // namespace

ReplaceBatch::ReplaceBatch(const Replacement& replacement, ReplaceJournal* journal,
                           BatchOptions options)
    : replacement_(replacement), journal_(journal), options_(options)
{
}

namespace {

// Makes the prepared files durable, renames them into place and syncs their folders.
void Commit(std::vector<Prepared>& prepared, SyncMode sync, ReplaceJournal* journal,
            ReplaceOutcome* outcome)
{
    std::string reason;
    bool durable = true;
    std::map<uint64_t, std::string> devices;
    for (const Prepared& file : prepared) {
        devices.emplace(file.device, file.temp);
    }
    if (journal != nullptr) {
        durable = journal->Sync(&reason);
        if (sync == SyncMode::kSyncfs) {
            devices.erase(journal->device());  // its syncfs came after every new file's write
        }
    }
    if (durable && sync == SyncMode::kSyncfs) {
        for (const auto& [device, temp] : devices) {
            const int fd = open(fo::FolderOf(temp).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            durable = durable && fd >= 0 && syncfs(fd) == 0;
            if (fd >= 0) {
                close(fd);
            }
        }
        if (!durable) {
            reason = fo::Reason("sync", errno);
        }
    } else if (durable && sync == SyncMode::kFdatasync) {
        std::atomic<bool> all_synced{true};
        ForEachInParallel(prepared.size(), PrepareThreads(), [&](size_t i, size_t) {
            const int fd = open(prepared[i].temp.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || fdatasync(fd) != 0) {
                all_synced = false;
            }
            if (fd >= 0) {
                close(fd);
            }
        });
        durable = all_synced;
        if (!durable) {
            reason = fo::Reason("sync", errno);
        }
    }
    std::set<std::string> folders;
    for (const Prepared& file : prepared) {
        // The last look: a file changed while the batch wrote is left as it is now.
        struct stat st {};
        const bool same =
            stat(file.target.c_str(), &st) == 0 && SameVersion(source::FileStamp::Of(st), file.old);
        if (!durable || !same || rename(file.temp.c_str(), file.target.c_str()) != 0) {
            if (!durable || same) {
                outcome->failures.push_back(
                    {file.target, durable ? fo::Reason("rename", errno) : reason});
                ++outcome->write_failed;
            } else {
                ++outcome->changed_since;
            }
            unlink(file.temp.c_str());
            continue;
        }
        ++outcome->files_written;
        outcome->replaced += file.hits;
        folders.insert(fo::FolderOf(file.target));
    }
    if (sync != SyncMode::kNone) {
        // Together, so that the file system can make them durable in one go.
        const std::vector<std::string> synced(folders.begin(), folders.end());
        ForEachInParallel(synced.size(), PrepareThreads(),
                          [&](size_t i, size_t) { fo::SyncFolder(synced[i]); });
    }
    prepared.clear();
}

// Files read at once: it bounds the descriptors open and the new bytes held.
constexpr size_t kFilesAtOnce = 256;

// The journal's step, in the files' order: each file read and checked gets its new file's name
// and its old file kept. A stop is honoured here, between files: the files from it on are
// dropped unwritten and counted not reached.
void KeepOldFiles(size_t first, size_t total, ReplaceJournal* journal, std::vector<Prepared>& step,
                  const std::stop_token& stop, const ReplaceBatch::Progress& progress,
                  ReplaceOutcome* outcome)
{
    for (size_t i = 0; i < step.size(); ++i) {
        if (stop.stop_requested()) {
            outcome->cancelled = true;
            outcome->not_reached = total - (first + i);
            step.resize(i);
            return;
        }
        Prepared& file = step[i];
        if (file.verdict == Verdict::kPrepared) {
            file.temp = TempNameIn(fo::FolderOf(file.target));
            if (journal != nullptr) {
                file.entry = journal->KeepOld(file.target, file.temp, file.fd->get(), file.old,
                                              &file.reason);
            }
            if (journal != nullptr && file.entry < 0) {
                file.verdict = Verdict::kFailed;
                file.fd.reset();
                file.bytes = std::string();
            }
        }
        if (progress) {
            progress(first + i + 1, total);
        }
    }
}

// Counts a file whose step is over, in the files' order, and records what was written in the
// journal; a file written waits in *prepared for its commit.
void Tally(const FileEdit& file, ReplaceJournal* journal, Prepared* done,
           std::vector<Prepared>* prepared, ReplaceOutcome* outcome)
{
    if (done->verdict == Verdict::kPrepared && done->entry >= 0 &&
        !journal->RecordWritten(done->entry, done->written, done->hash, &done->reason)) {
        done->verdict = Verdict::kFailed;
        unlink(done->temp.c_str());
    }
    switch (done->verdict) {
    case Verdict::kPrepared:
        prepared->push_back(std::move(*done));
        break;
    case Verdict::kChangedSince:
        ++outcome->changed_since;
        break;
    case Verdict::kLeftAlone:
        ++outcome->left_alone;
        break;
    case Verdict::kFailed:
        ++outcome->write_failed;
        outcome->failures.push_back({file.path, done->reason});
        break;
    }
}

}  // namespace

ReplaceOutcome ReplaceBatch::Run(const std::vector<FileEdit>& files, std::stop_token stop,
                                 const Progress& progress)
{
    ReplaceOutcome outcome;
    if (journal_ != nullptr) {
        std::string reason;
        journal_->set_syncs(options_.sync != SyncMode::kNone);
        if (!journal_->BeginBatch(&reason)) {
            outcome.write_failed = files.size();
            for (const FileEdit& file : files) {
                outcome.failures.push_back({file.path, reason});
            }
            return outcome;
        }
    }
    const size_t threads = PrepareThreads();
    std::vector<Preparer> preparers(threads, Preparer(replacement_));
    std::vector<Prepared> prepared;
    const size_t per_round = std::max<size_t>(options_.files_per_round, 1);
    for (size_t first = 0; first < files.size() && !outcome.cancelled; first += kFilesAtOnce) {
        std::vector<Prepared> step(std::min(kFilesAtOnce, files.size() - first));
        ForEachInParallel(step.size(), threads, [&](size_t i, size_t t) {
            preparers[t].Read(files[first + i], &step[i]);
        });
        KeepOldFiles(first, files.size(), journal_, step, stop, progress, &outcome);
        ForEachInParallel(step.size(), threads, [&](size_t i, size_t) {
            if (step[i].verdict == Verdict::kPrepared) {
                Preparer::Write(&step[i]);
            }
        });
        for (size_t i = 0; i < step.size(); ++i) {
            Tally(files[first + i], journal_, &step[i], &prepared, &outcome);
        }
        if (prepared.size() >= per_round) {
            Commit(prepared, options_.sync, journal_, &outcome);
        }
    }
    Commit(prepared, options_.sync, journal_, &outcome);
    if (journal_ != nullptr) {
        journal_->EndBatch();
    }
    return outcome;
}

}  // namespace trovex::edit
