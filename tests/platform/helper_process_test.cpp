// The helper programs: an installed program finds them beside itself only,
// a program of the build tree where the build made them too, and one that
// is missing or cannot be run is named with its path and the reason. A
// helper that is ended, or was lost, takes with it every process of its
// group: the jobs it left running in the background too. The tests start
// real processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/child_processes.h"
#include "platform/helper_process.h"
#include "tests/support/child_process.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_limits.h"

namespace {

namespace fs = std::filesystem;

// What the probe (tests/platform/helper_path_probe.cpp) printed, run as
// `program`.
std::string ProbeSays(const std::string& program) {
  FILE* out = popen(("'" + program + "' 2>&1").c_str(), "r");
  if (!out) return "(the probe did not start)";
  std::string text;
  char buffer[512];
  while (const size_t n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
  pclose(out);
  return text;
}

// A copy of a built program at `path`, runnable or not.
void Place(const std::string& from, const std::string& path, bool runnable) {
  fs::copy_file(from, path, fs::copy_options::overwrite_existing);
  fs::permissions(path, runnable ? fs::perms(0755) : fs::perms(0644));
}

std::string BuiltFolder() { return fs::path(PL3_IMAGE_DECODER).parent_path().string(); }

// A program of the build tree (a test) takes the decoder the build made
// when none stands beside it; the simulator's host is looked for beside it
// only.
TEST(HelperPrograms, AProgramOfTheBuildTreeFindsTheDecoderWhereTheBuildMadeIt) {
  const std::string said = ProbeSays(PL3_HELPER_PATH_PROBE);
  const std::string here = fs::path(PL3_HELPER_PATH_PROBE).parent_path().string();
  EXPECT_NE(said.find("decoder-path " + std::string(PL3_IMAGE_DECODER) + "\n"), std::string::npos) << said;
  EXPECT_NE(said.find("pl3-image-decoder started\n"), std::string::npos) << said;
  EXPECT_NE(said.find("pl3_spice_host cannot run " + here + "/pl3_spice_host: No such file or directory\n"),
            std::string::npos)
      << said;
}

// An installed program (a copy standing outside the build tree) looks
// beside itself only: what is missing or cannot be run there is named with
// that path and the reason, never replaced by the build's copy, and the
// other helper is not the worse for it.
TEST(HelperPrograms, AnInstalledProgramLooksOnlyBesideItself) {
  struct Case {
    const char* name;
    int decoder;  // 0 missing, 1 there but not runnable, 2 runnable
    int host;
    const char* decoderSays;
    const char* hostSays;
  } cases[] = {
      {"nothing beside it", 0, 0, "No such file or directory", "No such file or directory"},
      {"neither runnable", 1, 1, "Permission denied", "Permission denied"},
      {"only the decoder", 2, 0, nullptr, "No such file or directory"},
      {"only the host, the decoder not runnable", 1, 2, "Permission denied", nullptr},
      {"both beside it", 2, 2, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const std::string bin = pl3test::MakeTempDir("installed") + "/bin";
    fs::create_directories(bin);
    Place(PL3_HELPER_PATH_PROBE, bin + "/pl3", true);
    if (c.decoder) Place(PL3_IMAGE_DECODER, bin + "/pl3-image-decoder", c.decoder == 2);
    if (c.host) Place(PL3_SPICE_HOST, bin + "/pl3_spice_host", c.host == 2);
    const std::string said = ProbeSays(bin + "/pl3");
    EXPECT_NE(said.find("decoder-path " + bin + "/pl3-image-decoder\n"), std::string::npos) << c.name << "\n" << said;
    const std::pair<const char*, const char*> helpers[] = {{"pl3-image-decoder", c.decoderSays},
                                                           {"pl3_spice_host", c.hostSays}};
    for (const auto& [helper, reason] : helpers) {
      const std::string path = bin + "/" + helper;
      const std::string expected = std::string(helper) + " " +
                                   (reason ? "cannot run " + path + ": " + reason : std::string("started")) + "\n";
      EXPECT_NE(said.find(expected), std::string::npos) << c.name << ": " << expected << said;
      EXPECT_EQ(said.find(BuiltFolder()), std::string::npos) << c.name << ": the build's copy was taken\n" << said;
    }
  }
}

// A helper (a shell) that leaves a job in the background and tells its id
// on the channel; the job's id, or -1.
pid_t StartHelperWithJob(const std::string& script, pl3::HelperProcess* helper) {
  std::string why;
  if (!pl3::StartHelperProcess("/bin/sh", {"-c", script}, helper, &why)) {
    ADD_FAILURE() << why;
    return -1;
  }
  std::string text;
  char c = 0;
  while (pl3::ReceiveOnChannel(helper->channel, &c, 1) && c != '\n') text += c;
  return text.empty() ? -1 : std::stoi(text);
}

// Whether ended by the program while it runs or lost (it ended by itself,
// leaving its job behind), the helper's end reaches its job.
TEST(HelperGroup, TheJobsAHelperLeftInTheBackgroundEndWithIt) {
  struct Case {
    const char* name;
    const char* script;
    bool lost;
  } cases[] = {
      {"ended while it runs", "sleep 1000 & echo $! >&3; wait", false},
      {"lost, its job left behind", "sleep 1000 & echo $! >&3", true},
  };
  for (const Case& c : cases) {
    pl3::HelperProcess helper;
    const pid_t job = StartHelperWithJob(c.script, &helper);
    ASSERT_GT(job, 0) << c.name;
    if (c.lost) {
      EXPECT_EQ(pl3::WaitForHelperEnd(helper.pid), "exited with code 0") << c.name;
      ASSERT_TRUE(pl3test::ProcessRuns(job)) << c.name << ": the job ended with its helper by itself";
    }
    pl3::KillHelperGroup(helper.pid);
    if (!c.lost) {
      EXPECT_EQ(pl3::WaitForHelperEnd(helper.pid), "killed by signal 9 (Killed)") << c.name;
    }
    pl3::CloseChannel(helper.channel);
    EXPECT_TRUE(pl3test::ProcessEnds(job)) << c.name << ": the helper's job outlived it";
    kill(job, SIGKILL);
  }
}

// A helper killed with its group leaves nothing of the program's behind: its
// job, whose parent died with it and which the program took in, is reaped
// once it ends rather than left a zombie until the next helper starts.
TEST(HelperGroup, AKilledGroupIsReapedWhole) {
  pl3::HelperProcess helper;
  const pid_t job = StartHelperWithJob("sleep 1000 & echo $! >&3; wait", &helper);
  ASSERT_GT(job, 0);
  pl3::KillHelperGroup(helper.pid);
  EXPECT_EQ(pl3::WaitForHelperEnd(helper.pid), "killed by signal 9 (Killed)");
  pl3::CloseChannel(helper.channel);
  EXPECT_TRUE(pl3::ReapKilledGroup(helper.pid, static_cast<int>(pl3test::WaitLimit(std::chrono::milliseconds(10000)).count())));
  EXPECT_EQ(kill(job, 0), -1) << "the job is still there, if only as a zombie";
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
