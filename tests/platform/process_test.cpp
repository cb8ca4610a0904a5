#include "platform/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/temp_dir.h"

namespace {

TEST(Process, ArgumentsArriveAsBytesWithoutAShell) {
  // A shell would expand $HOME, split at blanks and act on ';'; posix_spawn passes each
  // argument whole. The child writes its arguments to a file.
  const qdzvtest::TempDir scratch("qdzv_process");
  const std::string out = scratch.File("process_args.txt");
  std::string gbkArg = "名|$HOME; rm -rf x";
  auto child =
      plat::StartProgram("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", gbkArg, out});
  ASSERT_NE(child, nullptr);
  auto st = child->Wait(5000);
  ASSERT_TRUE(st.has_value());
  EXPECT_TRUE(st->Clean());
  std::ifstream in(out, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, gbkArg);
}

TEST(Process, EnvironmentAdditionsReachTheChild) {
  auto child = plat::StartProgram("/bin/sh", {"-c", "test \"$QDZV_PROCESS_TEST\" = yes"},
                                  {{{"QDZV_PROCESS_TEST", "yes"}}, {}, {}});
  ASSERT_NE(child, nullptr);
  auto st = child->Wait(5000);
  ASSERT_TRUE(st.has_value());
  EXPECT_TRUE(st->Clean());
}

TEST(Process, ExitCodesSignalsAndTimeouts) {
  auto failing = plat::StartProgram("/bin/sh", {"-c", "exit 3"});
  ASSERT_NE(failing, nullptr);
  auto st = failing->Wait(5000);
  ASSERT_TRUE(st.has_value());
  EXPECT_TRUE(st->exited);
  EXPECT_EQ(st->code, 3);
  EXPECT_FALSE(st->Clean());

  auto sleeper = plat::StartProgram("/bin/sleep", {"30"});
  ASSERT_NE(sleeper, nullptr);
  EXPECT_TRUE(sleeper->Running());
  EXPECT_FALSE(sleeper->Wait(50).has_value());
  EXPECT_TRUE(sleeper->Terminate());
  st = sleeper->Wait(5000);
  ASSERT_TRUE(st.has_value());
  EXPECT_FALSE(st->exited);
  EXPECT_EQ(st->code, 15);
  EXPECT_FALSE(sleeper->Running());
  EXPECT_FALSE(sleeper->Kill());  // already reaped: no signal to a recycled pid
}

TEST(Process, StandardOutputGoesToTheNamedFile) {
  const qdzvtest::TempDir scratch("qdzv_process");
  // A relative path names a file in the child's working folder; an old file is truncated.
  scratch.Put("out.txt", "an older and longer text");
  plat::SpawnOptions options;
  options.workingDir = scratch.path();
  options.stdoutPath = "out.txt";
  auto child = plat::StartProgram("/bin/sh", {"-c", "echo 'LISTEN 4242'"}, options);
  ASSERT_NE(child, nullptr);
  auto st = child->Wait(5000);
  ASSERT_TRUE(st.has_value());
  EXPECT_TRUE(st->Clean());
  EXPECT_EQ(scratch.Get("out.txt"), "LISTEN 4242\n");

  // A file that cannot be made fails the start with the reason.
  options.workingDir.clear();
  options.stdoutPath = scratch.File("no-such-folder/out.txt");
  int error = 0;
  EXPECT_EQ(plat::StartProgram("/bin/sh", {"-c", "true"}, options, &error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

TEST(Process, MissingProgramIsAnError) {
  int error = 0;
  auto child = plat::StartProgram("/nonexistent/qdzv-nothing", {}, {}, &error);
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(plat::SelfExecutablePath().empty());
}

}  // namespace
