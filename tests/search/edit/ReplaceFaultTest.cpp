// Faults and undo: nothing lost, no new file left behind, and undo back to the very bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <random>
#include <stop_token>

#include "EditFixture.h"
#include "search/edit/ReplaceJournal.h"
#include "search/edit/Replacement.h"
#include "search/match/LiteralMatcher.h"

namespace {

using namespace edit_test;
using trovex::edit::BatchOptions;
using trovex::edit::FileEdit;
using trovex::edit::ReplaceBatch;
using trovex::edit::ReplaceJournal;
using trovex::edit::Replacement;
using trovex::edit::ReplaceOutcome;
using trovex::edit::SyncMode;

// Three hits on two lines, an LF, a CRLF and no final line end, so a lost or changed line end
// shows up in a plain comparison with kNew.
const std::string kOld = "one needle\ntwo needle needle\r\nend";
const std::string kNew = "one pin\ntwo pin pin\r\nend";

// Each test gets fresh folders: `tree_` is searched and changed, `state_` holds the journal, and
// `copy_` holds whatever must stay out of the search.
class ReplaceFaultTest : public ::testing::Test {
  protected:
    void MakeFiles(size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            WriteFile(tree_ / ("f" + std::to_string(i) + ".txt"), kOld);
        }
    }
    // Hits and stamps are those of the moment of the call, so a test that wants stale edits
    // changes the files afterwards.
    std::vector<FileEdit> Edits() { return SearchEdits(matcher_, FilesBelow(tree_.path())); }
    ReplaceOutcome Replace(const std::vector<FileEdit>& edits, ReplaceJournal* journal,
                           std::stop_token stop = {}, const ReplaceBatch::Progress& progress = {})
    {
        return ReplaceBatch(*replacement_, journal, {SyncMode::kNone}).Run(edits, stop, progress);
    }
    std::string Leftovers() { return Shell("find " + Quote(tree_.path()) + " -name '.trovex-*'"); }
    // "tree" must not exist in `copy_` yet, or cp would put the copy inside it.
    void Snapshot() { Shell("cp -a " + Quote(tree_.path()) + " " + Quote(copy_ / "tree")); }
    // Empty when names and contents agree. Errors of diff are part of the output, so a failed
    // comparison does not pass as equal.
    std::string DiffWithSnapshot()
    {
        return Shell("diff -r " + Quote(copy_ / "tree") + " " + Quote(tree_.path()) + " 2>&1");
    }

    ScratchFolder tree_, state_, copy_;
    trovex::match::LiteralMatcher matcher_{"needle", false};
    std::unique_ptr<Replacement> replacement_ = Replacement::Literal("pin");
};

TEST_F(ReplaceFaultTest, FilesThatMayNotBeWrittenAreLeftAloneAndCounted)
{
    MakeFiles(1);
    WriteFile(tree_ / "readonly.txt", kOld, 0444);
    mkdir((tree_ / "locked").c_str(), 0755);
    WriteFile(tree_ / "locked/in.txt", kOld);
    WriteFile(tree_ / "linked.txt", kOld);
    // The second name lies outside the tree, so the search finds the file once and it counts once.
    link((tree_ / "linked.txt").c_str(), (copy_ / "second-link").c_str());
    WriteFile(tree_ / "changed.txt", kOld);
    WriteFile(tree_ / "removed.txt", kOld);
    WriteFile(tree_ / "moved.txt", kOld);
    // The edits must be taken before the changes below, which are what make them stale.
    std::vector<FileEdit> edits = Edits();
    chmod((tree_ / "locked").c_str(), 0555);
    // The file grows from 33 to 37 bytes, so its size differs even if both writes fall on the same
    // clock tick.
    WriteFile(tree_ / "changed.txt", kOld + "more");
    unlink((tree_ / "removed.txt").c_str());
    for (FileEdit& edit : edits) {
        if (edit.path.ends_with("moved.txt")) {
            edit.stamp = {};  // no stamp: only the hits are checked
            // One wrong hit is enough to refuse the whole file: moved.txt keeps its other two
            // needles as well.
            edit.hits[0].column += 1;
        }
    }
    ReplaceJournal journal(state_.path());
    const ReplaceOutcome outcome = Replace(edits, &journal);
    // Seven files have edits, and each falls under one count: 1 written, 3 left alone, 3 changed
    // since.
    EXPECT_EQ(outcome.files_written, 1u);
    EXPECT_EQ(outcome.replaced, 3u);
    EXPECT_EQ(outcome.left_alone, 3u);     // read-only, locked folder, second hard link
    EXPECT_EQ(outcome.changed_since, 3u);  // changed, removed, hit moved
    EXPECT_EQ(outcome.write_failed, 0u);
    for (const char* name : {"readonly.txt", "locked/in.txt", "linked.txt", "moved.txt"}) {
        EXPECT_EQ(ReadFile(tree_ / name), kOld) << name;
    }
    EXPECT_EQ(ReadFile(tree_ / "f0.txt"), kNew);
    EXPECT_EQ(Leftovers(), "");
}

TEST_F(ReplaceFaultTest, ASymlinkStaysALinkAndItsTargetIsWritten)
{
    mkdir((tree_ / "real").c_str(), 0755);
    // Mode 0640 differs from the 0644 WriteFile uses by default, so a target that lost its mode
    // would show.
    WriteFile(tree_ / "real/target.txt", kOld, 0640);
    symlink("real/target.txt", (tree_ / "link.txt").c_str());
    // The link is named directly because FilesBelow lists regular files and would give only the
    // target.
    std::vector<FileEdit> edits = SearchEdits(matcher_, {tree_ / "link.txt"});
    ReplaceJournal journal(state_.path());
    EXPECT_EQ(Replace(edits, &journal).files_written, 1u);
    struct stat st {};
    ASSERT_EQ(lstat((tree_ / "link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(tree_ / "real/target.txt"), kNew);
    stat((tree_ / "real/target.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ReplaceFaultTest, AFullFileSystemFailsTheFileAndKeepsItsBytes)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    const std::string mount_point = tree_ / "small";
    mkdir(mount_point.c_str(), 0755);
    if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs mount here";
    }
    WriteFile(mount_point + "/a.txt", kOld);
    // Without a count dd writes until the file system is full, so a.txt has to be there first. The
    // journal lies outside this mount and still has room.
    Shell("dd if=/dev/zero of=" + Quote(mount_point + "/fill") + " bs=4k 2>/dev/null");
    ReplaceJournal journal(state_.path());
    const ReplaceOutcome outcome =
        Replace(SearchEdits(matcher_, {mount_point + "/a.txt"}), &journal);
    EXPECT_EQ(outcome.write_failed, 1u);
    ASSERT_EQ(outcome.failures.size(), 1u);
    // The system's text for a full device is "No space left on device".
    EXPECT_NE(outcome.failures[0].reason.find("space"), std::string::npos)
        << outcome.failures[0].reason;
    EXPECT_EQ(ReadFile(mount_point + "/a.txt"), kOld);
    // -A lists dot files too, so a temporary file left behind would appear here.
    EXPECT_EQ(Shell("ls -A " + Quote(mount_point)), "a.txt\nfill\n");
    umount(mount_point.c_str());
}

TEST_F(ReplaceFaultTest, AKilledBatchLeavesEachFileOldOrNewAndRecoveryCleansUp)
{
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        Shell("rm -rf " + Quote(tree_.path()) + "/*");
        MakeFiles(300);
        const std::vector<FileEdit> edits = Edits();
        const pid_t child = fork();
        if (child == 0) {
            ReplaceJournal journal(state_.path());
            Replace(edits, &journal);
            // _exit skips destructors; a normal exit path could run the child's copy of the
            // fixture and delete the folders the parent still reads.
            _exit(0);
        }
        // The kill may land before, during or after the batch, and the checks below hold for each.
        // SIGKILL cannot be caught, so the child gets no chance to clean up.
        usleep(std::uniform_int_distribution<useconds_t>(0, 40000)(random));
        kill(child, SIGKILL);
        // Once the child is reaped nothing writes to the tree any more, so the reads below see a
        // settled state.
        waitpid(child, nullptr, 0);
        for (const std::string& path : FilesBelow(tree_.path())) {
            // Temporary files may be half written at the kill; they are left to Recover.
            if (path.find("/.trovex-") == std::string::npos) {
                const std::string bytes = ReadFile(path);
                EXPECT_TRUE(bytes == kOld || bytes == kNew) << path << ": " << bytes;
            }
        }
        // A second journal on the same folder knows only what the child left on disk, as after a
        // restart.
        ReplaceJournal restarted(state_.path());
        restarted.Recover();
        EXPECT_EQ(Leftovers(), "");
        // Whatever was renamed before the kill comes back with the undo.
        restarted.UndoLast();
        for (const std::string& path : FilesBelow(tree_.path())) {
            EXPECT_EQ(ReadFile(path), kOld) << path;
        }
    }
}

TEST_F(ReplaceFaultTest, UndoPutsTheTreeBackAfterAFullAPartAndARestartedBatch)
{
    enum class Kind { kFull, kCancelled, kRestarted };
    for (const Kind kind : {Kind::kFull, Kind::kCancelled, Kind::kRestarted}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // The globs stand outside the quotes so that the shell expands them. `copy_` is emptied
        // too, as Snapshot needs "tree" to be absent.
        Shell("rm -rf " + Quote(tree_.path()) + "/* " + Quote(copy_.path()) + "/*");
        MakeFiles(20);
        // A byte order mark and seven two-byte units, 16 bytes in all; the length is given because
        // of the NULs.
        WriteFile(tree_ / "utf16.txt", std::string("\xFF\xFEn\0e\0e\0d\0l\0e\0\n\0", 16), 0600);
        Snapshot();
        auto journal = std::make_unique<ReplaceJournal>(state_.path());
        std::stop_source stop;
        const ReplaceOutcome outcome =
            Replace(Edits(), journal.get(), stop.get_token(), [&](size_t done, size_t) {
                // Asking to stop from the callback at the seventh file must end the batch with
                // exactly 7 of the 21 files written.
                if (kind == Kind::kCancelled && done == 7) {
                    stop.request_stop();
                }
            });
        EXPECT_EQ(outcome.files_written, kind == Kind::kCancelled ? 7u : 21u);
        EXPECT_EQ(outcome.cancelled, kind == Kind::kCancelled);
        if (kind == Kind::kRestarted) {
            journal = std::make_unique<ReplaceJournal>(state_.path());
            const auto recovery = journal->Recover();
            // The batch had finished, so nothing was interrupted, yet its undo must still be
            // offered from what is on disk.
            EXPECT_FALSE(recovery.interrupted);
            EXPECT_TRUE(recovery.undo_offered);
        }
        EXPECT_TRUE(journal->CanUndo());
        const auto undo = journal->UndoLast();
        // Undo covers just what was written: 7 files after the cancelled batch, 21 otherwise.
        EXPECT_EQ(undo.restored, outcome.files_written);
        EXPECT_EQ(undo.not_restored, 0u);
        EXPECT_EQ(DiffWithSnapshot(), "");
        EXPECT_EQ(Leftovers(), "");
        EXPECT_FALSE(journal->CanUndo());
    }
}

TEST_F(ReplaceFaultTest, UndoLeavesAFileEditedSinceTheReplaceAndCountsIt)
{
    MakeFiles(3);
    ReplaceJournal journal(state_.path());
    ASSERT_EQ(Replace(Edits(), &journal).files_written, 3u);
    // These bytes are neither the old nor the new text, so putting the old text back would lose an
    // edit.
    WriteFile(tree_ / "f1.txt", "edited since");
    const auto undo = journal.UndoLast();
    EXPECT_EQ(undo.restored, 2u);
    EXPECT_EQ(undo.not_restored, 1u);
    EXPECT_EQ(ReadFile(tree_ / "f1.txt"), "edited since");
    EXPECT_EQ(ReadFile(tree_ / "f0.txt"), kOld);
}

}  // namespace
