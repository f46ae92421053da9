// The view of the password dialog (Form14): 240 x 137, not modal; the entry
// shows "*" for every character and Enter presses "OK"; it has the
// keyboard focus whenever the dialog opens.
#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zol {

class App;
class Mirror;

class PasswordView : public QWidget {
  Q_OBJECT
 public:
  PasswordView(App& app, Mirror& mirror);
  QLabel* label1 = nullptr;
  QLineEdit* entry = nullptr;  // MaskEdit1
  QLabel* label2 = nullptr;
  QPushButton* ok = nullptr;   // BitBtn1

 private:
  bool shown_ = false;        // the dialog as last seen
  uint64_t front_seen_ = 0;   // its front requests already seen
};

}  // namespace zol
