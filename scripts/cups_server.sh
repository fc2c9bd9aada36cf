# Sourced by test.sh: cups_start runs a throwaway cupsd with a cups-pdf queue named
# "QuillmartPDF" and exports CUPS_SERVER, QUILLMART_CUPS_QUEUE and QUILLMART_CUPS_OUTDIR
# (cups-pdf writes into the printing user's ~/PDF); cups_stop ends the server by its pid.
cups_start() {
  cups_dir=$(mktemp -d /tmp/quillmart-cups.XXXXXX)
  mkdir -p "$cups_dir"/{spool,cache,log,run}
  chmod 0755 "$cups_dir"
  cat >"$cups_dir/cupsd.conf" <<CONF
Listen $cups_dir/run/cups.sock
LogLevel warn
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
  cat >"$cups_dir/cups-files.conf" <<CONF
ServerRoot $cups_dir
RequestRoot $cups_dir/spool
CacheDir $cups_dir/cache
StateDir $cups_dir/run
ErrorLog $cups_dir/log/error_log
AccessLog $cups_dir/log/access_log
PageLog $cups_dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
Sandboxing Relaxed
FileDevice Yes
CONF
  /usr/sbin/cupsd -f -c "$cups_dir/cupsd.conf" -s "$cups_dir/cups-files.conf" &
  cups_pid=$!
  export CUPS_SERVER="$cups_dir/run/cups.sock"
  for _ in $(seq 50); do lpstat -r >/dev/null 2>&1 && break; sleep 0.2; done
  if ! lpstat -r >/dev/null 2>&1; then
    echo "cupsd did not start; the real-printer test will be skipped" >&2
    [ -z "${CI:-}" ] || return 1
    return 0
  fi
  # A scheduler that has just started may still refuse the first connections: try a few times.
  added=""
  for _ in $(seq 10); do
    if lpadmin -p QuillmartPDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null; then
      added=yes
      break
    fi
    sleep 0.5
  done
  if [ -z "$added" ]; then
    echo "could not add the cups-pdf queue; the real-printer test will be skipped" >&2
    [ -z "${CI:-}" ] || return 1
    return 0
  fi
  cupsenable QuillmartPDF
  lpadmin -d QuillmartPDF || true
  cupsaccept QuillmartPDF
  export QUILLMART_CUPS_QUEUE=QuillmartPDF
  QUILLMART_CUPS_OUTDIR="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
  export QUILLMART_CUPS_OUTDIR
}

cups_stop() {
  if [ -n "${cups_pid:-}" ]; then
    kill "$cups_pid" 2>/dev/null || true
    wait "$cups_pid" 2>/dev/null || true
  fi
  [ -n "${cups_dir:-}" ] && rm -rf "$cups_dir"
  return 0
}
