#include <array>
#include <string_view>

#include "calendar/language.h"

// Every entry is kept code point for code point; Persian entries mix ARABIC
// LETTER YEH (U+064A) and FARSI YEH (U+06CC) on purpose, so never normalise.
namespace velmorant {

// Popup menu captions: Face, Language, On Top, Hide, Show, Auto Run, Info, Exit.
const std::array<std::u16string_view, 3 * 8> MenuCaptions = {
    // Persian
    u"رخسار ...",
    u"زبان",
    u"بر رو",
    u"پنهان",
    u"نمایش",
    u"خود ران",
    u"شناخت",
    u"خاموش",
    // Tajik
    u"Чеҳра ...",
    u"Забон",
    u"Дар боло",
    u"Пинҳон",
    u"Нишон",
    u"Иҷрои худкор",
    u"Шинохт",
    u"Рухсатӣ",
    // English
    u"Face ...",
    u"Language",
    u"On Top",
    u"Hide",
    u"Show",
    u"Auto Run",
    u"Info",
    u"Exit",
};

// Texts of the Linux dialogs, which the Windows program gets from the system.
const std::array<std::u16string_view, 3 * 2> DialogTexts = {
    // Persian
    u"رنگ",
    u"بدون کامپوزیتور، آمیختگی فقط تیره می‌کند.",
    // Tajik
    u"Ранг",
    u"Бе композитор омехташавӣ танҳо тира мекунад.",
    // English
    u"Color",
    u"Without a compositor, blending only darkens.",
};

// The two halves of the day: before noon (hours 0..11), from noon (12..23).
const std::array<std::u16string_view, 3 * 2> AmPmWords = {
    // Persian
    u"نیمروز",
    u"پسین",
    // Tajik
    u"A.M.",
    u"П.М.",
    // English
    u"A.M.",
    u"P.M.",
};

// Sunday first.
const std::array<std::u16string_view, 3 * 7> WeekdayNames = {
    // Persian
    u"يكشنبه",
    u"دوشنبه",
    u"سه شنبه",
    u"چهارشنبه",
    u"پنجشنبه",
    u"جمعه",
    u"شنبه",
    // Tajik
    u"Якшанбе",
    u"Душанбе",
    u"Сешанбе",
    u"Чоршанбе",
    u"Панҷшанбе",
    u"Ҷумъа",
    u"Шанбе",
    // English
    u"Sunday",
    u"Monday",
    u"Tuesday",
    u"Wednesday",
    u"Thursday",
    u"Friday",
    u"Saturday",
};

// January first.
const std::array<std::u16string_view, 3 * 12> GregorianMonthNames = {
    // Persian
    u"ژانویه",
    u"فوریه",
    u"مارس",
    u"آوریل",
    u"مه",
    u"ژوین",
    u"ژوئیه",
    u"اوت",
    u"سپتامبر",
    u"اکتبر",
    u"نوامبر",
    u"دسامبر",
    // Tajik
    u"Январ",
    u"Феврал",
    u"Март",
    u"Апрел",
    u"Май",
    u"Июн",
    u"Июль",
    u"Август",
    u"Сентябр",
    u"Октябрь",
    u"Ноябр",
    u"Декабр",
    // English
    u"January",
    u"February",
    u"March",
    u"April",
    u"May",
    u"June",
    u"July",
    u"August",
    u"September",
    u"October",
    u"November",
    u"December",
};

// Farvardin first.
const std::array<std::u16string_view, 3 * 12> SolarMonthNames = {
    // Persian
    u"فروردين",
    u"ارديبهشت",
    u"خرداد",
    u"تير",
    u"مرداد",
    u"شهريور",
    u"مهر",
    u"آبان",
    u"آذر",
    u"دی",
    u"بهمن",
    u"اسفند",
    // Tajik
    u"Фарвардин",
    u"Ордибехешт",
    u"Хурдод",
    u"Тир",
    u"Мордад",
    u"Шаҳривар",
    u"Меҳр",
    u"Абан",
    u"Озар",
    u"Дей",
    u"Баҳман",
    u"Эсфанд",
    // English
    u"Farvardin",
    u"Ordibehesht",
    u"Khordad",
    u"Tir",
    u"Mordad",
    u"Shahrivar",
    u"Mehr",
    u"Aban",
    u"Azar",
    u"Dey",
    u"Bahman",
    u"Esfand",
};
std::u16string ToPersianDigits(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'0' && c <= u'9') c = static_cast<char16_t>(c - u'0' + 0x06F0);
  }
  return out;
}

}  // namespace velmorant
