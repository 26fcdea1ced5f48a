// The test shim for Wine's serial ports on a pseudo-terminal: it forgives
// the parity bit the kernel drops and nothing else.
#include <dlfcn.h>
#include <errno.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using TcsetattrFunction = int (*)(int, int, const struct termios*);

class PtyParityShimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = dlopen(KST_PTY_PARITY_SHIM, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    shim_ = reinterpret_cast<TcsetattrFunction>(dlsym(library_, "tcsetattr"));
    ASSERT_NE(shim_, nullptr);
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &line_), 0);
    cfmakeraw(&line_);
    line_.c_cflag |= CREAD | CLOCAL | PARENB;
    cfsetspeed(&line_, B9600);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (library_ != nullptr) dlclose(library_);
  }

  // The call's result, and errno when it failed.
  std::pair<int, int> Set(const struct termios& settings) {
    errno = 0;
    const int result = shim_(slave_, TCSANOW, &settings);
    return {result, result == 0 ? 0 : errno};
  }

  void* library_ = nullptr;
  TcsetattrFunction shim_ = nullptr;
  int master_ = -1;
  int slave_ = -1;
  struct termios line_ {};
};

// Even parity set again and again, as every SetCommState does: the system
// alone refuses the repeats once the kernel has cleared PARENB.
TEST_F(PtyParityShimTest, ForgivesOnlyTheDroppedParityBit) {
  for (int call = 0; call < 3; ++call) EXPECT_EQ(Set(line_), std::make_pair(0, 0)) << call;
  struct termios applied {};
  ASSERT_EQ(tcgetattr(slave_, &applied), 0);
  EXPECT_EQ(applied.c_cflag & PARENB, 0u);
  EXPECT_EQ(cfgetospeed(&applied), static_cast<speed_t>(B9600));
}

TEST_F(PtyParityShimTest, OtherFailuresPassThrough) {
  ASSERT_EQ(Set(line_).first, 0);
  struct termios seven_bits = line_;  // a pty keeps 8 bits: still refused
  seven_bits.c_cflag = (seven_bits.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7;
  EXPECT_EQ(Set(seven_bits), std::make_pair(-1, EINVAL));

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  errno = 0;
  EXPECT_EQ(shim_(pipe_ends[0], TCSANOW, &line_), -1);
  EXPECT_EQ(errno, ENOTTY);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

}  // namespace
