// The busy mouse pointer for as long as this object lives (long pixel work on the GUI thread).
#pragma once

#include <QApplication>
#include <QCursor>

namespace imageproc {

class BusyPointer {
  public:
    BusyPointer() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace imageproc
