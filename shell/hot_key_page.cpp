/*
 * Builds the hot-key page's controls in the given frame and keeps a working copy of the four key
 * choices, which the controls edit. showChoice copies the current action's choice into the check
 * boxes and the key box. takeControls writes the controls back into that action's choice whenever
 * one of them changes. The showing_ flag keeps the signals fired by showChoice's own updates from
 * storing a half-shown choice. keyItem and keyOfItem translate between a virtual key and its row
 * in 组合框2.
 */
#include "shell/hot_key_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>

#include "platform/hot_keys.h"
#include "shell/form_controls.h"

namespace shell {

namespace {

namespace keys_settings = platform::hot_key_settings;

// 组合框2 lists "A" to "Z", then "F1" to "F12".
constexpr int kFirstFunctionKeyItem = 26;

// Letters map to rows 0 to 25 and function keys to rows 26 onward. For example, 'C' gives 2, and
// kVkF1 + 9 (F10) gives 35. Any key that is not a capital letter goes through the function-key
// branch.
int keyItem(unsigned virtual_key) {
    if (virtual_key >= 'A' && virtual_key <= 'Z') return int(virtual_key - 'A');
    return kFirstFunctionKeyItem + int(virtual_key - platform::kVkF1);
}

// The inverse of keyItem: row 2 gives 'C', and row 35 gives kVkF1 + 9.
unsigned keyOfItem(int item) {
    if (item < kFirstFunctionKeyItem) return 'A' + unsigned(item);
    return platform::kVkF1 + unsigned(item - kFirstFunctionKeyItem);
}

}  // namespace

HotKeyPage::HotKeyPage(QFrame* frame, const KeyChoices& choices)
    : QObject(frame), choices_(choices) {
    // Two lines of this platform's font need 26 pixels (the form has 25).
    auto* hint = place<QLabel>(
        frame, "标签3", QRect(15, 16, 232, 26),
        QStringLiteral("    选择需要设置热键的操作并选择热键后按[保存]键保存然后再设置其他热键"));
    hint->setWordWrap(true);
    place<QLabel>(frame, "标签4", QRect(15, 46, 122, 16), QStringLiteral("选择要设置热键的操作"));
    action_box_ = place<QComboBox>(frame, "组合框1", QRect(145, 44, 100, 20));
    for (int action = 0; action < keys_settings::kActionCount; ++action)
        action_box_->addItem(keys_settings::actionCaption(action));
    shift_box_ = place<QCheckBox>(frame, "选择框2", QRect(13, 81, 50, 20), QStringLiteral("Shift"));
    // The "+" labels are 9 pixels wide, the width of the glyph (the form has 6).
    place<QLabel>(frame, "标签5", QRect(69, 81, 9, 20), QStringLiteral("+"));
    ctrl_box_ = place<QCheckBox>(frame, "选择框4", QRect(83, 81, 44, 20), QStringLiteral("Ctrl"));
    place<QLabel>(frame, "标签6", QRect(132, 81, 9, 20), QStringLiteral("+"));
    alt_box_ = place<QCheckBox>(frame, "选择框3", QRect(148, 81, 38, 20), QStringLiteral("Alt"));
    place<QLabel>(frame, "标签7", QRect(188, 81, 9, 20), QStringLiteral("+"));
    // 58 pixels wide rather than 44, so that "F10" shows beside the arrow in this platform's
    // font; it still ends inside the frame.
    key_box_ = place<QComboBox>(frame, "组合框2", QRect(200, 80, 58, 20));
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        key_box_->addItem(QString(QLatin1Char(letter)));
    for (int f = 1; f <= 12; ++f) key_box_->addItem(QStringLiteral("F%1").arg(f));
    place<QCheckBox>(frame, "选择框1", QRect(16, 108, 192, 16),
                     QStringLiteral("按下热键后立即弹出截图窗口"))
        ->setChecked(true);

    // The first choice is shown before the signals are connected, so filling the controls here
    // never reaches takeControls.
    showChoice();
    connect(action_box_, &QComboBox::currentIndexChanged, this, &HotKeyPage::showAction);
    for (QCheckBox* box : {shift_box_, ctrl_box_, alt_box_})
        connect(box, &QCheckBox::toggled, this, &HotKeyPage::takeControls);
    connect(key_box_, &QComboBox::currentIndexChanged, this, &HotKeyPage::takeControls);
}

void HotKeyPage::showAction(int action) {
    if (action < 0 || action >= keys_settings::kActionCount) return;
    action_ = action;
    // Called from the box's own signal, the index already matches. Called from outside, setting it
    // fires currentIndexChanged, which re-enters showAction once and stops here because the index
    // then matches.
    if (action_box_->currentIndex() != action) action_box_->setCurrentIndex(action);
    showChoice();
}

void HotKeyPage::showChoice() {
    // Each setChecked and setCurrentIndex below can fire toggled or currentIndexChanged. With
    // showing_ set, takeControls ignores those signals, so a partly updated set of controls, such
    // as the new action's modifiers with the old key, is never stored over the choice.
    showing_ = true;
    const keys_settings::KeyChoice& choice = choices_[action_];
    shift_box_->setChecked(choice.modifiers & platform::kModShift);
    ctrl_box_->setChecked(choice.modifiers & platform::kModControl);
    alt_box_->setChecked(choice.modifiers & platform::kModAlt);
    key_box_->setCurrentIndex(keyItem(choice.virtual_key));
    showing_ = false;
}

void HotKeyPage::takeControls() {
    if (showing_) return;
    keys_settings::KeyChoice& choice = choices_[action_];
    // The whole choice is rebuilt from all four controls. For example, Shift and Alt checked with
    // row 35 gives kModShift | kModAlt with kVkF1 + 9.
    choice.modifiers = (shift_box_->isChecked() ? platform::kModShift : 0) |
                       (ctrl_box_->isChecked() ? platform::kModControl : 0) |
                       (alt_box_->isChecked() ? platform::kModAlt : 0);
    choice.virtual_key = keyOfItem(key_box_->currentIndex());
}

}  // namespace shell
