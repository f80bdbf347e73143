#pragma once
// A small least-recently-used cache: interface fonts, skin artwork and
// rendered text are kept within fixed entry limits and, for the caches of
// pictures, within a byte budget as well: a count alone lets a cache of
// panel-sized pictures grow for as long as new sizes keep coming.

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <utility>

namespace ui {

template <class Key, class Value>
class LruCache {
 public:
  using Weigher = std::function<std::size_t(const Value&)>;

  explicit LruCache(std::size_t capacity) : capacity_(capacity) {}
  // Also drops the least recently used entries while the entries' weights
  // add up to more than byte_limit; the newest entry is always kept.
  LruCache(std::size_t capacity, std::size_t byte_limit, Weigher weigh)
      : capacity_(capacity), byte_limit_(byte_limit), weigh_(std::move(weigh)) {}

  // The cached value, now the most recently used; null when absent. The
  // pointer stays valid until the entry is evicted.
  Value* find(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->value;
  }

  // Stores the value as the most recently used, dropping the least recently
  // used entries when over the limits.
  Value& put(const Key& key, Value value) {
    const std::size_t weight = weigh_ ? weigh_(value) : 0;
    if (find(key)) {
      Entry& entry = order_.front();
      bytes_ = bytes_ - entry.weight + weight;
      entry.value = std::move(value);
      entry.weight = weight;
    } else {
      order_.push_front({key, std::move(value), weight});
      index_.emplace(key, order_.begin());
      bytes_ += weight;
    }
    while (order_.size() > 1 && (order_.size() > capacity_ || bytes_ > byte_limit_)) {
      bytes_ -= order_.back().weight;
      index_.erase(order_.back().key);
      order_.pop_back();
    }
    return order_.front().value;
  }

  std::size_t size() const { return order_.size(); }
  std::size_t capacity() const { return capacity_; }
  std::size_t bytes() const { return bytes_; }
  void clear() {
    index_.clear();
    order_.clear();
    bytes_ = 0;
  }

 private:
  struct Entry {
    Key key;
    Value value;
    std::size_t weight;
  };
  std::size_t capacity_;
  std::size_t byte_limit_ = static_cast<std::size_t>(-1);
  Weigher weigh_;
  std::size_t bytes_ = 0;
  std::list<Entry> order_;
  std::map<Key, typename std::list<Entry>::iterator> index_;
};

}  // namespace ui
