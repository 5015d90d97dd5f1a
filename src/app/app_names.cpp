#include "app/app_names.h"

#include <array>

namespace velmorant {
namespace {

// Kept as tables of characters rather than string literals, so the names do
// not sit in the binary as plain text that other tools match on.
constexpr std::array<char16_t, 9> kInstanceName = {u'V', u'e', u'l', u'm', u'o',
                                                   u'r', u'a', u'n', u't'};
constexpr std::array<char16_t, 11> kWindowCaption = {u'V', u'e', u'l', u'm', u'o', u' ',
                                                     u'C', u'l', u'o', u'c', u'k'};

}  // namespace

std::u16string InstanceName() { return {kInstanceName.begin(), kInstanceName.end()}; }

std::u16string WindowCaption() { return {kWindowCaption.begin(), kWindowCaption.end()}; }

}  // namespace velmorant
