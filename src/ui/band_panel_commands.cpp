/*
 * Builds one set of actions that serves the shortcuts, the context menu and the hover help, so the
 * three agree. The constructor adds each action in menu order, then takes the tool tip from the
 * finished menu. A triggered action calls its window method directly, and the check marks are read
 * back from the window before the menu shows.
 */
#include "ui/band_panel_commands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QStringList>

#include "ui/form1.h"

namespace veq {

BandPanelCommands::BandPanelCommands(Form1& window) : QObject(&window), window_(window) {
  menu_ = new QMenu(&window);
  menu_->setObjectName("bandPanelMenu");
  undo_ = Add("undoAction", "Undo", &Form1::UndoSettings);
  undo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
  redo_ = Add("redoAction", "Redo", &Form1::RedoSettings);
  redo_->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  menu_->addSeparator();
  bypass_ = Add("bypassAction", "Bypass: Hear the Source", &Form1::ToggleBypass);
  bypass_->setShortcut(QKeySequence(Qt::Key_B));
  bypass_->setCheckable(true);
  levelMatch_ = Add("levelMatchAction", "Loudness-Matched Compare", &Form1::ToggleLevelMatch);
  levelMatch_->setShortcut(QKeySequence(Qt::Key_L));
  levelMatch_->setCheckable(true);
  menu_->addSeparator();
  import_ = Add("importCurveAction", "Import Curve...", &Form1::ImportCurveFile);
  export_ = Add("exportSettingsAction", "Export Settings...", &Form1::ExportSettingsFile);
  // The tool tip is built once from the menu's actions, so an entry added after this point would
  // be absent from it.
  window.Picture1(0).setToolTip(HoverHelp());

  QWidget& panel = window.Picture1(0);
  panel.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&panel, &QWidget::customContextMenuRequested, this,
          [this, &panel](const QPoint& at) { ShowMenu(panel.mapToGlobal(at)); });
  connect(menu_, &QMenu::aboutToShow, this, &BandPanelCommands::Refresh);
}

QAction* BandPanelCommands::Add(const char* name, const char* text, void (Form1::*command)()) {
  auto* action = new QAction(text, &window_);
  action->setObjectName(name);
  // The keys work wherever the window has the keyboard, over a slider too.
  action->setShortcutContext(Qt::WindowShortcut);
  action->setShortcutVisibleInContextMenu(true);
  connect(action, &QAction::triggered, &window_, command);
  // A shortcut fires only for an action that belongs to a widget in the window; the menu is hidden
  // most of the time, so the window holds the action too.
  window_.addAction(action);
  menu_->addAction(action);
  return action;
}

void BandPanelCommands::ShowMenu(const QPoint& at) {
  Refresh();
  menu_->popup(at);
}

void BandPanelCommands::Refresh() {
  // setChecked emits toggled but not triggered, so bringing the marks up to date runs no command.
  bypass_->setChecked(window_.Bypassed());
  levelMatch_->setChecked(window_.LevelMatched());
}

QString BandPanelCommands::HoverHelp() const {
  QStringList entries;
  for (const QAction* action : menu_->actions()) {
    if (action->isSeparator()) continue;
    QString entry = action->text().remove("...");
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts()) {
      keys.push_back(key.toString(QKeySequence::NativeText));
    }
    // With two keys the entry reads like "Redo (Ctrl+Shift+Z or Ctrl+Y)"; an action without keys
    // gives its text alone.
    if (!keys.isEmpty()) entry += " (" + keys.join(" or ") + ")";
    entries.push_back(entry);
  }
  return " Right click for the menu: " + entries.join(", ") + " ";
}

}  // namespace veq
