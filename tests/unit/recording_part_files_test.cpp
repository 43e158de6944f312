// The recording's part file: written through the descriptor it was created with, never lost
// once complete (a free name, or its own name, when the chosen one cannot be taken), and
// tidied at the next start only when no recorder has it open any more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "recording/embedded/embedded_player.h"
#include "recording/format/recording_reader.h"
#include "recording/part_files.h"
#include "recording/recorder_pacing.h"
#include "recording/recording_worker.h"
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

// While it lives, this thread acts as an ordinary user would: root's rights to ignore file
// modes and the sticky bit are set aside (capabilities are per thread). Nothing changes for
// a process that has no such rights.
class AsOrdinaryUser {
  public:
    AsOrdinaryUser() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~AsOrdinaryUser() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

std::uint32_t gradient(int x, int y) {
    return static_cast<std::uint32_t>((x * 5) << 8 | (y * 3));
}

struct Outcome {
    recording::RecordingResult result;
    bool created = false;
};

// One recording of three passes on this thread. between runs after the file is created;
// after_first_pass after the first pass (on this thread too).
Outcome record(const std::string& target,
               const std::function<void(recording::RecordingWorker&)>& between = {},
               const std::function<void()>& after_first_pass = {}) {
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
        run = record(target);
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
        recording::PartFile part = recording::createPartFileBeside(target);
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

TEST(PartFileNames, AreTheHiddenNameOfTheTargetWithEightHexDigits) {
    QTemporaryDir dir;
    const recording::PartFile part =
        recording::createPartFileBeside(local(dir.filePath(QStringLiteral("录象.exe"))));
    ASSERT_GE(part.fd, 0);
    const QString name = QFileInfo(QString::fromStdString(part.path)).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral(".录象.exe."))) << name.toStdString();
    EXPECT_TRUE(recording::isPartFileName(QFile::encodeName(name).toStdString()));
    // Locked while open: another open of the file cannot take the lock.
    const int other = ::open(part.path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    ::close(part.fd);
    for (const char* not_part : {".a.part", "..12345678.part", ".a.1234567g.part",
                                 ".a.123456789.part", "a.12345678.part", ".a_12345678.part"})
        EXPECT_FALSE(recording::isPartFileName(not_part)) << not_part;
}

}  // namespace
