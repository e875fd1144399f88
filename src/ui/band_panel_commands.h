#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QPoint;

namespace veq {

class Form1;

// The commands the main window reaches without a control of its own: undo and redo, the
// bypass and the loudness-matched compare, importing a curve and exporting the settings. Each
// has its keys in the whole window and a place in the band panel's context menu (a right
// click on the panel or on a band), and the panel's hover help lists them.
class BandPanelCommands : public QObject {
  Q_OBJECT

 public:
  explicit BandPanelCommands(Form1& window);

  QAction& Undo() const { return *undo_; }
  QAction& Redo() const { return *redo_; }
  QAction& Bypass() const { return *bypass_; }
  QAction& LevelMatch() const { return *levelMatch_; }
  QAction& ImportCurve() const { return *import_; }
  QAction& ExportSettings() const { return *export_; }
  // The context menu; it shows at the pointer and does not hold the window up.
  QMenu& Menu() const { return *menu_; }

  // The band panel's hover help: the menu's entries and their keys.
  QString HoverHelp() const;

 private:
  QAction* Add(const char* name, const char* text, void (Form1::*command)());
  void ShowMenu(const QPoint& at);
  // The menu's marks as the window stands: what is switched on.
  void Refresh();

  Form1& window_;
  QMenu* menu_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  QAction* bypass_ = nullptr;
  QAction* levelMatch_ = nullptr;
  QAction* import_ = nullptr;
  QAction* export_ = nullptr;
};

}  // namespace veq
