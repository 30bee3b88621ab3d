// The words every alert of the program shares: the headline of an error and
// the button that dismisses it. Used byte for byte.
#pragma once

#include "texts/message.h"

namespace crispen::texts {

inline constexpr texts::Message kErrorTitle{"错误提示", "Error"};
inline constexpr texts::Message kOkButton{"好的", "OK"};

}  // namespace crispen::texts
