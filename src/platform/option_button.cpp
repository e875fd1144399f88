#include "platform/option_button.h"

#include <QButtonGroup>

#include "platform/control_support.h"

namespace veq {
namespace {

constexpr const char* kGroupName = "veq_option_group";

// The group of the option buttons directly in `container`, created with the first one.
// Qt's automatic exclusivity alone would take in the buttons of nested containers too; a
// button in a group follows the group's. The buttons stay auto-exclusive all the same, as
// accessibility tells a radio button from a check box by that.
QButtonGroup* GroupOf(QWidget* container) {
  auto* group = container->findChild<QButtonGroup*>(kGroupName, Qt::FindDirectChildrenOnly);
  if (group == nullptr) {
    group = new QButtonGroup(container);
    group->setObjectName(kGroupName);
    group->setExclusive(true);
  }
  return group;
}

}  // namespace

OptionButton::OptionButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent) {
  PrepareControl(*this);
  if (parent != nullptr) GroupOf(parent)->addButton(this);
  connect(this, &QRadioButton::toggled, this, [this](bool on) {
    if (on) emit Click();
  });
  // A click on the selected button changes nothing (the group keeps it selected) but
  // still counts; a click that selects the button has raised Click through toggled.
  connect(this, &QRadioButton::clicked, this, [this] {
    const bool selectedByThisClick = selectedByClick_;
    selectedByClick_ = false;
    if (!selectedByThisClick) emit Click();
  });
}

void OptionButton::nextCheckState() {
  // The group also calls this on the button it unselects; only a selection counts.
  if (!isChecked()) selectedByClick_ = true;
  QRadioButton::nextCheckState();
}

void OptionButton::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove();
  QRadioButton::mouseMoveEvent(event);
}

}  // namespace veq
