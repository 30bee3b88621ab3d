// The words every alert of the program shares: the headline of an error and
// the button that dismisses it. Used byte for byte.
#pragma once

namespace crispen::texts {

inline constexpr const char* kErrorTitle = "错误提示";
inline constexpr const char* kOkButton = "好的";

}  // namespace crispen::texts
