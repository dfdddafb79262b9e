#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace zol::platform {

// What the modules keep for one run, each under a type of its own: made on first use and ended
// with the run (the engine run's reset ends it, before the application object goes), so that no
// module holds state, and no Qt object, in static storage. A module asks for its own values with
// RunState::of<ItsValues>(); a value's destructor frees what it owns.
class RunState {
 public:
  template <typename T>
  static T& of() {
    std::shared_ptr<void>& slot = current().held_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  // Whether anything of a run is kept now.
  static bool exists();
  // Ends the run's values: the next of() starts from nothing.
  static void end();

 private:
  static RunState& current();
  std::unordered_map<std::type_index, std::shared_ptr<void>> held_;
};

}  // namespace zol::platform
