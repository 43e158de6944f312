// The recording's part file: written through the descriptor it was created with, never lost
// once complete (a free name, or its own name, when the chosen one cannot be taken), and
// tidied at the next start only when no recorder has it open any more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "recording/embedded/embedded_player.h"
#include "recording/format/block_codec.h"
#include "recording/format/recording_reader.h"
#include "recording/format/recording_writer.h"
#include "recording/part_files.h"
#include "recording/recorder_pacing.h"
#include "recording/recording_worker.h"
#include "support/ordinary_user.h"
#include "support/recording_fixtures.h"
#include "support/scripted_recording.h"

namespace {

namespace fmt = recording::format;
using recording::RecordingOutcome;
using testing_support::Shot;

constexpr uid_t kOtherUser = 65534;  // nobody

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

std::string readAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

void writeFile(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

bool isCompleteRecording(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    const platform::Bytes data(bytes.begin(), bytes.end());
    const fmt::OpenedRecording opened = fmt::openRecording(data);
    return opened.error == fmt::ReadError::kNone &&
           fmt::validateRecords(opened.recording) == fmt::ReadError::kNone;
}

// The hidden entries of a folder that look like part files.
QStringList partFilesIn(const QString& folder) {
    QStringList parts;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot))
        if (recording::isPartFileName(QFile::encodeName(name).toStdString())) parts << name;
    return parts;
}

using testing_support::AsOrdinaryUser;

std::uint32_t gradient(int x, int y) {
    return static_cast<std::uint32_t>((x * 5) << 8 | (y * 3));
}

struct Outcome {
    recording::RecordingResult result;
    bool created = false;
};

// One recording of three passes on this thread. between runs after the file is created;
// after_first_pass after the first pass (on this thread too). agreed: the file the user
// agreed to replace.
Outcome record(const std::string& target,
               const std::function<void(recording::RecordingWorker&)>& between = {},
               const std::function<void()>& after_first_pass = {},
               std::optional<recording::FileIdentity> agreed = std::nullopt) {
    const QImage picture = testing_support::paintedPicture(24, 16, gradient);
    platform::FakeScreenSource screen;
    const std::vector<Shot> shots = {
        {picture, QPoint(1, 1)}, {picture, QPoint(2, 2)}, {picture, QPoint(3, 3)}};
    testing_support::ScriptedPacing pacing(screen, shots, 40);
    pacing.setAfterPass([&](int pass) {
        if (pass == 1 && after_first_pass) after_first_pass();
    });
    recording::StopSignal stop;
    recording::RecordingJob job;
    job.path = target;
    job.player = recording::embeddedPlayer();
    job.screen = &screen;
    job.pacing = &pacing;
    job.stop = &stop;
    job.width_px = picture.width();
    job.height_px = picture.height();
    job.agreed_replacement = agreed;
    recording::RecordingWorker worker(job);
    Outcome run;
    run.created = worker.createFile();
    if (run.created) {
        if (between) between(worker);
        worker.run({});
    }
    run.result = worker.result();
    return run;
}

class RecordingPartFilesTest : public ::testing::Test {
  protected:
    std::string path(const char* name) const {
        return local(dir.filePath(QString::fromUtf8(name)));
    }
    QTemporaryDir dir;
};

TEST_F(RecordingPartFilesTest, ALinkPutUnderThePartNameIsNeitherWrittenNorGivenTheName) {
    const std::string victim = path("victim.txt");
    writeFile(victim, "someone else's file");
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const std::string target = path("录象.exe");

    const Outcome run = record(target, [&](recording::RecordingWorker& worker) {
        // Someone with write access to the folder swaps the part file for a link.
        const std::string part = worker.temporaryPath();
        ASSERT_EQ(::unlink(part.c_str()), 0);
        ASSERT_EQ(::symlink(victim.c_str(), part.c_str()), 0);
    });
    ASSERT_TRUE(run.created);
    EXPECT_EQ(run.result.outcome, RecordingOutcome::kWriteFailed);
    EXPECT_EQ(readAll(victim), "someone else's file");
    struct stat status {};
    ASSERT_EQ(::stat(victim.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_FALSE(QFileInfo(QString::fromStdString(target)).exists());
    EXPECT_FALSE(QFileInfo(QString::fromStdString(target)).isSymLink());
}

TEST_F(RecordingPartFilesTest, ACompleteRecordingThatCannotTakeItsNameGetsAFreeOne) {
    // The chosen name is a folder that is not empty: no rename can replace it.
    const std::string target = path("录象.exe");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(target) + "/inside"));
    writeFile(path("录象(1).exe"), "taken");

    const Outcome run = record(target);
    ASSERT_EQ(run.result.outcome, RecordingOutcome::kFinished);
    EXPECT_NE(run.result.rename_error, 0);
    EXPECT_EQ(run.result.chosen_path, target);
    EXPECT_EQ(run.result.path, path("录象(2).exe"));
    EXPECT_TRUE(isCompleteRecording(run.result.path));
    EXPECT_EQ(readAll(path("录象(1).exe")), "taken");
    EXPECT_TRUE(partFilesIn(dir.path()).isEmpty());
}

TEST_F(RecordingPartFilesTest, AnotherUsersFileInAStickyFolderIsKeptAndTheRecordingTooIs) {
    const std::string folder = path("shared");
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const std::string target = folder + "/录象.exe";
    writeFile(target, "theirs");
    if (::chown(target.c_str(), kOtherUser, kOtherUser) != 0 ||
        ::chown(folder.c_str(), kOtherUser, kOtherUser) != 0)
        GTEST_SKIP() << "no other user's file can be made here";

    Outcome run;
    {
        const AsOrdinaryUser ordinary;
        // Even a replacement the user agreed to: the folder does not allow it.
        run = record(target, {}, {}, recording::identityOf(target));
    }
    ASSERT_EQ(run.result.outcome, RecordingOutcome::kFinished);
    EXPECT_EQ(run.result.rename_error, EPERM);
    EXPECT_EQ(readAll(target), "theirs");
    EXPECT_EQ(run.result.path, folder + "/录象(1).exe");
    EXPECT_TRUE(isCompleteRecording(run.result.path));
}

TEST_F(RecordingPartFilesTest, AFolderMadeReadOnlyDuringTheRecordingKeepsItUnderItsPartName) {
    const std::string folder = path("recordings");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/录象.exe";
    Outcome run;
    {
        const AsOrdinaryUser ordinary;
        run = record(target, {}, [&] { ::chmod(folder.c_str(), 0555); });
    }
    ::chmod(folder.c_str(), 0755);
    ASSERT_EQ(run.result.outcome, RecordingOutcome::kFinished);
    EXPECT_EQ(run.result.rename_error, EACCES);
    // The result names the part file, which holds the whole recording.
    const QFileInfo kept(QString::fromStdString(run.result.path));
    EXPECT_EQ(kept.absolutePath(), QString::fromStdString(folder));
    EXPECT_TRUE(recording::isPartFileName(kept.fileName().toStdString()));
    EXPECT_TRUE(isCompleteRecording(run.result.path));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target)));
    // Once the folder takes names again, the next start gives it its name.
    const recording::PartFileSweep sweep = recording::tidyPartFiles(folder);
    EXPECT_EQ(sweep.removed, 0);
    EXPECT_EQ(sweep.restored, 1);
    EXPECT_FALSE(QFileInfo::exists(kept.filePath()));
    EXPECT_TRUE(isCompleteRecording(target));
}

TEST_F(RecordingPartFilesTest, PartFilesThatKilledRecordersLeftAreRemovedOrNamed) {
    const std::string target = path("录象.exe");
    const auto part_with = [&](const std::string& bytes, bool keep_open) {
        recording::PartFile part = recording::createPartFileBeside(target, 24, 16);
        EXPECT_GE(part.fd, 0);
        EXPECT_EQ(::write(part.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        if (!keep_open) ::close(part.fd);
        return part;
    };
    const recording::PartFile abandoned = part_with("half a recording", false);
    const recording::PartFile being_written = part_with("half a recording", true);
    const recording::PartFile just_created = part_with("", false);  // not locked yet, maybe
    const recording::PartFile complete = part_with(
        std::string("...") + fmt::kFileSeparatorText + std::string(fmt::kArchiveText), false);

    const std::string victim = path("victim.txt");
    writeFile(victim, "keep me");
    const std::string link = path(".link.exe.0badf00d.part");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    const std::string fifo = path(".fifo.exe.00c0ffee.part");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(path(".folder.exe.12345678.part").c_str(), 0700), 0);
    const std::string theirs = path(".theirs.exe.87654321.part");
    writeFile(theirs, "another user's recording");
    const bool other_owner = ::chown(theirs.c_str(), kOtherUser, kOtherUser) == 0;
    for (const char* other_name : {".x.exe.ABCDEF01.part", ".x.exe.abcdef0.part", "x.exe.part"})
        writeFile(path(other_name), "not ours by its name");

    writeFile(target, "an older recording under the name");
    const recording::PartFileSweep sweep = recording::tidyPartFiles(local(dir.path()));
    EXPECT_EQ(sweep.removed, 1);
    EXPECT_EQ(sweep.restored, 1);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(abandoned.path)));
    // The finished one gets a free name beside the taken one.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(complete.path)));
    EXPECT_EQ(readAll(target), "an older recording under the name");
    EXPECT_EQ(readAll(path("录象(1).exe")),
              std::string("...") + fmt::kFileSeparatorText + std::string(fmt::kArchiveText));
    for (const std::string& stays :
         {being_written.path, just_created.path, fifo,
          path(".folder.exe.12345678.part"), path(".x.exe.ABCDEF01.part"),
          path(".x.exe.abcdef0.part"), path("x.exe.part")})
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(stays))) << stays;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
    EXPECT_EQ(readAll(victim), "keep me");
    if (other_owner) {
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(theirs)));
    }
    ::close(being_written.fd);
}

// A recorder killed while writing (SIGKILL, a crash): at the next start its part file is cut
// back after the last whole block and completed, and takes its name. The tear may fall
// inside a block or inside the separator after it.
TEST_F(RecordingPartFilesTest, AKilledRecordersFileIsCompletedUpToItsLastWholeBlock) {
    const int w = 40, h = 24;
    const std::vector<testing_support::Frame> frames = testing_support::movingSquareFrames(w, h, 40);
    // The smallest buffer: a few records to a block.
    const testing_support::MadeRecording made =
        testing_support::recordFrames(w, h, frames, fmt::largestRecordSize(w, h) + 10);
    ASSERT_GE(made.blocks.size(), 3u);
    std::int32_t records_in_two_blocks = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        fmt::RecordCursor cursor(made.raw_blocks[i], fmt::layoutFor(w, h).canvas_bytes);
        fmt::RecordView record;
        while (cursor.next(record) == fmt::Step::kRecord) ++records_in_two_blocks;
    }
    ASSERT_GT(records_in_two_blocks, 0);

    struct Tear {
        const char* where;
        std::string written;  // what of the third block's write reached the file
    };
    const platform::Bytes& third = made.blocks[2];
    const std::string third_text(third.begin(), third.end());
    for (const Tear& tear : {Tear{"inside the block", third_text.substr(0, third_text.size() / 2)},
                             Tear{"inside its separator", third_text + "|||"}}) {
        SCOPED_TRACE(tear.where);
        const QString folder = dir.filePath(QString::fromUtf8(tear.where));
        ASSERT_TRUE(QDir().mkpath(folder));
        const std::string target = local(folder + "/录象.exe");
        {
            const recording::PartFile part = recording::createPartFileBeside(target, w, h);
            ASSERT_GE(part.fd, 0);
            fmt::RecordingFileWriter writer;
            ASSERT_TRUE(writer.start(part.fd, recording::embeddedPlayer()));
            ASSERT_TRUE(writer.writeBlock(made.blocks[0]));
            ASSERT_TRUE(writer.writeBlock(made.blocks[1]));
            ASSERT_EQ(::write(part.fd, tear.written.data(), tear.written.size()),
                      static_cast<ssize_t>(tear.written.size()));
        }  // the writer closes the file, as the kernel does for a killed process
        const recording::PartFileSweep sweep = recording::tidyPartFiles(local(folder));
        EXPECT_EQ(sweep.completed, 1);
        EXPECT_EQ(sweep.restored, 1);
        EXPECT_EQ(sweep.removed, 0);
        EXPECT_TRUE(partFilesIn(folder).isEmpty());

        const std::string text = readAll(target);
        const platform::Bytes bytes(text.begin(), text.end());  // the recording views these
        const fmt::OpenedRecording opened = fmt::openRecording(bytes);
        ASSERT_EQ(opened.error, fmt::ReadError::kNone);
        ASSERT_EQ(fmt::validateRecords(opened.recording), fmt::ReadError::kNone);
        EXPECT_EQ(opened.recording.blocks.size(), 2u);
        EXPECT_EQ(opened.recording.trailer.frame_count, records_in_two_blocks);
        EXPECT_EQ(opened.recording.trailer.screen_header, made.trailer.screen_header);
        const auto last = fmt::rebuildScreen(opened.recording, records_in_two_blocks);
        ASSERT_TRUE(last.has_value());
        EXPECT_TRUE(*last == frames[static_cast<std::size_t>(records_in_two_blocks) - 1].snapshot);
    }
}

// Names of up to the file system's 255 bytes can be recorded: the part file's name is
// shortened (its extension kept) where the additions would not fit.
TEST_F(RecordingPartFilesTest, TheLongestNamesCanBeRecorded) {
    std::string long_name;
    for (int i = 0; i < 83; ++i) long_name += "录";  // 249 bytes
    long_name += ".exe";                             // 253
    const std::string target = path(long_name.c_str());
    const Outcome run = record(target, [&](recording::RecordingWorker& worker) {
        const std::string part_name =
            QFileInfo(QString::fromStdString(worker.temporaryPath())).fileName().toStdString();
        EXPECT_LE(part_name.size(), 255u);
        const auto parsed = recording::parsePartFileName(part_name);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_TRUE(QString::fromStdString(parsed->target_name).endsWith(QStringLiteral("录.exe")))
            << parsed->target_name;  // cut between characters, the extension kept
    });
    ASSERT_TRUE(run.created) << std::strerror(run.result.error_number);
    ASSERT_EQ(run.result.outcome, RecordingOutcome::kFinished);
    EXPECT_EQ(run.result.path, target);
    EXPECT_EQ(run.result.rename_error, 0);
    EXPECT_TRUE(isCompleteRecording(target));
}

// Only the file the user agreed to replace is replaced; a file that took the name since (a
// second instance's recording under the same default name) stays, and the recording takes
// a free name.
TEST_F(RecordingPartFilesTest, OnlyTheFileTheUserAgreedToReplaceIsReplaced) {
    struct Case {
        const char* name;
        bool file_at_the_start;      // a file had the name when the user chose it
        bool agreed;                 // and the user agreed to replace it
        bool another_file_meanwhile;  // another file took the name during the recording
        bool replaced;
    };
    for (const Case c : {Case{"agreed", true, true, false, true},
                         Case{"agreed, then replaced by another", true, true, true, false},
                         Case{"appeared during the recording", false, false, true, false}}) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const std::string target = local(folder + "/未命名.exe");
        if (c.file_at_the_start) {
            writeFile(target, "the file the user saw");
            // Kept under a second name, so that the file that follows cannot reuse its inode.
            ASSERT_EQ(::link(target.c_str(), (target + ".old").c_str()), 0);
        }
        std::optional<recording::FileIdentity> agreed;
        if (c.agreed) agreed = recording::identityOf(target);
        const Outcome run = record(
            target,
            [&](recording::RecordingWorker&) {
                if (!c.another_file_meanwhile) return;
                writeFile(target + ".new", "another instance's recording");
                ASSERT_EQ(::rename((target + ".new").c_str(), target.c_str()), 0);
            },
            {}, agreed);
        ASSERT_EQ(run.result.outcome, RecordingOutcome::kFinished);
        if (c.replaced) {
            EXPECT_EQ(run.result.path, target);
            EXPECT_EQ(run.result.rename_error, 0);
            EXPECT_TRUE(isCompleteRecording(target));
        } else {
            EXPECT_EQ(run.result.path, local(folder + "/未命名(1).exe"));
            EXPECT_EQ(run.result.rename_error, EEXIST);
            EXPECT_EQ(readAll(target), "another instance's recording");
            EXPECT_TRUE(isCompleteRecording(run.result.path));
        }
    }
}

// The directory notification below runs on the thread that renames, at the moment of the
// rename: it tries the lock of the file that now has the chosen name.
char g_named_path[4096];
volatile sig_atomic_t g_lock_at_rename = 0;  // 0 not seen, 1 held by the recorder, 2 free
void onFolderChange(int) {
    const int fd = ::open(g_named_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    g_lock_at_rename = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 2 : 1;
    ::close(fd);
}

// A second instance that tidies the folder while the recording is being named must find it
// locked: the lock is held until the file has its name.
TEST_F(RecordingPartFilesTest, TheFileIsStillLockedWhenItTakesItsName) {
    const std::string target = path("录象.exe");
    std::snprintf(g_named_path, sizeof g_named_path, "%s", target.c_str());
    g_lock_at_rename = 0;
    struct sigaction action {}, previous {};
    action.sa_handler = onFolderChange;
    sigemptyset(&action.sa_mask);
    const int signal_number = SIGRTMIN + 3;
    ASSERT_EQ(::sigaction(signal_number, &action, &previous), 0);
    const int folder_fd = ::open(local(dir.path()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder_fd, 0);
    // To this thread, which runs the worker below.
    const f_owner_ex owner{F_OWNER_TID, static_cast<pid_t>(::gettid())};
    ASSERT_EQ(::fcntl(folder_fd, F_SETSIG, signal_number), 0);
    ASSERT_EQ(::fcntl(folder_fd, F_SETOWN_EX, &owner), 0);
    const Outcome run = record(target, [&](recording::RecordingWorker&) {
        ASSERT_EQ(::fcntl(folder_fd, F_NOTIFY, DN_RENAME | DN_CREATE | DN_MULTISHOT), 0);
    });
    ::close(folder_fd);
    ::sigaction(signal_number, &previous, nullptr);
    ASSERT_EQ(run.result.outcome, RecordingOutcome::kFinished);
    EXPECT_EQ(g_lock_at_rename, 1);
    EXPECT_TRUE(isCompleteRecording(target));
}

TEST(PartFileNames, AreTheHiddenNameOfTheTargetWithEightHexDigits) {
    QTemporaryDir dir;
    const recording::PartFile part =
        recording::createPartFileBeside(local(dir.filePath(QStringLiteral("录象.exe"))), 1920, 1080);
    ASSERT_GE(part.fd, 0);
    const QString name = QFileInfo(QString::fromStdString(part.path)).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral(".录象.exe."))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".1920x1080.part"))) << name.toStdString();
    const auto parsed = recording::parsePartFileName(QFile::encodeName(name).toStdString());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->target_name, "录象.exe");
    EXPECT_EQ(parsed->width_px, 1920);
    EXPECT_EQ(parsed->height_px, 1080);
    EXPECT_TRUE(recording::isPartFileName(QFile::encodeName(name).toStdString()));
    // Locked while open: another open of the file cannot take the lock.
    const int other = ::open(part.path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    ::close(part.fd);
    for (const char* not_part :
         {".a.part", "..12345678.part", ".a.1234567g.part", ".a.123456789.part", "a.12345678.part",
          ".a_12345678.part", ".a.12345678.x10.part", "..12345678.10x10.part"})
        EXPECT_FALSE(recording::isPartFileName(not_part)) << not_part;
}

}  // namespace
