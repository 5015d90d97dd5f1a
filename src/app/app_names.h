#pragma once

#include <string>

namespace velmorant {

// The single-instance lock's name, the start-up messages' caption and the
// application title: 9 characters.
std::u16string InstanceName();

// The clock window's caption: 11 characters.
std::u16string WindowCaption();

inline constexpr std::u16string_view kOldSystemMessage =
    u"The Windows 2003/XP or later operating system is required!";
inline constexpr std::u16string_view kSecondCopyMessage =
    u"Velmorant is already running!\r\nIt is not allowed to be executed again.";

}  // namespace velmorant
