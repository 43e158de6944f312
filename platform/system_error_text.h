// Why a system call failed, in the program's own Chinese words, for the failure messages that
// show it: the errno values a user meets when saving, recording or setting options have a text
// of their own; any other value is shown by its number.
#pragma once

#include <QString>

namespace platform {

// Empty for 0 (no failure).
QString systemErrorText(int error_number);

}  // namespace platform
