#!/usr/bin/env bash
# A private CUPS server with one CUPS-PDF queue, for the printing integration
# test. It never touches the machine's own CUPS setup except for the queue's
# cups-pdf settings file, which stop removes again.
#   cups-test-queue.sh start DIR QUEUE OUTDIR   -> prints the server socket
#   cups-test-queue.sh stop DIR QUEUE
# Exit status 2: this machine cannot run it (missing package, not root).
set -euo pipefail
cmd=${1:-}; dir=${2:-}; queue=${3:-}
[ -n "$cmd" ] && [ -n "$dir" ] && [ -n "$queue" ] || { echo "usage: $0 start|stop DIR QUEUE [OUTDIR]" >&2; exit 1; }
case "$queue" in *[!A-Za-z0-9_-]*) echo "bad queue name" >&2; exit 1 ;; esac

case "$cmd" in
start)
  out=${4:?OUTDIR}
  command -v cupsd >/dev/null || { echo "cupsd is not installed (package cups)" >&2; exit 2; }
  [ -x /usr/lib/cups/backend/cups-pdf ] || { echo "the cups-pdf backend is not installed (package printer-driver-cups-pdf)" >&2; exit 2; }
  [ "$(id -u)" -eq 0 ] || { echo "the cups-pdf backend runs only under a root cupsd" >&2; exit 2; }
  ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  [ -f "$ppd" ] || { echo "missing $ppd" >&2; exit 2; }
  mkdir -p "$dir"/spool "$dir"/cache "$dir"/state "$dir"/tmp "$dir"/log "$dir"/ppd "$out"
  chmod 755 "$dir" "$out"
  chmod 1777 "$dir/tmp"
  cat > "$dir/cups-files.conf" <<EOF
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
EOF
  cat > "$dir/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel debug
Browsing No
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
EOF
  mkdir -p /etc/cups
  printf 'Out %s\nAnonDirName %s\nLabel 0\nTitlePref 0\n' "$out" "$out" > "/etc/cups/cups-pdf-$queue.conf"
  cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  echo $! > "$dir/cupsd.pid"
  for _ in $(seq 1 50); do
    [ -S "$dir/cups.sock" ] && break
    sleep 0.2
  done
  [ -S "$dir/cups.sock" ] || { echo "cupsd did not start: $(cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null | tail -5)" >&2; exit 2; }
  lpadmin -h "$dir/cups.sock" -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" >&2 \
    || { echo "could not create the queue" >&2; exit 2; }
  echo "$dir/cups.sock"
  ;;
stop)
  if [ -f "$dir/cupsd.pid" ]; then
    kill "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
    rm -f "$dir/cupsd.pid"
  fi
  rm -f "/etc/cups/cups-pdf-$queue.conf" "/var/log/cups/cups-pdf-${queue}_log"
  ;;
*) echo "unknown command $cmd" >&2; exit 1 ;;
esac
