// The controls of the options dialog's hot-key page: choose an action in 组合框1, then its
// modifiers (Shift, Ctrl, Alt) and its key (组合框2). The page keeps a choice for each of the
// four actions while the dialog is open, so that several can be changed before 保 存.
#pragma once

#include <QObject>

#include "platform/hot_key_settings.h"

class QCheckBox;
class QComboBox;
class QFrame;

namespace shell {

class HotKeyPage : public QObject {
    Q_OBJECT
  public:
    using KeyChoices = platform::hot_key_settings::KeyChoices;

    // Places the page's controls in its frame (外形框3), showing the first action's choice.
    HotKeyPage(QFrame* frame, const KeyChoices& choices);

    // The four choices as the controls leave them.
    const KeyChoices& choices() const { return choices_; }
    // Shows the choice of this action (0 全屏截图 .. 3 终止录象) in the controls.
    void showAction(int action);

  private:
    void showChoice();
    void takeControls();

    QComboBox* action_box_ = nullptr;  // 组合框1
    QCheckBox* shift_box_ = nullptr;   // 选择框2
    QCheckBox* ctrl_box_ = nullptr;    // 选择框4
    QCheckBox* alt_box_ = nullptr;     // 选择框3
    QComboBox* key_box_ = nullptr;     // 组合框2
    KeyChoices choices_;
    int action_ = 0;
    bool showing_ = false;
};

}  // namespace shell
