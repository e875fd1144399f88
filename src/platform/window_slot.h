#pragma once

#include <QPointer>
#include <functional>
#include <utility>

namespace veq {

// Holds a window that is loaded on first use and may be unloaded and loaded again
// ("touching a control of an unloaded window loads it"). W derives from Window.
//
//   WindowSlot<EqStringWindow> form3([this] { return new EqStringWindow(this); });
//   form3.Get().text1->setPlainText(...);   // loads it, hidden, when needed
//   if (auto* w = form3.IfLoaded()) w->Unload();
template <class W>
class WindowSlot {
 public:
  // create makes a new, hidden window; it must not use this slot itself.
  explicit WindowSlot(std::function<W*()> create) : create_(std::move(create)) {}

  // The loaded window, loading a new one when there is none or it was unloaded.
  W& Get() {
    if (!IsLoaded()) window_ = create_();
    return *window_;
  }

  // The loaded window, or nullptr; never loads.
  W* IfLoaded() const { return IsLoaded() ? window_.data() : nullptr; }
  bool IsLoaded() const { return window_ && !window_->IsUnloaded(); }

  // Unloads the window if it is loaded.
  void Unload() {
    if (W* window = IfLoaded()) window->Unload();
  }

 private:
  std::function<W*()> create_;
  QPointer<W> window_;
};

}  // namespace veq
