#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's two commands on a fresh Debian 12 machine, run as a newcomer runs them:
#
#   fresh-check.sh [COMMIT]        (make fresh-check FRESH_COMMIT=...; HEAD by default)
#
# makes a minimal Debian 12 root with mmdebstrap (minbase, plus git, make and sudo) from this
# machine's own package sources and apt configuration, clones COMMIT of this repository into the
# home folder of a new user who may use sudo (as the first user of a Debian machine may), and
# there, in the README's order, runs `make run` on a virtual X server (the window's caption must
# show, and Exit must close it with status 0), then `make test` (which must pass). The root is
# removed afterwards, whatever happened, and the time each stage took is printed.
#
# Everything is mounted in a mount namespace of the check's own and every process runs in a PID
# namespace of its own: the check unmounts what it mounted and stops what it started on its way
# out, and should it be killed outright the kernel does both when the namespaces go. A later
# check then removes the folder a killed one left. Needs root (it asks sudo otherwise) and some
# 6 GB in OSTRANE_FRESH_DIR (/var/tmp/ostrane-fresh).
set -euo pipefail
script=$(realpath "$0")
base=${OSTRANE_FRESH_DIR:-/var/tmp/ostrane-fresh}
# The new user's name, and how long `make run` may take to show the window (it installs the build
# packages and builds the program first).
user=newcomer
window_minutes=${OSTRANE_FRESH_WINDOW_MINUTES:-40}

say() { echo "fresh-check: $*"; }
# Run through sudo, root reads a checkout that is another user's.
git() { command git -c safe.directory='*' "$@"; }
fail() {
  echo "fresh-check: FAIL: $*" >&2
  exit 1
}

# Stage timing: each stage's seconds go to $times, which the outer part prints at the end.
times=
stage_name=
stage_start=0
stage() {
  stage_name=$1
  stage_start=$SECONDS
  say "== $stage_name"
}
stage_done() {
  local took=$((SECONDS - stage_start))
  printf '%s\t%d\n' "$stage_name${1:+ ($1)}" "$took" >>"$times"
  [ -n "${1:-}" ] || say "== $stage_name: done in ${took} s"
  stage_name=
}

# Mount points at or under $1 in this mount namespace, deepest first.
mounts_under() {
  awk -v dir="$1" '{ gsub(/\\040/, " ", $5) } $5 == dir || index($5, dir "/") == 1 { print $5 }' \
    /proc/self/mountinfo | sort -r
}

# Unmounts everything at or under $1 in this namespace; fails, saying what is left, if it cannot.
unmount_under() {
  local dir=$1 point try
  for try in 1 2 3 4 5; do
    while read -r point; do
      [ -n "$point" ] && umount "$point" 2>/dev/null
    done < <(mounts_under "$dir")
    [ -z "$(mounts_under "$dir")" ] && return 0
    sleep 1
  done
  # Still busy after five tries: detached now, released when the last user lets go.
  while read -r point; do
    [ -n "$point" ] && umount --lazy "$point" 2>/dev/null
  done < <(mounts_under "$dir")
  [ -z "$(mounts_under "$dir")" ] && return 0
  echo "fresh-check: still mounted under $dir:" >&2
  mounts_under "$dir" >&2
  return 1
}

# ---------------------------------------------------------------------------------------------
# Inside the namespaces (PID 1 of a PID namespace of its own, in a mount namespace of its own).

root=
xvfb=
inside_cleanup() {
  local status=$? p
  trap - EXIT INT TERM HUP
  [ -z "$stage_name" ] || stage_done failed
  # Every process of this PID namespace but this one is the check's own: the X server, and
  # whatever was left running in the root.
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  if [ -d "$root/proc/1" ]; then
    for p in "$root"/proc/[0-9]*; do
      p=${p##*/}
      [ "$p" -eq 1 ] || kill -KILL "$p" 2>/dev/null || true
    done
    wait 2>/dev/null || true
  fi
  if [ -n "$root" ]; then
    unmount_under /tmp || status=1
    unmount_under "$root" || status=1
  fi
  exit "$status"
}

# A setup hook of mmdebstrap's: the root gets this machine's apt configuration, and the keyrings
# its package sources (the arguments after the root) name that no package brings.
setup_apt() {
  local target=$1 key
  shift
  local sources=("$@")
  mkdir -p "$target/etc/apt/apt.conf.d"
  cp -a /etc/apt/apt.conf.d/. "$target/etc/apt/apt.conf.d/"
  for key in $(sed -n 's/.*[Ss]igned-[Bb]y[:=] *\([^] ]*\).*/\1/p' "${sources[@]}" | sort -u); do
    [ -f "$key" ] || continue
    case $key in /usr/share/keyrings/*) continue ;; esac
    mkdir -p "$target$(dirname "$key")"
    cp -a "$key" "$target$key"
  done
}

# Runs a command line in the root as the new user in a login shell, as after logging in, with
# DISPLAY kept.
as_user() {
  chroot "$root" /usr/bin/env -i TERM=dumb ${DISPLAY:+DISPLAY=$DISPLAY} \
    /usr/sbin/runuser --login "$user" --whitelist-environment=DISPLAY --command "$1"
}

inside() {
  local run=$1 commit=$2 top=$3 status
  root=$run/root
  times=$run/times
  trap inside_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP

  stage "making a minimal Debian 12 root with mmdebstrap"
  sources=()
  if [ -f /etc/apt/sources.list ] && grep -qE '^[[:space:]]*deb' /etc/apt/sources.list; then
    sources+=(/etc/apt/sources.list)
  fi
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sources+=("$f")
  done
  [ "${#sources[@]}" -gt 0 ] || fail "this machine has no apt sources in /etc/apt"
  say "package sources: ${sources[*]}; apt configuration: /etc/apt/apt.conf.d"
  # The hook runs under sh, with the root's folder as $1.
  local hook
  hook="bash $(printf '%q' "$script") --setup-apt \"\$1\" $(printf '%q ' "${sources[@]}")"
  mmdebstrap --mode=root --variant=minbase --include=git,make,sudo --setup-hook="$hook" \
    bookworm "$root" "${sources[@]}"
  stage_done

  stage "adding the user $user and cloning ${commit:0:12}"
  chroot "$root" useradd --create-home --shell /bin/bash --groups sudo "$user"
  # A newcomer types a password for sudo; this one has nobody to type it.
  echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
  chmod 0440 "$root/etc/sudoers.d/$user"
  # As the installer writes it, so that sudo finds the machine's own name.
  printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n' "$(hostname)" >"$root/etc/hosts"
  local home=$root/home/$user
  git clone --quiet --no-hardlinks "$top" "$home/ostrane"
  git -C "$home/ostrane" cat-file -e "$commit^{commit}" 2>/dev/null ||
    git -C "$home/ostrane" fetch --quiet "$top" HEAD
  git -C "$home/ostrane" reset --quiet --hard "$commit"
  chroot "$root" chown -R "$user:$user" "/home/$user/ostrane"
  stage_done

  # What a running Debian machine has mounted. The root itself is a mount point, as / is.
  mount --bind "$root" "$root"
  mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --make-rslave "$root/sys"
  mount -t tmpfs -o nosuid,mode=0755,size=64m dev "$root/dev"
  mknod -m 0666 "$root/dev/null" c 1 3
  mknod -m 0666 "$root/dev/zero" c 1 5
  mknod -m 0666 "$root/dev/full" c 1 7
  mknod -m 0666 "$root/dev/random" c 1 8
  mknod -m 0666 "$root/dev/urandom" c 1 9
  mknod -m 0666 "$root/dev/tty" c 5 0
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"
  ln -s pts/ptmx "$root/dev/ptmx"
  mkdir "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,nosuid,noexec,ptmxmode=0666,mode=0620,gid=5 devpts \
    "$root/dev/pts"
  mount -t tmpfs -o nosuid,nodev,mode=1777 shm "$root/dev/shm"
  mount -t tmpfs -o nosuid,nodev,mode=1777 tmp "$root/tmp"

  # The newcomer's display: an X server of this machine's, whose socket and lock file are made
  # in the root's /tmp (seen as /tmp by this namespace only).
  mount --bind "$root/tmp" /tmp
  local cookie display
  cookie=$(mcookie)
  touch "$run/server-auth" "$run/client-auth" "$home/.Xauthority"
  xauth -q -f "$run/server-auth" add :0 . "$cookie"
  setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    -auth "$run/server-auth" 3>"$run/display" >"$run/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    display=$(head -n1 "$run/display")
    [ -n "$display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$display" ] || fail "the X server did not start: $(tail -n 3 "$run/xvfb.log")"
  export DISPLAY=:$display XAUTHORITY=$run/client-auth
  xauth -q add "$DISPLAY" . "$cookie"
  xauth -q -f "$home/.Xauthority" add "$DISPLAY" . "$cookie"
  chroot "$root" chown "$user:$user" "/home/$user/.Xauthority"

  stage "make run (until the window shows)"
  local version pattern pid id=
  version=$(sed -n 's/^project(Ostrane VERSION \([0-9.]*\).*/\1/p' "$home/ostrane/CMakeLists.txt")
  [ -n "$version" ] || fail "no version in the project's CMakeLists.txt"
  pattern="^Ostrane - v${version//./\\.} - "
  as_user 'cd ostrane && make run' &
  pid=$!
  local deadline=$((SECONDS + window_minutes * 60)) next=$((SECONDS + 60))
  while [ -z "$id" ]; do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      fail "make run ended with status $status before its window showed"
    fi
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "no window with a caption matching '$pattern' in $window_minutes minutes"
    if [ "$SECONDS" -ge "$next" ]; then
      say "(waiting for the window: $(((SECONDS - stage_start) / 60)) min)"
      next=$((SECONDS + 60))
    fi
    sleep 1
  done
  say "the window showed: '$(xdotool getwindowname "$id")'"
  say "built with: $(chroot "$root" dpkg-query -W -f '${Package} ${Version}\n' libc6-dev g++ \
    qt6-base-dev cmake 2>/dev/null | paste -s -d ',' | sed 's/,/, /g')"
  stage_done

  stage "closing the window with Exit (Alt+X)"
  xdotool windowfocus --sync "$id"
  xdotool key --clearmodifiers alt+x
  deadline=$((SECONDS + 30))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
  kill -0 "$pid" 2>/dev/null && fail "the program still runs 30 s after Exit was pressed"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "make run ended with status $status after Exit"
  [ -z "$(xdotool search --name "$pattern" 2>/dev/null || true)" ] ||
    fail "the window is still there after the program ended"
  stage_done

  stage "make test"
  as_user 'cd ostrane && make test' || fail "make test failed on the fresh root"
  stage_done
}

# ---------------------------------------------------------------------------------------------
# Outside: the dependencies, the check's folder, the namespaces, and removing the root.

# Removes a check's folder: stops any process left running in its root (a check whose
# namespaces are gone has none), unmounts what this namespace still has mounted there (nothing,
# unless a check was run without its own namespace) and removes the folder.
remove_run() {
  local run=$1 p
  for p in /proc/[0-9]*; do
    case $(readlink "$p/root" 2>/dev/null) in
      "$run"/*) kill -KILL "${p#/proc/}" 2>/dev/null || true ;;
    esac
  done
  unmount_under "$run" || return 1
  rm -rf --one-file-system "$run"
}

inner=
outside_cleanup() {
  local status=$? child p
  trap - EXIT INT TERM HUP
  if [ -n "$inner" ] && kill -0 "$inner" 2>/dev/null; then
    # The namespace's first process cleans up on TERM (unshare itself only waits for it).
    child=$(cat "/proc/$inner/task/$inner/children" 2>/dev/null || true)
    for p in $child; do kill -TERM "$p" 2>/dev/null || true; done
    for _ in $(seq 150); do kill -0 "$inner" 2>/dev/null || break; sleep 0.2; done
    kill -KILL "$inner" 2>/dev/null || true
    wait "$inner" 2>/dev/null || true
  fi
  if [ -n "${run:-}" ] && [ -d "$run" ]; then
    local start=$SECONDS
    cp "$run/times" "$run.times" 2>/dev/null || true
    if remove_run "$run"; then
      printf 'removing the root\t%d\n' $((SECONDS - start)) >>"$run.times"
    else
      echo "fresh-check: FAIL: could not remove $run" >&2
      status=1
    fi
    if [ -s "$run.times" ]; then
      say "time each stage took:"
      awk -F '\t' '{ printf "  %-50s %5d s\n", $1, $2; all += $2 }
                   END { printf "  %-50s %5d s\n", "in all", all }' "$run.times"
    fi
    rm -f "$run.times" "$run.lock"
  fi
  if [ "$status" -eq 0 ]; then say "PASS"; else say "FAIL (status $status)"; fi
  exit "$status"
}

# Folders of checks that were killed: their lock is free (a running check holds its own).
remove_stale_runs() {
  local lock fd dir
  for dir in "$base"/run.*; do
    [ -d "$dir" ] || continue
    lock=$dir.lock
    if [ -e "$lock" ]; then
      exec {fd}<"$lock"
      if ! flock --nonblock "$fd"; then
        exec {fd}<&-
        continue
      fi
      exec {fd}<&-
    fi
    say "removing $dir, left by a check that was stopped"
    remove_run "$dir" || fail "cannot remove $dir"
    rm -f "$lock" "$dir.times"
  done
  for lock in "$base"/run.*.lock; do
    [ -e "$lock" ] && [ ! -e "${lock%.lock}" ] || continue
    exec {fd}<"$lock"
    flock --nonblock "$fd" && rm -f "$lock"
    exec {fd}<&-
  done
}

outside() {
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || fail "needs root (to mount and chroot), and sudo is missing"
    exec sudo -- bash "$script" "$@"
  fi
  local top commit
  top=$(git -C "$(dirname "$script")" rev-parse --show-toplevel)
  commit=$(git -C "$top" rev-parse --verify "${1:-HEAD}^{commit}")
  [ -z "$(git -C "$top" status --porcelain --untracked-files=no)" ] ||
    say "note: checking the commit ${commit:0:12}, not the changes since"
  # The two commands the check runs are the README's: its first example, in this order.
  local readme
  readme=$(git -C "$top" show "$commit:README.md" |
    awk 'done { next } /^    / { print substr($0, 5); n++; next } n { done = 1 }')
  [ "$readme" = $'make run\nmake test' ] ||
    fail "the README no longer starts with 'make run' and 'make test' (it has: $readme)"

  bash "$top/scripts/install-deps.sh" --fresh

  mkdir -p "$base"
  # One check at a time looks for stale folders and makes its own: a check's lock comes first,
  # held as long as the check runs, and then its folder.
  local guard lock
  exec {guard}>"$base/.lock"
  flock "$guard"
  remove_stale_runs
  local free
  free=$(df --output=avail -B 1G "$base" | tail -n1 | tr -d ' ')
  [ "$free" -ge 6 ] || fail "only $free GB free in $base; the root needs about 6 GB"
  trap outside_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP
  lock=$(mktemp --suffix=.lock "$base/run.XXXXXXXX")
  exec {lockfd}>"$lock"
  flock --nonblock "$lockfd"
  run=${lock%.lock}
  mkdir -m 0755 "$run"
  exec {guard}>&-
  : >"$run/times"
  say "checking ${commit:0:12} in $run/root"
  # Should this script be killed outright, unshare dies with it and takes the namespaces' every
  # process, and so every mount, with it.
  setpriv --pdeathsig KILL unshare --mount --propagation private --pid --fork --kill-child -- \
    bash "$script" --inside "$run" "$commit" "$top" &
  inner=$!
  local status=0
  wait "$inner" || status=$?
  inner=
  return "$status"
}

case ${1:-} in
  --inside)
    shift
    inside "$@"
    ;;
  --setup-apt)
    shift
    setup_apt "$@"
    ;;
  *) outside "$@" ;;
esac
