// A dialog seam for tests: every message box and dialog is recorded, and answered from a
// queue of scripted answers (OK / the first button when the queue is empty).
#pragma once

#include <QDialog>
#include <deque>
#include <functional>
#include <optional>

#include "platform/dialogs.h"

// GCC 12 takes the optional answers below for maybe uninitialised once they are inlined into
// a test (a known false positive of std::optional<QString>).
#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace testing_support {

struct ShownMessage {
    QString text;
    int flags = 0;
    QString title;
};

class ScriptedDialogs : public platform::DialogSeam {
  public:
    ScriptedDialogs() { platform::setDialogs(this); }
    ~ScriptedDialogs() override { platform::setDialogs(nullptr); }

    // Answers, used in order.
    std::deque<int> message_answers;
    std::deque<std::optional<QString>> file_answers;
    std::deque<std::optional<QString>> folder_answers;
    // Drives a modal dialog; returns its result code. Default: rejected.
    std::deque<std::function<int(QDialog&)>> modal_scripts;

    // What was shown.
    std::vector<ShownMessage> messages;
    std::vector<platform::FileDialogRequest> file_requests;
    std::vector<QString> modal_dialogs;  // objectName or class name of each modal dialog

    int messageBox(QWidget*, const QString& text, int flags, const QString& title) override {
        messages.push_back({text, flags, title});
        if (message_answers.empty()) return 0;
        const int answer = message_answers.front();
        message_answers.pop_front();
        return answer;
    }
    std::optional<QString> fileDialog(const platform::FileDialogRequest& request) override {
        file_requests.push_back(request);
        return takeFront(file_answers);
    }
    std::optional<QString> browseForFolder(QWidget*, const QString&) override {
        return takeFront(folder_answers);
    }
    int execModal(QDialog& dialog) override {
        modal_dialogs.push_back(dialog.objectName().isEmpty()
                                    ? QString::fromLatin1(dialog.metaObject()->className())
                                    : dialog.objectName());
        if (modal_scripts.empty()) return QDialog::Rejected;
        auto script = std::move(modal_scripts.front());
        modal_scripts.pop_front();
        return script(dialog);
    }

  private:
    // Written without a copy of the optional, which GCC 12 at -O2 wrongly takes for a read
    // of an uninitialised QString.
    static std::optional<QString> takeFront(std::deque<std::optional<QString>>& answers) {
        if (answers.empty() || !answers.front()) {
            if (!answers.empty()) answers.pop_front();
            return std::nullopt;
        }
        const QString answer = *answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace testing_support

#pragma GCC diagnostic pop
