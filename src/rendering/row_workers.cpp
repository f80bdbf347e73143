/*
 * Splits a range of rows into bands and runs one job over them on the caller and a fixed set of
 * waiting helpers. The caller publishes the job under the mutex, raises the generation, draws band
 * 0 and then waits for the pending count to reach zero. One job runs at a time, since its fields
 * are shared by all threads.
 */
#include "rendering/row_workers.hpp"

#include <algorithm>
#include <exception>

namespace rendering {

RowWorkers::RowWorkers(int threads) {
  for (int band = 1; band < std::max(1, threads); ++band) helpers_.emplace_back([this, band] { serve(band); });
}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

int RowWorkers::band_start(int top, int bottom, int band, int bands) {
  const long long rows = std::max(0, bottom - top);
  // Ten rows in four bands start at 0, 2, 5 and 7; each band ends where the next starts, so no row
  // is lost or repeated.
  return top + static_cast<int>(rows * band / std::max(1, bands));
}

void RowWorkers::run_erased(int top, int bottom, void* task, Call call) {
  const int bands = threads();
  if (bands == 1) {
    call(task, 0, top, bottom);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    task_ = task;
    call_ = call;
    top_ = top;
    bottom_ = bottom;
    pending_ = bands - 1;
    error_ = nullptr;
    ++generation_;
  }
  start_.notify_all();
  std::exception_ptr mine;
  try {
    call(task, 0, top, band_start(top, bottom, 1, bands));
  } catch (...) {
    mine = std::current_exception();
  }
  std::unique_lock lock(mutex_);
  // Waits even when band 0 threw, because the helpers still use the caller's task.
  done_.wait(lock, [this] { return pending_ == 0; });
  if (mine) std::rethrow_exception(mine);
  if (error_) std::rethrow_exception(error_);
}

void RowWorkers::serve(int band) {
  std::uint64_t seen = 0;
  for (;;) {
    void* task;
    Call call;
    int from, to;
    {
      std::unique_lock lock(mutex_);
      // Comparing generations ignores spurious wakeups and still catches a job published before
      // this wait began.
      start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      task = task_;
      call = call_;
      from = band_start(top_, bottom_, band, threads());
      to = band_start(top_, bottom_, band + 1, threads());
    }
    std::exception_ptr error;
    try {
      call(task, band, from, to);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      if (error && !error_) error_ = error;
      if (--pending_ == 0) done_.notify_one();
    }
  }
}

}  // namespace rendering
