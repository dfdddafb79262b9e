#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace zol {

// What a run holds in a module's storage: a plain pointer that the run's own end deletes
// (reset). The process's end destroys nothing through it, since it may come from inside the
// event loop (the window system gone), after Qt's own globals are gone.
template <typename T>
class RunOwned {
 public:
  constexpr RunOwned() = default;
  RunOwned(const RunOwned&) = delete;
  RunOwned& operator=(const RunOwned&) = delete;

  RunOwned& operator=(std::unique_ptr<T> made) {
    reset(made.release());
    return *this;
  }
  void reset(T* made = nullptr) { delete std::exchange(held_, made); }

  T* get() const { return held_; }
  T* operator->() const { return held_; }
  T& operator*() const { return *held_; }
  explicit operator bool() const { return held_ != nullptr; }

 private:
  T* held_ = nullptr;
};

}  // namespace zol
