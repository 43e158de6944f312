// Building a form's controls: each carries its form name as its object name (tests find it by
// that name) and stands at the form's geometry inside its parent.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <utility>

namespace shell {

template <typename Control, typename... Args>
Control* place(QWidget* parent, const char* name, QRect geometry, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)..., parent);
    control->setObjectName(QString::fromUtf8(name));
    control->setGeometry(geometry);
    return control;
}

}  // namespace shell
