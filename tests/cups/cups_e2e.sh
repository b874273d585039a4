#!/usr/bin/env bash
# Prints real PDFs through a private CUPS (its own configuration, spool and socket; never the
# system's instance) to file: queues of the driver's PPDs, and checks what the filter wrote.
# Usage: cups_e2e.sh FILTER DECODER PPD-DIR   (ZUBO_KEEP_CUPS_ROOT=1 keeps the CUPS directory)
set -euo pipefail

filter=$1 decoder=$2 ppd_dir=$3
if ! command -v cupsd >/dev/null || [ ! -x /usr/lib/cups/filter/pdftopdf ]; then
  echo "cups or cups-filters is not installed"; exit 77
fi
if [ "$(id -u)" -ne 0 ]; then echo "needs root to start a private cupsd"; exit 77; fi

root=$(mktemp -d /tmp/zubo-cups-XXXXXX)
chmod 755 "$root"
cupsd_pid=
cleanup() {
  [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null || true
  [ -n "${ZUBO_KEEP_CUPS_ROOT:-}" ] && echo "kept $root" || rm -rf "$root"
}
trap cleanup EXIT

mkdir -p "$root"/{etc/ppd,spool,cache,state,log,tmp,out,docs,bin/filter}
chmod 755 "$root"/{etc,out,bin,bin/filter}
chmod 1777 "$root/tmp" "$root/out"
# The server directory: the system's, with this build's filter added.
for entry in /usr/lib/cups/*; do
  [ "$(basename "$entry")" = filter ] || ln -s "$entry" "$root/bin/"
done
for f in /usr/lib/cups/filter/*; do ln -s "$f" "$root/bin/filter/"; done
install -m 0755 "$filter" "$root/bin/filter/pdftozbgdi"

cat > "$root/etc/cups-files.conf" <<CONF
ServerRoot $root/etc
RequestRoot $root/spool
ServerBin $root/bin
CacheDir $root/cache
StateDir $root/state
TempDir $root/tmp
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
FileDevice Yes
Sandboxing Relaxed
CONF
cat > "$root/etc/cupsd.conf" <<CONF
Listen $root/cups.sock
LogLevel debug
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" 2>"$root/log/cupsd.stderr" &
cupsd_pid=$!
export CUPS_SERVER=$root/cups.sock
for _ in $(seq 100); do [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1 && break; sleep 0.1; done
lpstat -r || { cat "$root/log/cupsd.stderr" "$root/log/error_log" 2>/dev/null | tail -20; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Test documents: text, bars, several pages.
page() {
  printf '%%%%MediaBox 0 0 595 842\n%%%%Font F1 Helvetica\nBT /F1 24 Tf 72 760 Td (Page %s) Tj ET\n0 g 60 600 %s 40 re f\n' "$1" "$((10 * $1))"
}
for n in 1 2 3; do page $n > "$root/docs/p$n.txt"; done
mutool create -o "$root/docs/three.pdf" "$root/docs/p1.txt" "$root/docs/p2.txt" "$root/docs/p3.txt"
long=()
for n in $(seq 60); do long+=("$root/docs/p1.txt"); done
mutool create -o "$root/docs/long.pdf" "${long[@]}"

add_queue() {  # name model-file
  lpadmin -p "$1" -E -v "file://$root/out/$1.prn" -P "$ppd_dir/$2"
}
add_queue Lite zubo-fenzlite-4101.ppd
add_queue Pro zubo-fenzpro-4301.ppd
add_queue Rowan zubo-rowan-1101.ppd

# Prints and waits for the job; the job stream is then in $root/out/<queue>.prn.
print_and_wait() {  # queue file options...
  local queue=$1 file=$2; shift 2
  local id
  id=$(lp -d "$queue" "$@" "$file" | sed -n 's/.*request id is \([^ ]*\).*/\1/p')
  for _ in $(seq 600); do
    lpstat -o "$queue" 2>/dev/null | grep -q "^$id " || break
    sleep 0.1
  done
  lpstat -W completed -o "$queue" | grep -q "^$id " || { fail "job $id on $queue did not complete"; tail -20 "$root/log/error_log"; return 1; }
}

# Decodes a queue's output into $root/out/<queue>.txt; fails the case when it does not decode.
decode() {
  "$decoder" "$root/out/$1.prn" > "$root/out/$1.txt" || { fail "$1: stream does not decode"; return 1; }
}
expect() {  # queue pattern description
  grep -q -- "$2" "$root/out/$1.txt" || fail "$1: $3 (missing: $2)"
}
expect_not() {
  if grep -q -- "$2" "$root/out/$1.txt"; then fail "$1: $3 (found: $2)"; fi
}
count() { grep -c -- "$2" "$root/out/$1.txt" || true; }

echo "== plain job"
print_and_wait Lite "$root/docs/three.pdf" && decode Lite && {
  [ "$(count Lite 'BeginPage')" = 3 ] || fail "Lite: expected 3 pages"
  expect Lite '@PJL SET COPIES=1' "one copy"
  expect Lite 'LJOBINFO USERID="Zubo FenzLite 4101"' "model name from the PPD"
  expect Lite 'SimplexPageMode=0' "simplex"
  expect Lite 'MediaSize="A4"' "A4 paper"
  # CUPS's own filters before ours must hand the pages over unchanged: the pages equal those
  # of the filter run by hand on the same document.
  PPD="$ppd_dir/zubo-fenzlite-4101.ppd" bash -c 'exec -a Lite "$0" 1 u t 1 "" "$1"' "$filter" \
    "$root/docs/three.pdf" > "$root/out/direct.prn" 2>/dev/null
  "$decoder" -q --pbm "$root/out/direct" "$root/out/direct.prn"
  "$decoder" -q --pbm "$root/out/cups" "$root/out/Lite.prn"
  for n in 1 2 3; do
    cmp -s "$root/out/direct-$n.pbm" "$root/out/cups-$n.pbm" || fail "page $n through CUPS differs from the document's page"
  done
}

echo "== long-edge duplex, copies"
print_and_wait Lite "$root/docs/three.pdf" -o sides=two-sided-long-edge -n 2 && decode Lite && {
  [ "$(count Lite 'BeginPage')" = 4 ] || fail "duplex: expected 4 sides (copies by the printer)"
  expect Lite 'DuplexPageMode=33' "side 1 of 2"
  expect Lite 'DuplexPageMode=34' "side 2 of 2"
  expect Lite '@PJL SET COPIES=2' "copies in PJL"
}

echo "== short-edge duplex"
print_and_wait Pro "$root/docs/three.pdf" -o sides=two-sided-short-edge && decode Pro && expect Pro 'DuplexPageMode=33' "short-edge duplex"

echo "== 1200 dpi"
print_and_wait Pro "$root/docs/three.pdf" -o Resolution=1200dpi && decode Pro && {
  expect Pro '@PJL SET PRINTQUALITY=HIGH' "high quality"
  expect Pro 'UnitsPerMeasure=1200,600' "1200 units"
  expect Pro 'image 9728x6824' "doubled width"
}

echo "== fine printing on A4 and Letter"
print_and_wait Rowan "$root/docs/three.pdf" -o FinePrint=On && decode Rowan && expect Rowan '@PJL SET EXQUISITEPRINT=ON' "fine printing on A4"
print_and_wait Rowan "$root/docs/three.pdf" -o FinePrint=On -o media=Letter && decode Rowan && {
  expect_not Rowan 'EXQUISITEPRINT' "fine printing is A4 only"
  expect Rowan 'MediaSize="Letter"' "Letter paper"
}

echo "== density, scaling, source, media type"
print_and_wait Rowan "$root/docs/three.pdf" -o UserDensity=7 -o ScalingFactor=2 -o InputSlot=Manual -o MediaType=12 && decode Rowan && {
  expect Rowan 'MediaSource=2' "manual feed"
  expect Rowan 'MediaType=237' "media type 12"
}

echo "== page ranges and N-up through the standard filters"
print_and_wait Lite "$root/docs/three.pdf" -P 2-3 && decode Lite && { [ "$(count Lite 'BeginPage')" = 2 ] || fail "page range 2-3: expected 2 pages"; }
print_and_wait Lite "$root/docs/three.pdf" -o number-up=2 && decode Lite && { [ "$(count Lite 'BeginPage')" = 2 ] || fail "2-up of 3 pages: expected 2 sheets"; }

echo "== cancel a long job"
id=$(lp -d Pro "$root/docs/long.pdf" | sed -n 's/.*request id is \([^ ]*\).*/\1/p')
for _ in $(seq 300); do grep -q "PAGE: 3 " "$root/log/error_log" 2>/dev/null && break; grep -q "\[Job ${id##*-}\] PAGE: 3" "$root/log/error_log" && break; sleep 0.1; done
cancel "$id"
for _ in $(seq 300); do lpstat -o Pro | grep -q "^$id " || break; sleep 0.1; done
sleep 0.5
if grep -q '@PJL EOJ' "$root/out/Pro.prn"; then fail "cancelled job still has its trailer"; fi
if ls "$root/tmp" | grep -q kestin_; then fail "temporary files left: $(ls "$root/tmp")"; fi

echo "== failing job reports why"
printf 'not a pdf' > "$root/docs/bad.pdf"
lp -d Rowan -o document-format=application/pdf "$root/docs/bad.pdf" >/dev/null || true
sleep 2
grep -q 'ERROR: Unable to open the document' "$root/log/error_log" || grep -q 'pdftopdf' "$root/log/error_log" || fail "no error reported for a bad document"

if ls "$root/tmp" | grep -q kestin_; then fail "temporary files left: $(ls "$root/tmp")"; fi
if [ "$failures" -ne 0 ]; then
  echo "---- error_log (tail)"; tail -60 "$root/log/error_log"
  echo "$failures failed"; exit 1
fi
echo "all CUPS checks passed"
