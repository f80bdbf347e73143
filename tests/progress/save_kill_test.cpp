// A process killed at any moment of a save leaves the slot loadable: the
// helper saves in a loop and is killed with SIGKILL again and again.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include "progress/progress_store.hpp"
#include "support/process_runner.hpp"
#include "support/save_rounds.hpp"
#include "test_paths.hpp"

namespace {

namespace fs = std::filesystem;

// Starts the save loop and returns once it is about to save; -1 when it
// ended before that.
pid_t start_save_loop(const fs::path& root, const std::string& level_id) {
  std::string program = HOLLOWMERE_PROGRESS_SAVE_LOOP, root_text = root.string(), id = level_id;
  char* argv[] = {program.data(), root_text.data(), id.data(), nullptr};
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  if (spawned != 0) {
    ::close(ready[0]);
    return -1;
  }
  char byte = 0;
  ssize_t n;
  do n = ::read(ready[0], &byte, 1);
  while (n < 0 && errno == EINTR);
  ::close(ready[0]);
  if (n != 1) {
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

TEST(ProgressStoreKill, EveryKillLeavesTheOldOrTheNewDocument) {
  test_support::TempDir dir;
  const fs::path root = dir / "levels";
  const progress::ProgressStore store(root);
  const std::string level_id = "campaign";
  const std::string slot_name = store.path(level_id).filename().string();

  std::mt19937 random(20240527);
  std::uniform_int_distribution<int> pause_us(0, 4000);
  long last_round = 0;
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t pid = start_save_loop(root, level_id);
    ASSERT_GT(pid, 0) << "the save loop did not start (kill " << kill << ")";
    std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save loop ended by itself";

    if (!fs::exists(store.path(level_id))) {
      // Killed before its first save ever finished.
      ASSERT_EQ(last_round, 0);
      continue;
    }
    platform::Json loaded;
    try {
      loaded = store.load(level_id);
    } catch (const progress::ProgressError& e) {
      FAIL() << "kill " << kill << ": " << e.what();
    }
    ASSERT_TRUE(test_support::is_whole_round(loaded)) << "kill " << kill;
    const long round = loaded["round"].get<long>();
    // The same round when the kill came mid-save, a later one otherwise.
    ASSERT_GE(round, last_round) << "kill " << kill;
    last_round = round;
  }
  EXPECT_GT(last_round, 0);

  // Whatever the kills left behind is the slot and temporary files of the
  // store's own naming. None of them stops the next save, and once they are
  // stale that save removes them.
  const std::regex temporary("progress_.*\\.tmp");
  int left_behind = 0;
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (name == slot_name) continue;
    EXPECT_TRUE(std::regex_match(name, temporary)) << name;
    fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(2));
    ++left_behind;
  }
  RecordProperty("temporary_files_left_by_kills", left_behind);
  store.save(level_id, test_support::round_document(last_round + 1));
  EXPECT_EQ(store.load(level_id), test_support::round_document(last_round + 1));
  for (const auto& entry : fs::directory_iterator(root)) EXPECT_EQ(entry.path().filename().string(), slot_name);
}

}  // namespace
