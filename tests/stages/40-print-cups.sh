#!/usr/bin/env bash
# Prints a list of a few hundred words through a real CUPS spooler, with a
# CUPS-PDF queue as the default printer, and checks the PDF that comes out.
# Where the spooler cannot run, says why and skips. Every wait is bounded.
# On the way out it undoes what it set up: the default printer, the queue it
# created and the spooler it started.
set -euo pipefail
build=${VORTELLO_BUILD_DIR:-build}
queue=PDF

skip() {
    echo "SKIPPED printing through CUPS: $*"
    exit 0
}

for tool in cupsd lpadmin lpoptions lpstat lpinfo pdfinfo; do
    command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] ||
        skip "$tool is not installed (packages cups, cups-bsd, printer-driver-cups-pdf, poppler-utils)"
done
export PATH="$PATH:/usr/sbin"
[ -e /usr/lib/cups/backend/cups-pdf ] || skip "the cups-pdf backend is missing (package printer-driver-cups-pdf)"

spooler_up() {
    timeout 5 lpstat -r 2>/dev/null | grep -q "scheduler is running"
}

started_pid=""
created_queue=0
previous_default=""
restore() {
    if [ -n "$previous_default" ] && [ "$previous_default" != "$queue" ]; then
        timeout 20 lpoptions -d "$previous_default" >/dev/null 2>&1 || true
    fi
    if [ "$created_queue" = 1 ]; then
        timeout 20 lpadmin -x "$queue" >/dev/null 2>&1 || true
    fi
    if [ -n "$started_pid" ]; then
        kill "$started_pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$started_pid" 2>/dev/null || break
            sleep 0.2
        done
    fi
}
trap restore EXIT

if ! spooler_up; then
    [ "$(id -u)" -eq 0 ] || skip "no spooler is running and only root can start cupsd"
    # No service manager in CI: run the spooler in the foreground of a child.
    cupsd -f >/dev/null 2>&1 &
    started_pid=$!
    for _ in $(seq 100); do
        spooler_up && break
        kill -0 "$started_pid" 2>/dev/null || skip "cupsd exited at once (see /var/log/cups/error_log)"
        sleep 0.2
    done
    spooler_up || skip "cupsd did not answer within 20 seconds"
fi

if ! timeout 10 lpstat -v "$queue" >/dev/null 2>&1; then
    model=$(timeout 60 lpinfo -m 2>/dev/null | awk '/cups-pdf\/CUPS-PDF_opt\.ppd/ {print $1; exit}')
    [ -n "$model" ] || model=$(timeout 60 lpinfo -m 2>/dev/null | awk 'tolower($0) ~ /cups-pdf/ {print $1; exit}')
    [ -n "$model" ] || skip "the spooler lists no CUPS-PDF model (lpinfo -m)"
    timeout 30 lpadmin -p "$queue" -v cups-pdf:/ -E -m "$model" 2>/dev/null ||
        skip "could not create the $queue queue (lpadmin needs root or the lpadmin group)"
    created_queue=1
fi
previous_default=$(timeout 10 lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p' || true)
timeout 20 lpoptions -d "$queue" >/dev/null || skip "could not make $queue the default printer"

# CUPS-PDF writes into the Out folder of its configuration, ${HOME}/PDF
# unless set, with HOME the home of the user who sent the job.
home=$(getent passwd "$(id -un)" | cut -d: -f6)
out=$(sed -n 's/^[[:space:]]*Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n 1)
out=${out:-'${HOME}/PDF'}
out=${out//'${HOME}'/$home}
out=${out//'${USER}'/$(id -un)}
mkdir -p "$out"
echo "CUPS-PDF writes to $out"

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
else
    # A folder scripts/run.sh built holds no tests.
    cmake -S . -B "$build" -DBUILD_TESTING=ON
fi
cmake --build "$build" --target PrintCupsTest
VORTELLO_PRINT_OUT="$out" QT_QPA_PLATFORM=offscreen timeout 600 "$build/bin/PrintCupsTest"
