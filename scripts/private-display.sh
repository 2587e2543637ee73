# Sourced by the scripts that run windows or canvases: starts a private X server on a display
# number it picks itself (several runs may share the machine) and exports DISPLAY. Without one the
# framework opens :0, which may be another run's server (or none) and go away in the middle of
# this run. This file sets the EXIT trap that stops the server; a script that sets its own trap
# afterwards calls private_display_stop in it.
# -noreset: the window tests run one after another, so the server would reset each time the last
# one ended, and a test whose program connected during that reset lost its window-system names
# (every property call failed with BadAtom and its window never came).
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"${display_file}" >/dev/null 2>&1 &
xvfb_pid=$!
private_display_stop() { kill ${xvfb_pid} 2>/dev/null || true; rm -f "${display_file}"; }
trap private_display_stop EXIT
for _ in $(seq 1 100); do
  [[ -s "${display_file}" ]] && break
  sleep 0.1
done
display=$(head -n1 "${display_file}")
if [[ -z "${display}" ]]; then
  echo "$(basename "$0"): Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":${display}"
