#include "search/edit/ReplaceBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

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

// One file prepared: its new file written in its folder, waiting for the sync and the rename.
struct Prepared {
    std::string target;
    std::string temp;
    source::FileStamp old;
    uint64_t hits = 0;
    uint64_t device = 0;
};

class Preparer {
  public:
    Preparer(const Replacement& replacement, ReplaceJournal* journal)
        : replacement_(replacement), journal_(journal)
    {
    }

    Verdict Prepare(const FileEdit& file, Prepared* out, std::string* reason);

  private:
    Verdict Check(const FileEdit& file, const std::string& folder_path, int fd,
                  const struct stat& st, std::string* bytes);
    Verdict Write(int fd, const struct stat& st, const std::string& bytes, Prepared* out,
                  std::string* reason);

    const Replacement& replacement_;
    ReplaceJournal* journal_;
    FileText decoded_;
    std::string new_text_;
};

Verdict Preparer::Prepare(const FileEdit& file, Prepared* out, std::string* reason)
{
    // A symlink stays a link: the file it names is written.
    struct stat lst {};
    if (lstat(file.path.c_str(), &lst) != 0) {
        return errno == ENOENT ? Verdict::kChangedSince
                               : (*reason = fo::Reason("stat", errno), Verdict::kFailed);
    }
    out->target = file.path;
    if (S_ISLNK(lst.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(file.path.c_str(), resolved) == nullptr) {
            return Verdict::kChangedSince;
        }
        out->target = resolved;
    }
    const Descriptor fd(open(out->target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ELOOP) {
            return Verdict::kChangedSince;
        }
        *reason = fo::Reason("open", errno);
        return Verdict::kFailed;
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) {
        *reason = fo::Reason("stat", errno);
        return Verdict::kFailed;
    }
    out->old = source::FileStamp::Of(st);
    if (file.stamp.taken() && !(out->old == file.stamp)) {
        return Verdict::kChangedSince;
    }
    std::string bytes;
    const Verdict checked = Check(file, fo::FolderOf(out->target), fd.get(), st, &bytes);
    if (checked != Verdict::kPrepared) {
        if (checked == Verdict::kFailed) {
            *reason = fo::Reason("read", errno);
        }
        return checked;
    }
    out->hits = file.hits.size();
    return Write(fd.get(), st, bytes, out, reason);
}

// The rules that leave a file alone, then its text checked and replaced: *bytes gets the new
// file's bytes.
Verdict Preparer::Check(const FileEdit& file, const std::string& folder_path, int fd,
                        const struct stat& st, std::string* bytes)
{
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1 || (st.st_mode & 0222) == 0) {
        return Verdict::kLeftAlone;
    }
    // A folder without any write bit counts as one that cannot be written, for root too.
    struct stat folder {};
    if (stat(folder_path.c_str(), &folder) != 0 || (folder.st_mode & 0222) == 0 ||
        access(folder_path.c_str(), W_OK) != 0) {
        return Verdict::kLeftAlone;
    }
    if (!fo::ReadAll(fd, bytes, static_cast<size_t>(st.st_size))) {
        return Verdict::kFailed;
    }
    const DecodeResult decoded = DecodeFileText(*bytes, &decoded_);
    if (decoded != DecodeResult::kText) {
        return Verdict::kLeftAlone;
    }
    uint64_t replaced = 0;
    if (!BuildNewText(decoded_.text, file.hits, replacement_, &new_text_, &replaced)) {
        return Verdict::kChangedSince;
    }
    if (!EncodeFileText(decoded_.encoding, new_text_, bytes)) {
        return Verdict::kLeftAlone;  // a replacement that is not UTF-8 in a UTF-16 file
    }
    return Verdict::kPrepared;
}

Verdict Preparer::Write(int fd, const struct stat& st, const std::string& bytes, Prepared* out,
                        std::string* reason)
{
    const std::string folder = fo::FolderOf(out->target);
    out->temp = TempNameIn(folder);
    int64_t entry = -1;
    if (journal_ != nullptr) {
        entry = journal_->KeepOld(out->target, out->temp, fd, out->old, reason);
        if (entry < 0) {
            return Verdict::kFailed;
        }
    }
    const Descriptor temp(
        open(out->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (temp.get() < 0) {
        if (errno == EACCES || errno == EPERM || errno == EROFS) {
            return Verdict::kLeftAlone;
        }
        *reason = fo::Reason("create", errno);
        return Verdict::kFailed;
    }
    // Owner first: a chown clears the set-user-ID bits the mode then sets again.
    if (fchown(temp.get(), st.st_uid, st.st_gid) != 0) {
        if (fchown(temp.get(), static_cast<uid_t>(-1), st.st_gid) != 0) {
            // The group is not ours to give: the new file keeps the runner's, as an editor's does.
        }
    }
    const char* step = "write";
    bool done = fo::WriteAll(temp.get(), bytes);
    if (done) {
        step = "extended attributes";
        done = fo::CopyExtendedAttributes(fd, temp.get());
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
    if (done && entry >= 0) {
        step = "journal";
        done = journal_->RecordWritten(entry, source::FileStamp::Of(written),
                                       ContentHash(bytes.data(), bytes.size()), reason);
    }
    if (!done) {
        *reason = fo::Reason(step, errno);
        unlink(out->temp.c_str());
        return Verdict::kFailed;
    }
    out->device = written.st_dev;
    return Verdict::kPrepared;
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
        for (const Prepared& file : prepared) {
            const int fd = open(file.temp.c_str(), O_RDONLY | O_CLOEXEC);
            durable = durable && fd >= 0 && fdatasync(fd) == 0;
            if (fd >= 0) {
                close(fd);
            }
        }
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
        for (const std::string& folder : folders) {
            fo::SyncFolder(folder);
        }
    }
    prepared.clear();
}

}  // namespace

ReplaceOutcome ReplaceBatch::Run(const std::vector<FileEdit>& files, std::stop_token stop,
                                 const Progress& progress)
{
    ReplaceOutcome outcome;
    std::string reason;
    if (journal_ != nullptr) {
        journal_->set_syncs(options_.sync != SyncMode::kNone);
        if (!journal_->BeginBatch(&reason)) {
            outcome.write_failed = files.size();
            for (const FileEdit& file : files) {
                outcome.failures.push_back({file.path, reason});
            }
            return outcome;
        }
    }
    Preparer preparer(replacement_, journal_);
    std::vector<Prepared> prepared;
    const size_t per_round = std::max<size_t>(options_.files_per_round, 1);
    for (size_t i = 0; i < files.size(); ++i) {
        if (stop.stop_requested()) {
            outcome.cancelled = true;
            outcome.not_reached = files.size() - i;
            break;
        }
        Prepared file;
        reason.clear();
        switch (preparer.Prepare(files[i], &file, &reason)) {
        case Verdict::kPrepared:
            prepared.push_back(std::move(file));
            break;
        case Verdict::kChangedSince:
            ++outcome.changed_since;
            break;
        case Verdict::kLeftAlone:
            ++outcome.left_alone;
            break;
        case Verdict::kFailed:
            ++outcome.write_failed;
            outcome.failures.push_back({files[i].path, reason});
            break;
        }
        if (prepared.size() >= per_round) {
            Commit(prepared, options_.sync, journal_, &outcome);
        }
        if (progress) {
            progress(i + 1, files.size());
        }
    }
    Commit(prepared, options_.sync, journal_, &outcome);
    if (journal_ != nullptr) {
        journal_->EndBatch();
    }
    return outcome;
}

}  // namespace trovex::edit
