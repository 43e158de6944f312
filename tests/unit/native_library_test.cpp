// Libraries loaded from the bytes the program carries: the real encoder module loads and
// offers its calls; bytes that are no whole library are refused without touching the loader's
// mapping of a cut-short file.
#include "platform/native_library.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/magick/embedded_magick_codec.h"
#include "platform/magick/magick_codec_api.h"

namespace {

using platform::ByteView;
using platform::embeddedLibraryFunction;

TEST(EmbeddedLibraryTest, TheCarriedEncoderModuleLoadsOnceAndOffersItsCalls) {
    const ByteView module = platform::embeddedMagickCodec();
    void* encode = embeddedLibraryFunction(module, "test-codec", kQhMagickEncodeBmpName);
    ASSERT_NE(encode, nullptr);
    EXPECT_NE(embeddedLibraryFunction(module, "test-codec", kQhMagickFreeName), nullptr);
    // A second lookup finds the same loaded library, not a second copy of it.
    EXPECT_EQ(embeddedLibraryFunction(module, "test-codec", kQhMagickEncodeBmpName), encode);
    EXPECT_EQ(embeddedLibraryFunction(module, "test-codec", "no_such_function"), nullptr);

    // The module refuses what is not a request it can do, rather than guessing.
    auto* encode_bmp = reinterpret_cast<QhMagickEncodeBmp>(encode);
    const unsigned char not_a_bmp[] = {'B', 'M', 0, 0};
    const QhMagickEncodeRequest request{"PNG24", 0, 0, 0};
    unsigned char sentinel = 0;
    unsigned char* out = &sentinel;  // must be reset to null
    std::size_t out_size = 7;
    EXPECT_EQ(encode_bmp(not_a_bmp, sizeof not_a_bmp, &request, &out, &out_size), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(out_size, 0u);
}

TEST(EmbeddedLibraryTest, BytesThatAreNoWholeLibraryAreRefused) {
    const ByteView module = platform::embeddedMagickCodec();
    ASSERT_GT(module.size(), 4096u);
    const platform::Bytes garbage(5000, 0x5a);
    const platform::Bytes cut_short(module.begin(), module.begin() + 4096);
    for (const platform::Bytes* bytes : {&garbage, &cut_short}) {
        EXPECT_EQ(embeddedLibraryFunction(ByteView(*bytes), "test-bad", kQhMagickEncodeBmpName),
                  nullptr);
    }
}

// A kernel set to refuse executable anonymous files (vm.memfd_noexec=2, set here in a PID
// namespace of the test's own, where the setting applies) still loads the carried module.
TEST(EmbeddedLibraryTest, LoadsWhereAnonymousFilesMayNotBeExecutable) {
    if (::access("/proc/sys/vm/memfd_noexec", F_OK) != 0)
        GTEST_SKIP() << "this kernel has no vm.memfd_noexec";
    // 0 loaded, 10 setting refused, 11 not loaded; the namespace is made in a child, and its
    // first process is the grandchild.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWPID) != 0) ::_exit(10);
        const pid_t inner = ::fork();
        if (inner < 0) ::_exit(10);
        if (inner == 0) {
            const int setting = ::open("/proc/sys/vm/memfd_noexec", O_WRONLY | O_CLOEXEC);
            if (setting < 0 || ::write(setting, "2", 1) != 1) ::_exit(10);
            ::close(setting);
            void* encode = embeddedLibraryFunction(platform::embeddedMagickCodec(),
                                                   "test-noexec", kQhMagickEncodeBmpName);
            ::_exit(encode != nullptr ? 0 : 11);
        }
        int status = 0;
        if (::waitpid(inner, &status, 0) != inner || !WIFEXITED(status)) ::_exit(12);
        ::_exit(WEXITSTATUS(status));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "no PID namespace or setting allowed here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
