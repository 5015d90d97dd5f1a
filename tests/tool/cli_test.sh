#!/usr/bin/env bash
# Drives velmorant-tool from the shell and checks its output and exit codes.
set -u
tool=$1
passed=0
failed=0

check() {  # name, expected exit code, expected output, command...
  local name=$1 want_code=$2 want_out=$3
  shift 3
  local out code
  out=$("$tool" "$@" 2>/dev/null; printf x)
  out=${out%x}
  code=$("$tool" "$@" >/dev/null 2>&1; echo $?)
  if [[ "$code" == "$want_code" && "$out" == "$want_out" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s: exit %s (want %s), output %q (want %q)\n' "$name" "$code" "$want_code" "$out" "$want_out"
  fi
}

check_error() {  # name, command...: exit 2 with one line on stderr, nothing on stdout
  local name=$1
  shift
  local out err code
  err=$("$tool" "$@" 2>&1 >/dev/null)
  code=$("$tool" "$@" >/dev/null 2>&1; echo $?)
  out=$("$tool" "$@" 2>/dev/null)
  if [[ "$code" == 2 && -z "$out" && -n "$err" && "$(printf '%s\n' "$err" | wc -l)" == 1 ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s: exit %s, stdout %q, stderr %q\n' "$name" "$code" "$out" "$err"
  fi
}

check_starts() {  # name, expected start of the output, command...: exit 0
  local name=$1 want_start=$2
  shift 2
  local out code
  out=$("$tool" "$@" 2>/dev/null)
  code=$("$tool" "$@" >/dev/null 2>&1; echo $?)
  if [[ "$code" == 0 && "$out" == "$want_start"* ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s: exit %s, output starts %q (want %q)\n' "$name" "$code" "${out:0:${#want_start}}" "$want_start"
  fi
}

crlf=$'\r\n'

check "solar worked example" 0 $'1403/03/15\n' solar 2024-06-04
check "solar with time" 0 $'1406/12/29\n' solar 2028-03-19T23:59
check "solar with seconds" 0 $'1304/01/01\n' solar 1925-03-21T00:00:00
check "solar before window" 0 $'none\n' solar 1925-03-20T23:59
check "solar after window" 0 $'none\n' solar 2028-03-20
check "extended past window" 0 $'1407/01/01\n' solar --extended 2028-03-20
check "extended leap year" 0 $'1408/01/01\n' solar --extended 2029-03-20
check "extended 1411" 0 $'1411/01/01\n' solar --extended 2032-03-20
check "extended before 1304" 0 $'1303/12/29\n' solar --extended 1925-03-20
check "extended out of range" 3 $'out of range\n' solar --extended 2120-03-21

check "hint English" 0 " Tuesday  ${crlf}  9 : 05   A.M. ${crlf}${crlf} Khordad ${crlf} 15 /   3 / 1403 ${crlf}${crlf} June ${crlf}   4 /   6 / 2024 " \
  hint --lang 2 --at 2024-06-04T09:05:00
check "hint Persian" 0 " سه شنبه  ${crlf}  ۹ : ۰۵   نیمروز ${crlf}${crlf} خرداد ${crlf} ۱۵ /   ۳ / ۱۴۰۳ ${crlf}${crlf} ژوین ${crlf}   ۴ /   ۶ / ۲۰۲۴ " \
  hint --lang 0 --at 2024-06-04T09:05:00
check "hint December" 0 " Saturday  ${crlf} 11 : 59   P.M. ${crlf}${crlf} Dey ${crlf}   1 / 10 / 1403 ${crlf}${crlf} December ${crlf} 21 / 12 / 2024 " \
  hint --at 2024-12-21T23:59:00 --lang 2
check "hint Tajik noon" 0 " Сешанбе  ${crlf} 12 : 00   П.М. ${crlf}${crlf} Хурдод ${crlf} 15 /   3 / 1403 ${crlf}${crlf} Июн ${crlf}   4 /   6 / 2024 " \
  hint --lang 1 --at 2024-06-04T12:00:00
check "hint midnight" 0 " Tuesday  ${crlf} 12 : 30   A.M. ${crlf}${crlf} Khordad ${crlf} 15 /   3 / 1403 ${crlf}${crlf} June ${crlf}   4 /   6 / 2024 " \
  hint --lang 2 --at 2024-06-04T00:30:00

# Without --at the hint has its eight lines for the present moment.
lines=$("$tool" hint --lang 2 | tr -cd '\n' | wc -c)
if [[ "$lines" == 7 ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL hint now: $lines line breaks"; fi

geometry_400=$("$tool" geometry 400; printf x)
geometry_400=${geometry_400%x}
check_starts "geometry 400" '{"MarkRadius":175,"MinuteHandLength":150,"HourHandLength":100,"HourMarkPoints":[[0,-175],[88,-152],' \
  geometry 400
check_starts "geometry 200 rounds 87.5 to 88" '{"MarkRadius":88,"MinuteHandLength":75,"HourHandLength":50,"HourMarkPoints":[[0,-88],[44,-76],' \
  geometry 200
# One line holding all 12 + 4 * 60 + 720 points, the last the hour hand at 11:59, straight up.
points=$(printf '%s' "$geometry_400" | grep -o '\[-\?[0-9]*,-\?[0-9]*\]' | wc -l)
if [[ "$geometry_400" == *'"HourHandPoints":[[0,-100],'*',[0,-100]]}'$'\n' && "$geometry_400" != *$'\n'*$'\n' \
      && "$points" == 972 ]]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAIL geometry 400 shape: $points points"
fi

# Without a subcommand it shows its usage, still as an error.
err=$("$tool" 2>&1 >/dev/null)
code=$("$tool" >/dev/null 2>&1; echo $?)
if [[ $code == 2 && $err == "velmorant-tool: missing subcommand"$'\n'"usage: "* ]]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  printf 'FAIL no subcommand: exit %s, stderr %q\n' "$code" "$err"
fi
check_error "unknown subcommand" moon 2024-01-01
check_error "bad date" solar 2024-02-30
check_error "bad month" solar 2024-13-01
check_error "date with junk" solar 2024-06-04x
check_error "missing date" solar
check_error "extra argument" solar 2024-06-04 2024-06-05
check_error "language out of range" hint --lang 3 --at 2024-06-04T09:05:00
check_error "language not a number" hint --lang x
check_error "missing language value" hint --lang
check_error "missing language" hint --at 2024-06-04T09:05:00
check_error "at without seconds" hint --lang 2 --at 2024-06-04T09:05
check_error "bad hour" hint --lang 2 --at 2024-06-04T24:00:00
check_error "unknown option" hint --lang 2 --loud
check_error "side zero" geometry 0
check_error "side too large" geometry 10001
check_error "side not a number" geometry abc
check_error "side not whole" geometry 400.5
check_error "missing side" geometry
check_error "extra argument to geometry" geometry 400 400

# render writes a PNG; the incremental and the full frame are the same file.
png_dir=$(mktemp -d)
trap 'rm -rf "$png_dir"' EXIT
png_ok() {  # name, output file, subcommand and arguments...: a PNG file is written
  local name=$1 file=$2
  shift 2
  if "$tool" "$@" --out "$file" 2>/dev/null && [[ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' ')" == 89504e470d0a1a0a ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name"
  fi
}
render_ok() { png_ok "$1" "$2" render "${@:3}"; }
render_ok "render gdiplus" "$png_dir/full.png" --side 300 --at 2024-06-04T10:15:42 --renderer gdiplus
render_ok "render by ticks" "$png_dir/ticked.png" --side 300 --at 2024-06-04T10:15:42 --renderer gdiplus --ticks-from 2024-06-04T10:14:30
render_ok "render direct2d with settings" "$png_dir/set.png" --side 255 --at 2024-06-04T10:15:42 --renderer direct2d --set BKColor=0x804000 --set Frame=0 --set BLB=99
if cmp -s "$png_dir/full.png" "$png_dir/ticked.png"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL ticked frame differs from full frame"; fi

png_ok "application icon" "$png_dir/icon.png" icon --size 32
png_ok "maker's icon" "$png_dir/maker.png" icon --size 48 --maker
check_error "icon too small" icon --size 2 --out "$png_dir/x.png"
# An .ico holds one 32-bit image per size: header, three entries, the first 16 x 16.
if "$tool" icon --size 16 --size 32 --size 256 --out "$png_dir/icon.ico" 2>/dev/null &&
  [[ $(head -c 12 "$png_dir/icon.ico" | od -An -tx1 | tr -d ' \n') == 000001000300101000000100 ]]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAIL icon as .ico"
fi
check_error "icon: two sizes in a PNG" icon --size 16 --size 32 --out "$png_dir/x.png"
check_error "icon: an .ico past 256" icon --size 512 --out "$png_dir/x.ico"

check_error "render bad renderer" render --side 300 --at 2024-06-04T10:15:42 --renderer gdi --out "$png_dir/x.png"
check_error "render unknown setting" render --side 300 --at 2024-06-04T10:15:42 --renderer gdiplus --set Colour=1 --out "$png_dir/x.png"
check_error "render bad toggle" render --side 300 --at 2024-06-04T10:15:42 --renderer gdiplus --set Sec=2 --out "$png_dir/x.png"
check_error "render bad colour" render --side 300 --at 2024-06-04T10:15:42 --renderer gdiplus --set BKColor=0xZZ --out "$png_dir/x.png"
check_error "render side zero" render --side 0 --at 2024-06-04T10:15:42 --renderer gdiplus --out "$png_dir/x.png"
check_error "render missing out" render --side 300 --at 2024-06-04T10:15:42 --renderer gdiplus
check_error "render ticks after at" render --side 300 --at 2024-06-04T10:15:42 --renderer gdiplus --ticks-from 2024-06-04T10:15:43 --out "$png_dir/x.png"

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
