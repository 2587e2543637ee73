# Sourced by the scripts that run windows or canvases: starts a private X server on a display
# number it picks itself (several runs may share the machine) and exports DISPLAY. Without one the
# framework opens :0, which may be another run's server (or none) and go away in the middle of
# this run. This file sets the EXIT trap that stops the servers; a script that sets its own trap
# afterwards calls private_display_stop in it. private_display_start starts a further server and
# prints its DISPLAY value.
# -noreset: the window tests run one after another, so the server would reset each time the last
# one ended, and a test whose program connected during that reset lost its window-system names
# (every property call failed with BadAtom and its window never came).
xvfb_pids=()
display_files=()
private_display_stop() {
  for pid in "${xvfb_pids[@]}"; do kill "${pid}" 2>/dev/null || true; done
  rm -f "${display_files[@]}"
}
trap private_display_stop EXIT

# Starts a server; its display number goes into the named variable (empty when it did not start).
private_display_start_into() {
  local -n result=$1
  local file
  file=$(mktemp)
  display_files+=("${file}")
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"${file}" >/dev/null 2>&1 &
  xvfb_pids+=($!)
  for _ in $(seq 1 100); do
    [[ -s "${file}" ]] && break
    sleep 0.1
  done
  result=$(head -n1 "${file}")
}

private_display_start_into display
if [[ -z "${display}" ]]; then
  echo "$(basename "$0"): Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":${display}"
