#include "sys/interrupt_posix.h"

#include <gtest/gtest.h>

#include <csignal>

namespace vzn {
namespace {

TEST(InterruptTest, InterruptAndTerminationOnlySetTheFlag) {
  volatile std::sig_atomic_t flag = 0;
  SetFlagOnInterrupt(&flag);
  for (const int signal : {SIGINT, SIGTERM}) {
    flag = 0;
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_EQ(flag, 1) << signal;
  }
  // The process is still here; later signals in this test program go the usual way.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace
}  // namespace vzn
