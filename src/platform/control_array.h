#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace veq {

// Controls of one kind addressed by index, with one handler per event for the whole array;
// the handler receives the index of the member that raised the event. Indices may leave
// gaps (a button array may hold only 0, 2, 3, 6, 7, 8 and 10).
//
// The array does not own its members: widgets belong to their Qt parent, lines to their
// surface. Keep the array in the window that holds the controls.
//
//   ControlArray<Label> meters;
//   meters.Add(0, new Label("", panel));
//   meters.On(&Label::MouseUp, [this](int i) { ShowMeter(i); });
//   meters.Load(1);  // a hidden copy of element 0, already wired to the handler
template <class C>
class ControlArray {
 public:
  // Puts a control created by the window at an index; handlers already given apply to it.
  // An index that is taken keeps its member and the new control is not added.
  C& Add(int index, C* control) {
    auto [it, added] = members_.emplace(index, control);
    if (added) Wire(index, *control);
    return *it->second;
  }

  // Creates a member at run time as a copy of element 0 (same kind, container, limits,
  // colours, font, caption), invisible until shown. Needs C::Clone(); labels and
  // lines have it. Loading a taken index returns that member unchanged. Throws
  // std::out_of_range when there is no element 0.
  C& Load(int index) {
    if (auto it = members_.find(index); it != members_.end()) return *it->second;
    return Add(index, members_.at(0)->Clone());
  }

  // The member at an index; throws std::out_of_range when there is none (check Contains).
  C& operator[](int index) const { return *members_.at(index); }

  bool Contains(int index) const { return members_.count(index) != 0; }
  int Count() const { return static_cast<int>(members_.size()); }

  // Iterates (index, C*) pairs in ascending index order.
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

  // Handles one event (a signal without arguments, e.g. &Button::Click) of every present
  // and future member. Give each event one handler.
  template <class Event>
  void On(Event event, std::function<void(int)> handler) {
    Subscription subscription = [event, handler](int index, C& control) {
      QObject::connect(&control, event, &control, [handler, index] { handler(index); });
    };
    for (auto& [index, control] : members_) subscription(index, *control);
    subscriptions_.push_back(std::move(subscription));
  }

 private:
  using Subscription = std::function<void(int, C&)>;

  void Wire(int index, C& control) {
    for (auto& subscription : subscriptions_) subscription(index, control);
  }

  std::map<int, C*> members_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace veq
