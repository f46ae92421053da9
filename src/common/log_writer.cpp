/*
 * Turns the caller's hand-overs into work for one writer thread. Append and CloseIdle encode a
 * Record header, the path and the data into block_; Publish moves that block onto Core's queue
 * under the mutex, and Replace files whole-file content in a map keyed by path. Core::Run takes
 * every queued block, decodes it through WriteBlock into AppendFiles calls, then does up to 64
 * replacements before looking again. Core is held through a shared_ptr so a detached writer keeps
 * it; Drain waits on idle, and Finish stops the writer and joins or detaches it.
 */
#include "common/log_writer.h"

#include <chrono>
#include <cstring>
#include <system_error>

namespace zol {

LogWriter::LogWriter(Mode mode)
    : mode_(mode), core_(std::make_shared<Core>(LineWriter::Helper::Auto)) {}

LogWriter::~LogWriter() {
  // A writer still held up after kExitWaitMs is detached by Finish, not waited for.
  if (!finished_) Finish(kExitWaitMs);
}

void LogWriter::SetMode(Mode mode) {
  if (mode == mode_) return;
  Drain();
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(core_->mutex);
      core_->stop = true;
    }
    core_->work.notify_one();
    thread_.join();
    // Reset so a writer started later by Publish does not end at once.
    core_->stop = false;
  }
  mode_ = mode;
}

void LogWriter::Put(Kind kind, const std::string& path, const char* data, size_t size, uint64_t a, uint64_t b) {
  // WriteBlock reads records back in this order: for a 10-byte path and a 20-byte line the record
  // takes sizeof(Record) + 30 bytes of block_.
  const Record rec{kind, static_cast<uint32_t>(path.size()), static_cast<uint32_t>(size), a, b};
  const size_t at = block_.size();
  block_.resize(at + sizeof rec + path.size() + size);
  char* p = &block_[at];
  std::memcpy(p, &rec, sizeof rec);
  std::memcpy(p + sizeof rec, path.data(), path.size());
  // CloseIdle passes no data; a zero size copies nothing.
  if (size) std::memcpy(p + sizeof rec + path.size(), data, size);
}

void LogWriter::Append(const std::string& path, const char* data, size_t size, uint64_t now_ms) {
  if (!Threaded()) {
    if (abandoned_) {
      ++lost_;
      return;
    }
    core_->files.Append(path, data, size, now_ms, nullptr);
    return;
  }
  Core& c = *core_;
  const uint64_t bytes = sizeof(Record) + path.size() + size;
  // The limits count what is still in block_ too: with 599,999 lines queued and one in block_, the
  // next line is lost.
  if (c.lines.load(std::memory_order_relaxed) + block_lines_ >= kMaxLines ||
      c.bytes.load(std::memory_order_relaxed) + block_.size() + bytes > kMaxBytes) {
    ++lost_;
    return;
  }
  Put(kAppend, path, data, size, now_ms, 0);
  ++block_lines_;
  // Inside a Batch, the outermost Batch's end publishes instead.
  if (batch_ == 0) Publish();
}

void LogWriter::CloseIdle(uint64_t now_ms, uint64_t idle_ms) {
  if (!Threaded()) {
    if (!abandoned_) core_->files.CloseIdle(now_ms, idle_ms);
    return;
  }
  // A close record carries an empty path, so its record is just the header.
  static const std::string kNoPath;
  Put(kCloseIdle, kNoPath, nullptr, 0, now_ms, idle_ms);
  if (batch_ == 0) Publish();
}

LogWriter::Batch::Batch(LogWriter& writer) : writer_(writer) {
  // Inline: one AppendFiles::Batch spans the whole Batch, so its lines are written together.
  if (!writer_.Threaded() && !writer_.abandoned_) inline_.emplace(writer_.core_->files);
  ++writer_.batch_;
}

LogWriter::Batch::~Batch() {
  if (--writer_.batch_ == 0 && writer_.Threaded()) writer_.Publish();
  inline_.reset();
}

void LogWriter::Publish() {
  if (block_.empty()) return;
  Core& c = *core_;
  // The writer thread is started at the first hand-over.
  if (!thread_.joinable()) StartThread();
  // StartThread falls back to Inline when no thread can be had.
  if (!Threaded()) {
    // No thread could be had: written here.
    c.WriteBlock(block_);
    block_.clear();
    block_lines_ = 0;
    return;
  }
  bool wake;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.lines.fetch_add(block_lines_, std::memory_order_relaxed);
    c.bytes.fetch_add(block_.size(), std::memory_order_relaxed);
    c.blocks.push_back(Block{std::move(block_), block_lines_});
    block_.clear();
    // Takes back a buffer the writer emptied, with its capacity.
    if (!c.spare.empty()) {
      block_ = std::move(c.spare.back());
      c.spare.pop_back();
    }
    // Read under the mutex the writer holds while it sets sleeping, so a writer about to wait
    // either is notified or sees the block in its predicate.
    wake = c.sleeping;
  }
  block_lines_ = 0;
  if (wake) c.work.notify_one();
}

void LogWriter::StartThread() {
  try {
    thread_ = std::thread([core = core_] { core->Run(); });
  } catch (const std::system_error&) {
    mode_ = Mode::Inline;  // no thread to be had: the caller writes
  }
}

void LogWriter::Replace(const std::string& path, std::string bytes, bool durable) {
  if (!Threaded()) {
    if (abandoned_) {
      ++lost_;
      return;
    }
    std::string err;
    const bool ok = durable ? WriteFileAtomic(path, bytes, &err) : ReplaceFile(path, bytes, &err);
    if (!ok && durable && OnError) OnError(path + ": " + err);
    return;
  }
  Core& c = *core_;
  if (!thread_.joinable()) StartThread();
  if (!Threaded()) {
    // mode_ is Inline now, so this call takes the first branch.
    Replace(path, std::move(bytes), durable);
    return;
  }
  bool wake;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    auto found = c.replaces.find(path);
    if (found != c.replaces.end()) {
      found->second.bytes = std::move(bytes);
      // The newer content wins; once either was durable the write stays durable.
      found->second.durable = found->second.durable || durable;
    } else if (c.replaces.size() >= kMaxFiles) {
      ++lost_;
      return;
    } else {
      c.replaces.emplace(path, Pending{std::move(bytes), durable});
      c.order.push_back(path);
    }
    wake = c.sleeping;
  }
  if (wake) c.work.notify_one();
}

void LogWriter::Poll() {
  std::vector<std::string> errors;
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    errors.swap(core_->errors);
  }
  if (OnError) {
    for (const std::string& e : errors) OnError(e);
  }
}

uint64_t LogWriter::TakeLostReport() {
  // Nothing is reported while anything waits, so a count comes once the writer has caught up.
  if (lost_ == reported_ || Waiting() != 0) return 0;
  const uint64_t n = lost_ - reported_;
  reported_ = lost_;
  return n;
}

uint64_t LogWriter::Waiting() const {
  if (!thread_.joinable() && !abandoned_) return 0;
  Core& c = *core_;
  std::lock_guard<std::mutex> lock(c.mutex);
  // A replacement in progress has left order but is not written yet.
  return c.lines.load(std::memory_order_relaxed) + block_lines_ + c.order.size() + (c.replacing ? 1 : 0);
}

bool LogWriter::Drain(int timeout_ms) {
  // After Finish detached a held-up writer, nothing can be waited for, so false.
  if (!thread_.joinable()) return !abandoned_;
  Publish();
  Core& c = *core_;
  std::unique_lock<std::mutex> lock(c.mutex);
  // busy covers blocks the writer took out of the queue but has not written.
  const auto done = [&c] { return c.blocks.empty() && c.order.empty() && !c.busy; };
  if (timeout_ms < 0) {
    c.idle.wait(lock, done);
    return true;
  }
  return c.idle.wait_for(lock, std::chrono::milliseconds(timeout_ms), done);
}

LogWriter::Unwritten LogWriter::Finish(int timeout_ms) {
  Unwritten left;
  if (finished_) return left;
  const bool drained = Drain(timeout_ms);
  finished_ = true;
  if (!thread_.joinable()) return left;
  Core& c = *core_;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.stop = true;
    if (!drained) {
      // Read under the lock, before the writer can exit.
      left.lines = c.lines.load(std::memory_order_relaxed);
      left.files = c.order.size() + (c.replacing ? 1 : 0);
    }
  }
  c.work.notify_one();
  if (drained) {
    thread_.join();
  } else {
    // Held up by a write: it writes what it holds once the write returns,
    // then ends on its own; nobody waits for it any longer.
    thread_.detach();
    abandoned_ = true;
  }
  return left;
}

size_t LogWriter::OpenCount() {
  Drain();
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->files.OpenCount();
}

void LogWriter::SetHelper(LineWriter::Helper helper) {
  Drain();
  std::lock_guard<std::mutex> lock(core_->mutex);
  core_->files.SetHelper(helper);
}

void LogWriter::SetGate(std::function<void()> gate) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  core_->gate = std::move(gate);
}

void LogWriter::Core::WriteBlock(const std::string& block) {
  AppendFiles::Batch batch(files);
  const char* p = block.data();
  const char* const end = p + block.size();
  while (p < end) {
    Record rec;
    std::memcpy(&rec, p, sizeof rec);
    p += sizeof rec;
    // path is reused record after record.
    path.assign(p, rec.path_size);
    p += rec.path_size;
    if (rec.kind == kAppend)
      files.Append(path, p, rec.data_size, rec.a, nullptr);
    else if (rec.kind == kCloseIdle)
      files.CloseIdle(rec.a, rec.b);
    // The data is skipped for every kind; a close record's data_size is 0.
    p += rec.data_size;
  }
}

void LogWriter::Core::ReplaceNow(const std::string& name, const Pending& pending) {
  std::string err;
  if (pending.durable) {
    if (!WriteFileAtomic(name, pending.bytes, &err)) {
      std::lock_guard<std::mutex> lock(mutex);
      errors.push_back(name + ": " + err);
    }
  } else {
    ReplaceFile(name, pending.bytes, &err);  // a capture file: errors lose it
  }
}

void LogWriter::Core::Run() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    sleeping = true;
    work.wait(lock, [this] { return stop || !blocks.empty() || !order.empty(); });
    sleeping = false;
    // Stop with work queued still writes it first; only an empty queue ends the loop.
    if (blocks.empty() && order.empty()) return;  // stopped
    busy = true;
    // Copied under the lock so the gate can be called with the mutex released.
    const std::function<void()> pass = gate;
    if (!blocks.empty()) {
      std::deque<Block> taken;
      // All blocks are taken at once, so the caller can publish more while these are written.
      taken.swap(blocks);
      lock.unlock();
      for (Block& b : taken) {
        if (pass) pass();
        WriteBlock(b.bytes);
        // Counted down block by block, so Append's limits free up as the writer goes.
        lines.fetch_sub(b.lines, std::memory_order_relaxed);
        bytes.fetch_sub(b.bytes.size(), std::memory_order_relaxed);
      }
      lock.lock();
      for (Block& b : taken) {
        // At most 16 buffers are kept, and the walk stops at the first one above 1 MiB.
        if (spare.size() >= 16 || b.bytes.capacity() > (1u << 20)) break;
        b.bytes.clear();
        spare.push_back(std::move(b.bytes));
      }
    }
    // Then the files waiting to be replaced, a few at a time, so lines
    // handed over meanwhile do not wait behind many of them.
    for (int k = 0; k < 64 && !order.empty(); ++k) {
      std::string name = std::move(order.front());
      order.pop_front();
      // Removed from the map before unlocking, so a Replace of the same file meanwhile queues a
      // new entry instead of changing this one.
      auto node = replaces.extract(name);
      replacing = true;
      lock.unlock();
      if (pass) pass();
      ReplaceNow(name, node.mapped());
      lock.lock();
      replacing = false;
    }
    busy = false;
    // Wakes Drain, which checks that the queues are empty and nothing is busy.
    idle.notify_all();
  }
}

}  // namespace zol
