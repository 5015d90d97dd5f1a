#pragma once

#include <string>

#include "calendar/language.h"
#include "common/clock.h"

namespace velmorant {

// The eight-line hint shown over the clock and the tray icon: weekday, time of
// day, Solar Hijri month and date, Gregorian month and date, joined by CR LF.
std::u16string BuildTimeHint(const Clock& clock, LanguageId language);

}  // namespace velmorant
