#include "common/log_writer.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/files.h"
#include "support/app_fixture.h"
#include "support/stall_gate.h"

namespace zol {
namespace {

uint64_t NowUs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

std::string Slurp(const std::string& path) {
  std::string bytes;
  ReadFile(path, &bytes);
  return bytes;
}

// Lines of many files handed over, single and in batches, while the writer
// is held up: the caller never waits, and once the writer goes on every
// file holds exactly its lines, in order.
TEST(LogWriterTest, HeldUpWriterKeepsEveryLineInOrderAndTheCallerGoesOn) {
  TempDir dir;
  StallGate gate;
  LogWriter writer(LogWriter::Mode::Thread);
  writer.SetGate(gate.AsGate());
  gate.Close();
  std::map<std::string, std::string> expected;
  uint64_t longest_us = 0;
  for (int round = 0; round < 2000; ++round) {
    const uint64_t start = NowUs();
    if (round % 10 == 3) {
      const std::string path = dir.File("syslog.log");
      const std::string line = "system " + std::to_string(round) + "\r\n";
      writer.Append(path, line, static_cast<uint64_t>(round));
      expected[path] += line;
    } else {
      LogWriter::Batch batch(writer);
      for (int k = 0; k < 8; ++k) {
        const std::string path = dir.File("d" + std::to_string((round * 8 + k) % 97) + ".csv");
        const std::string line = std::to_string(round) + "," + std::to_string(k) + "\r\n";
        writer.Append(path, line, static_cast<uint64_t>(round));
        expected[path] += line;
      }
    }
    longest_us = std::max(longest_us, NowUs() - start);
    if (round == 0) {
      ASSERT_TRUE(gate.WaitHeld());
    }
  }
  EXPECT_GT(writer.Waiting(), 0u);
  EXPECT_EQ(Slurp(dir.File("d0.csv")), "");  // nothing went past the held-up writer
  std::printf("longest hand-over while the writer was held up: %llu us\n",
              static_cast<unsigned long long>(longest_us));
  gate.Open();
  ASSERT_TRUE(writer.Drain(10000));
  for (const auto& [path, bytes] : expected) EXPECT_EQ(Slurp(path), bytes) << path;
  EXPECT_EQ(writer.LostLines(), 0u);
  EXPECT_EQ(writer.TakeLostReport(), 0u);
}

// Past the bound the lines are lost and counted; the count is reported
// once, after the writer has caught up, and the lines before and after
// the loss are in the file.
TEST(LogWriterTest, LinesBeyondTheBoundAreLostCountedAndReportedOnceCaughtUp) {
  TempDir dir;
  StallGate gate;
  LogWriter writer(LogWriter::Mode::Thread);
  writer.SetGate(gate.AsGate());
  gate.Close();
  const std::string path = dir.File("d.csv");
  writer.Append(path, std::string("first\r\n"), 0);
  ASSERT_TRUE(gate.WaitHeld());
  const std::string line = "2026/12/10,21:05:58,999,8,1,1,0,0,1,0,1,0,23.5,0\r\n";
  for (uint64_t k = 1; k < LogWriter::kMaxLines + 25; ++k) writer.Append(path, line, 0);
  EXPECT_EQ(writer.LostLines(), 25u);
  EXPECT_EQ(writer.TakeLostReport(), 0u);  // not caught up yet
  gate.Open();
  ASSERT_TRUE(writer.Drain(60000));
  writer.Append(path, std::string("after\r\n"), 0);
  ASSERT_TRUE(writer.Drain(10000));
  EXPECT_EQ(writer.TakeLostReport(), 25u);
  EXPECT_EQ(writer.TakeLostReport(), 0u);
  const std::string bytes = Slurp(path);
  EXPECT_EQ(bytes.size(), 7 + (LogWriter::kMaxLines - 1) * line.size() + 7);
  EXPECT_EQ(bytes.substr(0, 7), "first\r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 7), "after\r\n");
}

// A file replaced again before the held-up writer got to it is written
// once, with the newest content; a durable replacement that fails reports
// "path: reason" on the caller's thread.
TEST(LogWriterTest, ReplacementsKeepTheNewestContentAndReportDurableFailures) {
  TempDir dir;
  StallGate gate;
  LogWriter writer(LogWriter::Mode::Thread);
  std::vector<std::string> errors;
  const std::thread::id caller = std::this_thread::get_id();
  writer.OnError = [&](const std::string& text) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    errors.push_back(text);
  };
  writer.SetGate(gate.AsGate());
  gate.Close();
  writer.Append(dir.File("x.log"), std::string("x\r\n"), 0);
  ASSERT_TRUE(gate.WaitHeld());
  for (int k = 0; k < 100; ++k) writer.Replace(dir.File("a5A3C000001.txt"), "content " + std::to_string(k) + "\r\n", false);
  writer.Replace(dir.File("gs20261210120000.log"), "send log\r\n", true);
  const std::string missing = dir.File("no such folder/gs20261210120001.log");
  writer.Replace(missing, "lost\r\n", true);
  EXPECT_EQ(writer.Waiting(), 1u + 3u);  // the line, three files
  gate.Open();
  ASSERT_TRUE(writer.Drain(10000));
  EXPECT_EQ(Slurp(dir.File("a5A3C000001.txt")), "content 99\r\n");
  EXPECT_EQ(Slurp(dir.File("gs20261210120000.log")), "send log\r\n");
  EXPECT_TRUE(errors.empty());  // reported from Poll only
  writer.Poll();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].substr(0, missing.size() + 2), missing + ": ");
  EXPECT_GT(errors[0].size(), missing.size() + 2);
}

// A reader of a capture file sees one whole content or another, never a
// part of one, while the writer replaces it as fast as it can.
TEST(LogWriterTest, AReaderNeverSeesHalfAReplacedFile) {
  TempDir dir;
  const std::string path = dir.File("b5A3C000001.txt");
  LogWriter writer(LogWriter::Mode::Thread);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, reads{0};
  std::thread reader([&] {
    while (!done.load()) {
      const std::string bytes = Slurp(path);
      if (bytes.empty()) continue;
      ++reads;
      // Each content is one letter repeated, its length set by the letter.
      const size_t want = static_cast<size_t>(bytes[0] - 'a' + 1) * 4096;
      if (bytes.size() != want || bytes.find_first_not_of(bytes[0]) != std::string::npos) ++torn;
    }
  });
  for (int k = 0; k < 3000; ++k) {
    const char c = static_cast<char>('a' + k % 16);
    writer.Replace(path, std::string(static_cast<size_t>(c - 'a' + 1) * 4096, c), false);
    if (k % 100 == 0) writer.Drain();
  }
  writer.Drain();
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(reads.load(), 0);
  // No temporary file is left beside it.
  std::vector<std::string> names;
  DIR* d = opendir(dir.path().c_str());
  ASSERT_NE(d, nullptr);
  while (const dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  }
  closedir(d);
  EXPECT_EQ(names, std::vector<std::string>{"b5A3C000001.txt"});
}

// The end gives a held-up writer a bounded time, reports what it has not
// written, and the writer, left on its own, still writes it once the
// folder answers.
TEST(LogWriterTest, FinishIsBoundedAndReportsWhatIsLeft) {
  TempDir dir;
  // The writer left on its own holds the gate until it ends.
  auto gate = std::make_shared<StallGate>();
  const std::weak_ptr<StallGate> gate_alive = gate;
  const std::string path = dir.File("d.csv");
  {
    LogWriter writer(LogWriter::Mode::Thread);
    writer.SetGate([gate] { gate->Pass(); });
    gate->Close();
    writer.Append(path, std::string("1\r\n"), 0);
    ASSERT_TRUE(gate->WaitHeld());
    writer.Append(path, std::string("2\r\n"), 0);
    writer.Replace(dir.File("a5A3C000001.txt"), "capture\r\n", false);
    const uint64_t start = NowUs();
    const LogWriter::Unwritten left = writer.Finish(300);
    const uint64_t waited_ms = (NowUs() - start) / 1000;
    EXPECT_GE(waited_ms, 250u);
    EXPECT_LT(waited_ms, 3000u);
    EXPECT_EQ(left.lines, 2u);
    EXPECT_EQ(left.files, 1u);
    writer.Append(path, std::string("3\r\n"), 0);  // after the end, with the writer held up: lost
    EXPECT_EQ(writer.LostLines(), 1u);
  }
  gate->Open();
  gate.reset();
  for (int k = 0; k < 1000 && gate_alive.lock(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(gate_alive.lock()) << "the writer did not end";
  EXPECT_EQ(Slurp(path), "1\r\n2\r\n");
  EXPECT_EQ(Slurp(dir.File("a5A3C000001.txt")), "capture\r\n");
}

// Inline, everything is in its file when the call returns (a batch's
// lines when it ends), and a failed durable replacement is reported at once.
TEST(LogWriterTest, InlineWritesAtOnce) {
  TempDir dir;
  LogWriter writer(LogWriter::Mode::Inline);
  std::vector<std::string> errors;
  writer.OnError = [&](const std::string& text) { errors.push_back(text); };
  writer.Append(dir.File("s.log"), std::string("a\r\n"), 0);
  EXPECT_EQ(Slurp(dir.File("s.log")), "a\r\n");
  {
    LogWriter::Batch batch(writer);
    writer.Append(dir.File("s.log"), std::string("b\r\n"), 0);
    writer.Append(dir.File("t.log"), std::string("c\r\n"), 0);
  }
  EXPECT_EQ(Slurp(dir.File("s.log")), "a\r\nb\r\n");
  EXPECT_EQ(Slurp(dir.File("t.log")), "c\r\n");
  writer.Replace(dir.File("gs.log"), "g\r\n", true);
  EXPECT_EQ(Slurp(dir.File("gs.log")), "g\r\n");
  writer.Replace(dir.File("none/gs.log"), "g\r\n", true);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].substr(0, dir.File("none/gs.log").size()), dir.File("none/gs.log"));
  EXPECT_EQ(writer.Waiting(), 0u);
}

}  // namespace
}  // namespace zol
