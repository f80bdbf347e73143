#pragma once
// The frame's rows shared between the drawing thread and helper threads.
// Work on a band of rows must touch only those rows (and read what no band
// writes), so every band is drawn exactly as one thread would draw it and the
// frame is the same to the byte whatever the thread count.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace rendering {

class RowWorkers {
 public:
  // `threads` counts the calling thread; 1 draws everything on it.
  explicit RowWorkers(int threads);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  int threads() const { return static_cast<int>(helpers_.size()) + 1; }

  // Runs task(band, top, bottom) once per thread over consecutive bands of
  // [top, bottom) and returns when all are done; the caller takes band 0.
  // The first exception thrown by a band is rethrown here.
  template <class Task>
  void run(int top, int bottom, Task&& task) {
    run_erased(top, bottom, &task, [](void* t, int band, int from, int to) { (*static_cast<Task*>(t))(band, from, to); });
  }

  // Row where band `band` of `bands` over [top, bottom) starts.
  static int band_start(int top, int bottom, int band, int bands);

 private:
  using Call = void (*)(void*, int, int, int);
  void run_erased(int top, int bottom, void* task, Call call);
  void serve(int band);

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  std::uint64_t generation_ = 0;
  int pending_ = 0;
  bool stopping_ = false;
  // The job in hand.
  void* task_ = nullptr;
  Call call_ = nullptr;
  int top_ = 0, bottom_ = 0;
  std::exception_ptr error_;
};

}  // namespace rendering
