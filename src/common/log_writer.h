#pragma once
// The program's log files - system log, CSV lines, capture files, group
// send logs - written by a thread of their own, so the caller (the GUI
// thread) never waits on a log folder.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common/files.h"
#include "common/line_writer.h"

namespace zol {

// What is handed over is written in the order handed over: the lines of one
// file stay in order, and a line is in its file (the kernel's) as soon as the
// writer thread gets to it; while the folder answers, that is at once. A
// folder that stops answering holds up the writer thread only: the caller
// goes on, and what it hands over meanwhile waits in memory, at most
// kMaxLines lines (kMaxBytes of lines and names). A line beyond those is
// lost and counted (LostLines); TakeLostReport gives the count once the
// writer has caught up again. Lines are appended through AppendFiles (files
// kept open, each line whole or cut back off, errors lose the line quietly,
// as they always did).
//
// Whole-file replacements (Replace) are queued beside the lines: a
// replacement of a file whose earlier replacement has not been started yet
// takes its place (only the newest content of a file matters), so at most
// one per file waits. A durable one (the group send log) is flushed to disk
// and renamed over the file (WriteFileAtomic); its failure, "path: reason",
// goes to OnError on the caller's thread (from Poll). The others (capture
// files) are renamed into place without being flushed: a reader sees the old
// or the new file, never half of one.
//
// Inline mode writes everything on the caller's thread as it is handed over
// (the lines of a Batch when the batch ends), as the program did before it
// had a writer thread: the deterministic runs of the tests, and the
// benchmark's comparison.
//
// One thread (the caller) uses the object; the writer thread only what it
// shares with it.
class LogWriter {
 public:
  enum class Mode { Inline, Thread };
  // 75 s of a full table: 999 devices x 8 logged outlets, one datagram a
  // second each.
  static constexpr uint64_t kMaxLines = 600'000;
  static constexpr uint64_t kMaxBytes = 128ull << 20;
  // Whole-file replacements waiting (distinct files).
  static constexpr size_t kMaxFiles = 8192;
  // What the writer gets at the program's end to finish.
  static constexpr int kExitWaitMs = 5000;

  explicit LogWriter(Mode mode = Mode::Thread);
  // Finishes (Finish(kExitWaitMs)) unless finished.
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Drains first.
  void SetMode(Mode mode);
  Mode mode() const { return mode_; }

  // Appends text (its line end included) to the file path.
  void Append(const std::string& path, const char* data, size_t size, uint64_t now_ms);
  void Append(const std::string& path, const std::string& text, uint64_t now_ms) {
    Append(path, text.data(), text.size(), now_ms);
  }
  // Lines handed over together (one datagram's): the writer gets them when
  // the outermost batch ends, and writes them in one AppendFiles::Batch.
  class Batch {
   public:
    explicit Batch(LogWriter& writer);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    LogWriter& writer_;
    std::optional<AppendFiles::Batch> inline_;
  };

  // Replaces the file path with bytes (see above).
  void Replace(const std::string& path, std::string bytes, bool durable);
  // AppendFiles::CloseIdle, in its turn.
  void CloseIdle(uint64_t now_ms, uint64_t idle_ms);

  // Called with "path: reason" for a durable replacement that failed: in
  // Inline mode from Replace, else from Poll.
  std::function<void(const std::string&)> OnError;
  // Hands the errors of the writer to OnError. Cheap; the caller's clock
  // runs it.
  void Poll();
  // The lines lost since the last report, once the writer has caught up
  // (nothing waits); 0 before. Files lost count as lines here.
  uint64_t TakeLostReport();
  uint64_t LostLines() const { return lost_; }
  // Lines and files handed over and not written yet.
  uint64_t Waiting() const;

  // Waits until everything handed over is written, at most timeout_ms
  // (< 0: without bound); false when the time ran out.
  bool Drain(int timeout_ms = -1);
  struct Unwritten {
    uint64_t lines = 0;
    uint64_t files = 0;
  };
  // The end: the writer gets timeout_ms to write what waits, then stops; a
  // writer still held up is left to finish on its own. What it had not
  // written by then is returned. Later hand-overs are written inline, or,
  // after a writer was left held up, lost (counted).
  Unwritten Finish(int timeout_ms);

  // The file layer, for tests and the benchmark (drains first).
  size_t OpenCount();
  void SetHelper(LineWriter::Helper helper);
  // Runs on the writer thread before each piece of its work: tests hold
  // the writer up with it, as a folder that stopped answering does. Set
  // before anything is handed over.
  void SetGate(std::function<void()> gate);

 private:
  struct Block {
    std::string bytes;
    uint64_t lines = 0;
  };
  struct Pending {
    std::string bytes;
    bool durable = false;
  };
  // What the caller and the writer thread share; held by both, so a writer
  // held up past the end still has it.
  struct Core {
    explicit Core(LineWriter::Helper helper) : files(0, true, helper, true) {}
    std::mutex mutex;
    std::condition_variable work;  // the writer's
    std::condition_variable idle;  // the caller's (Drain)
    // Under mutex:
    std::deque<Block> blocks;
    std::deque<std::string> order;  // files to replace, oldest first
    std::unordered_map<std::string, Pending> replaces;
    std::vector<std::string> spare;  // emptied block buffers
    std::vector<std::string> errors;
    bool busy = false;       // the writer works (the lines count until written)
    bool replacing = false;  // ... on a replacement (no longer in order)
    bool stop = false;
    bool sleeping = false;
    std::function<void()> gate;
    // Counted by the caller at hand-over, by the writer once written.
    std::atomic<uint64_t> lines{0};
    std::atomic<uint64_t> bytes{0};
    // The writer thread's own (the caller's while no thread runs).
    AppendFiles files;
    std::string path;  // the name of the record being written

    void Run();
    void WriteBlock(const std::string& block);
    void ReplaceNow(const std::string& path, const Pending& pending);
  };
  enum Kind : uint8_t { kAppend = 1, kCloseIdle = 2 };
  struct Record {
    uint8_t kind;
    uint32_t path_size;
    uint32_t data_size;
    uint64_t a, b;
  };
  void Put(Kind kind, const std::string& path, const char* data, size_t size, uint64_t a, uint64_t b);
  void Publish();
  void StartThread();
  bool Threaded() const { return mode_ == Mode::Thread && !finished_; }

  Mode mode_;
  std::shared_ptr<Core> core_;
  std::thread thread_;
  int batch_ = 0;
  std::string block_;  // records not handed over yet
  uint64_t block_lines_ = 0;
  uint64_t lost_ = 0;
  uint64_t reported_ = 0;
  bool finished_ = false;
  bool abandoned_ = false;  // finished with the writer held up
};

}  // namespace zol
