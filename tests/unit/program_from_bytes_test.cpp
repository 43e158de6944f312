// Starting a program the program carries as bytes: no file on disk, no shell, the arguments
// handed over as they stand.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "platform/shell_open.h"

namespace {

platform::Bytes fileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    return platform::Bytes(bytes.begin(), bytes.end());
}

bool waitForFile(const QString& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!QFile::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(ProgramFromBytes, RunsTheBytesWithTheArgumentsAsTheyStand) {
    QTemporaryDir dir;
    // A name a shell would take apart: if anything interpreted it, "pwned" would appear.
    const QString name =
        dir.filePath(QStringLiteral("录象 ; touch pwned $(touch pwned) `x` *.exe"));
    const platform::Bytes touch = fileBytes(QStringLiteral("/usr/bin/touch"));
    ASSERT_TRUE(platform::startProgramFromBytes(touch, {name}));
    ASSERT_TRUE(waitForFile(name));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(name).fileName()});
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

TEST(ProgramFromBytes, BytesThatAreNoProgramAreNotStarted) {
    const std::string text = "no program here";
    EXPECT_FALSE(platform::startProgramFromBytes(
        platform::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), {}));
}

}  // namespace
