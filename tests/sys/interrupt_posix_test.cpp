#include "sys/interrupt_posix.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace vzn {
namespace {

TEST(InterruptTest, InterruptTerminationAndHangUpSetTheFlagAndReachTheNamedProcess) {
  volatile std::sig_atomic_t flag = 0;
  SetFlagOnInterrupt(&flag);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // The child takes the usual handling back before it says it is ready, so
    // that the signal passed on ends it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      for (const int usual : {SIGINT, SIGTERM, SIGHUP}) std::signal(usual, SIG_DFL);
      const char byte = 1;
      if (write(ready[1], &byte, 1) == 1) pause();
      _exit(0);
    }
    ASSERT_GT(child, 0);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ForwardInterruptsTo(child);
    flag = 0;
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_EQ(flag, 1) << signal;
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "passed on: " << signal;
  }
  ForwardInterruptsTo(0);
  // The process is still here; later signals in this test program go the usual way.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
}

}  // namespace
}  // namespace vzn
