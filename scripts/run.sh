#!/usr/bin/env bash
# Builds the project (into build/, or $CRISPEN_BUILD_DIR) and starts Crispen
# on a simulated Mac (macsim).
#
#   bash scripts/run.sh [--host NAME|FILE] [--lang zh|en|TAG] [--walkthrough] [--keep [--mode MODE]]
#   bash scripts/run.sh --list-hosts
#
# --lang sets the simulated user's language for this run (zh stands for
# zh-Hans; default: the host's, zh-Hans unless it says otherwise).
#
# --keep restarts the simulated Mac on the disk the previous run of that
# host left (the installed override takes effect), its displays in the mode
# the window server kept. With --mode the simulated user has chosen MODE in
# System Settings for the first external display at this start:
# "looks-like WxH" or "native". The walkthrough of a restart installs
# nothing: it starts the window, reads the note under the display picker
# (HiDPI in use or not, the file missing or changed), and where the mode
# picker offers a HiDPI mode not in use it chooses it (looks like 1920x1080
# where offered), presses 使用此模式 and 保留 in the alert, and saves the
# screenshot.
#
# With a display (DISPLAY or WAYLAND_DISPLAY set) the Crispen window opens
# and administrator prompts appear as a small dialog. Without one, or with
# --walkthrough, a scripted walkthrough drives the real window offscreen and
# prints what it did, the activity log, the installed override file and
# where the screenshot of the window is.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '5,6s/^#  //p' "$0"
}

host=sequoia
walkthrough=false
list=false
keep=false
mode=""
language=()
while (($#)); do
  case $1 in
    --host)
      (($# >= 2)) || { echo "run.sh: --host needs a name" >&2; exit 2; }
      host=$2
      shift 2
      ;;
    --host=*) host=${1#--host=}; shift ;;
    --walkthrough) walkthrough=true; shift ;;
    --keep) keep=true; shift ;;
    --mode)
      (($# >= 2)) || { echo "run.sh: --mode needs a mode" >&2; exit 2; }
      mode=$2
      shift 2
      ;;
    --lang)
      (($# >= 2)) || { echo "run.sh: --lang needs a language" >&2; exit 2; }
      case $2 in zh) language=(--language zh-Hans) ;; *) language=(--language "$2") ;; esac
      shift 2
      ;;
    --list-hosts) list=true; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; usage >&2; exit 2 ;;
  esac
done

# Which simulated Mac, said before the build (minutes on a fresh clone): the
# host file's own description line.
if ! $list; then
  host_file=$host
  [[ $host_file == */* || $host_file == *.host ]] || host_file=macsim/hosts/$host.host
  if [[ ! -r $host_file ]]; then
    echo "run.sh: no simulated Mac \"$host\" (no $host_file); the shipped ones are in macsim/hosts/," >&2
    echo "  listed by: bash scripts/run.sh --list-hosts" >&2
    exit 2
  fi
  summary=$(sed -n 's/^description[[:space:]]*=[[:space:]]*//p' "$host_file" | head -n 1)
  echo "Simulated Mac: $(basename "${host_file%.host}")${summary:+ — $summary}"
  echo "  (another: bash scripts/run.sh --host NAME; the hosts: bash scripts/run.sh --list-hosts)"
  echo
fi

# Only what this run starts: the launcher and its stand-ins, the program,
# crispenctl (on the simulated Mac's PATH) and, offscreen, the window driver;
# not the tests.
targets="macsim"
if ! $list; then
  targets+=" crispen crispenctl"
  if $walkthrough || [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    targets+=" crispen_drive"
  fi
fi
CRISPEN_TARGETS=$targets bash scripts/setup.sh
echo

build=$(cd "${CRISPEN_BUILD_DIR:-build}" && pwd -P)
macsim=$build/macsim/macsim
if [[ ! -x $macsim ]]; then
  echo "run.sh: $build has no macsim; it needs -DCRISPEN_BUILD_APP=ON and -DCRISPEN_BUILD_MACSIM=ON" >&2
  exit 1
fi
if $list; then
  echo "Simulated Macs (macsim/hosts/NAME.host):"
  "$macsim" --list-hosts
  echo
  echo "Start Crispen on one with: bash scripts/run.sh --host NAME"
  exit 0
fi

# Fails, saying where, when the host file does not read.
"$macsim" --host "$host" --describe >/dev/null
name=$(basename "$host")
name=${name%.host}
state=$build/macsim/state/$name

restart=()
if $keep; then
  restart=(--keep)
  echo "Simulated Mac $name: its disk (/System, /Library, /tmp) is $state,"
  if [[ -n $mode ]]; then
    restart+=(--mode "$mode")
    echo "kept from the previous run: a restart. The first external display's chosen mode: $mode."
  else
    echo "kept from the previous run: a restart. The displays run the mode the window server kept."
  fi
else
  echo "Simulated Mac $name: its disk (/System, /Library, /tmp) is $state;"
  echo "each start begins afresh (--keep restarts on the disk the previous run left)."
fi
echo

if ! $walkthrough && [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  echo "Opening the Crispen window. When Crispen asks for administrator rights, a small"
  echo "dialog shows the command: OK runs it, Cancel refuses it (no password is asked)."
  exec "$macsim" --host "$host" --state "$state" "${restart[@]}" "${language[@]}" -- \
    "$build/src/app/crispen"
fi

shot=/tmp/crispen-window.png
if $keep; then
  echo "No display: the walkthrough of a restart starts the real window offscreen, installs"
  echo "nothing, and prints the note under the display picker: whether the window server"
  echo "took the override and HiDPI is in use, or that the file is missing or changed and"
  echo "重新安装 puts it back. Where the mode picker offers a HiDPI mode that is not in use,"
  echo "it chooses it, presses 使用此模式 and, in the alert that counts down, 保留."
  echo
  env -u DISPLAY -u WAYLAND_DISPLAY \
    "$macsim" --host "$host" --state "$state" "${restart[@]}" "${language[@]}" --answer allow -- \
    /usr/bin/env QT_QPA_PLATFORM=offscreen "$build/tests/driver/crispen_drive" --after-restart \
    "shot:$shot"
  echo
  echo "Screenshot of the window: $state$shot"
  echo
  echo "The modes the window server offered at this start:"
  "$macsim" --host "$host" --state "$state" --list-modes
  exit 0
fi
echo "No display: a scripted walkthrough drives the real window offscreen. It switches"
echo "DisplayResolution on, chooses the first external display when there are several,"
echo "adds two modes (1920x1080 and 2560x1440 typed, or on Apple Silicon the presets that"
echo "look like them) and presses the HiDPI button; the administrator prompts are answered"
echo "OK. Lines of hexadecimal digits and base64 are Crispen's own diagnostics; the"
echo "simulated Mac's tools report errors (such as an unset preference) on standard error,"
echo "as on a Mac."
echo
# The walkthrough runs offscreen: the simulated Mac gets no display either,
# so that its administrator prompt takes the answer given here.
env -u DISPLAY -u WAYLAND_DISPLAY \
  "$macsim" --host "$host" --state "$state" "${restart[@]}" "${language[@]}" --answer allow -- \
  /usr/bin/env QT_QPA_PLATFORM=offscreen "$build/tests/driver/crispen_drive" --walkthrough \
  "shot:$shot"
echo
echo "Screenshot of the window: $state$shot"
echo
echo "The modes the window server offered at this start (build/macsim/macsim --host $host"
echo "--state $state --list-modes):"
"$macsim" --host "$host" --state "$state" --list-modes
