#!/usr/bin/env bash
# A small virtual machine (QEMU, software emulation) with real serial
# drivers: a 16550 UART as ttyS1 (the kernel's 8250 driver) and an FTDI USB
# adapter as ttyUSB0 (ftdi_sio on xHCI), each wired to a tty of the host,
# usually a pty that kst90-sim serves. Debian's own kernel, unpacked and
# never installed, and a busybox initramfs, both cached in build/vm/.
#
# The guest sees this machine's root read-only (9p) with tmpfs over /tmp,
# /run and /var/tmp, so it runs the programs of the build tree and Wine as
# they are here, without a second build or an image to keep up to date. The
# repository and the folders given with --share (a build tree outside it)
# are shared read-only at their own paths as well, over the tmpfs mounts, so
# that a checkout or a build under /tmp stays in sight; a command, or a
# current folder, under those mounts and in no shared folder is refused.
# The work directory is shared read-write at the same path: the command's
# output and status come back through it, and tests can watch it live.
#
#   scripts/vm.sh prepare
#   scripts/vm.sh run [options] -- COMMAND [ARGS...]
#
# run options:
#   --serial TTY       the host end of the guest's ttyS1
#   --usb-serial TTY   the host end of the FTDI adapter (QEMU id "adapter")
#   --trace PATTERN    a QEMU trace event (repeatable), written to --trace-file
#   --trace-file FILE  where the trace goes (default WORK/trace.log)
#   --qmp SOCKET       a QMP socket, to unplug and plug devices while it runs
#   --work DIR         the shared directory (default: a new one in build/vm/)
#   --wait-for PATH    the guest waits (10 s at most) for PATH before the command
#   --memory MB        guest memory (1024)
#   --limit SECONDS    the whole run, boot included (300); then status 124
#   --share DIR        a folder the guest sees read-only at its path (repeatable)
#
# COMMAND runs as root in the guest, in the current directory, with
# HOME=/tmp/home and no input;
# the script's status is the command's, its standard output and error the
# command's. 125: the guest never reported a status (see WORK/console.log).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd -P)
cache=${KST_VM_DIR:-$repo/build/vm}

die() {
  echo "vm: $*" >&2
  exit 125
}

# The kernel package that linux-image-amd64 currently stands for.
kernel_package() {
  local name pattern='s/^ *Depends: \(linux-image-[0-9].*-amd64\)$/\1/p'
  name=$(apt-cache depends linux-image-amd64 2>/dev/null | sed -n "$pattern" | head -1)
  if [ -z "$name" ]; then # no package lists yet
    apt-get update -qq >/dev/null
    name=$(apt-cache depends linux-image-amd64 | sed -n "$pattern" | head -1)
  fi
  [ -n "$name" ] || die "no linux-image-*-amd64 package known to apt"
  echo "$name"
}

# Fetches and unpacks the kernel once; later runs use the cached one. Each
# piece is made under a name of its own and renamed into place whole, and
# prepare holds a lock, so runs started together (ctest -j) neither unpack
# into one folder nor trust a half-made one.
fetch_kernel() {
  local debs=("$cache"/linux-image-*-amd64_*.deb) download tree
  if [ ! -f "${debs[0]}" ]; then
    download=$(mktemp -d "$cache/download.XXXXXX")
    (cd "$download" && apt-get download -o APT::Sandbox::User=root "$(kernel_package)" >/dev/null) ||
      { rm -rf "$download"; die "apt-get download of the kernel package failed"; }
    mv "$download"/linux-image-*-amd64_*.deb "$cache/"
    rmdir "$download"
    debs=("$cache"/linux-image-*-amd64_*.deb)
  fi
  # A tree without its kernel or module table is what an unpacking cut short
  # by an older version of this script left: it is made again.
  if [ -d "$cache/kernel" ] && ! kernel_complete "$cache/kernel"; then
    echo "vm: the cached kernel in $cache/kernel is incomplete; unpacking it again" >&2
    rm -rf "$cache/kernel"
  fi
  if [ ! -d "$cache/kernel" ]; then
    tree=$(mktemp -d "$cache/kernel.XXXXXX")
    dpkg-deb -x "${debs[0]}" "$tree"
    local trees=("$tree"/lib/modules/*/)
    depmod -b "$tree" "$(basename "${trees[0]}")"
    kernel_complete "$tree" || die "${debs[0]} holds no kernel and modules"
    mv -T "$tree" "$cache/kernel"
  fi
}

# Whether a kernel tree has the kernel image and the modules' table.
kernel_complete() {
  local trees=("$1"/lib/modules/*/) version
  [ -d "${trees[0]}" ] || return 1
  version=$(basename "${trees[0]}")
  [ -f "$1/boot/vmlinuz-$version" ] && [ -f "$1/lib/modules/$version/modules.dep" ]
}

kernel_version() {
  local trees=("$cache"/kernel/lib/modules/*/)
  basename "${trees[0]}"
}

# The guest's first process: modules, the host's root, the work directory,
# then the command in a chroot; its status goes back, then power off.
write_init() {
  cat >"$1" <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
while read -r module; do
  insmod "/lib/modules/$module" || echo "vm: insmod $module failed"
done </modules.load
work= wait_for= dir=/ shares=
for arg in $(cat /proc/cmdline); do
  case $arg in
  kst.work=*) work=${arg#kst.work=} ;;
  kst.shares=*) shares=${arg#kst.shares=} ;;
  kst.wait=*) wait_for=${arg#kst.wait=} ;;
  kst.dir=*) dir=${arg#kst.dir=} ;;
  esac
done
mkdir -p /host
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=262144 hostroot /host ||
  { echo "vm: cannot mount the host's root"; poweroff -f; }
for d in tmp run var/tmp; do mount -t tmpfs -o mode=1777 tmpfs "/host/$d"; done
# After the tmpfs mounts, which would hide a repository, a build tree or a
# work directory under /tmp; the work directory may lie in a build tree.
n=0
for share in $(echo "$shares" | tr : ' '); do
  mkdir -p "/host$share"
  mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=262144 "share$n" "/host$share" ||
    { echo "vm: cannot mount $share"; poweroff -f; }
  n=$((n + 1))
done
mkdir -p "/host$work"
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 work "/host$work" ||
  { echo "vm: cannot mount the work directory"; poweroff -f; }
mount -o bind /proc /host/proc
mount -o bind /sys /host/sys
mount -o bind /dev /host/dev
mkdir -p /host/dev/pts /host/dev/shm
mount -t devpts devpts /host/dev/pts
mount -t tmpfs -o mode=1777 tmpfs /host/dev/shm
if [ -n "$wait_for" ]; then
  tries=0
  while [ ! -e "$wait_for" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
fi
mkdir -p /host/tmp/home
env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/tmp/home LANG=C.UTF-8 TERM=dumb \
  chroot /host /bin/sh -c 'cd "$1" && . "$2"' sh "$dir" "$work/vm-command" \
  </dev/null >"/host$work/vm-stdout" 2>"/host$work/vm-stderr"
echo $? >"/host$work/vm-status.tmp"
mv "/host$work/vm-status.tmp" "/host$work/vm-status"
sync
poweroff -f
EOF
  chmod +x "$1"
}

# The initramfs: static busybox, the init above, and the modules the
# machine's devices need, with their dependencies as depmod resolves them.
prepare() {
  local missing="is not installed (scripts/setup.sh --packages-only installs it)"
  command -v qemu-system-x86_64 >/dev/null || die "qemu-system-x86 $missing"
  [ -x /bin/busybox ] || die "busybox-static $missing"
  command -v depmod >/dev/null || die "kmod $missing"
  mkdir -p "$cache"
  exec 9>"$cache/prepare.lock"
  flock 9
  # What a run that died while preparing left half made.
  rm -rf "$cache"/kernel.tmp "$cache"/kernel.?????? "$cache"/download.?????? "$cache"/initramfs.??????*
  fetch_kernel
  local version initramfs tree module path
  version=$(kernel_version)
  initramfs=$cache/initramfs-$version.cpio.gz
  if [ -f "$initramfs" ] && [ "$initramfs" -nt "$0" ]; then
    exec 9>&-
    return
  fi
  tree=$(mktemp -d "$cache/initramfs.XXXXXX")
  mkdir -p "$tree"/{bin,proc,sys,dev,host,lib/modules}
  cp /bin/busybox "$tree/bin/busybox"
  write_init "$tree/init"
  : >"$tree/modules.load"
  for module in virtio_pci 9pnet_virtio 9p overlay xhci_pci ftdi_sio; do
    modprobe -d "$cache/kernel" -S "$version" --show-depends "$module" |
      while read -r kind path _; do
        [ "$kind" = insmod ] || continue
        path=${path#"$cache/kernel/lib/modules/"}
        grep -qxF "$path" "$tree/modules.load" && continue
        mkdir -p "$tree/lib/modules/$(dirname "$path")"
        cp "$cache/kernel/lib/modules/$path" "$tree/lib/modules/$path"
        echo "$path" >>"$tree/modules.load"
      done
  done
  (cd "$tree" && find . | busybox cpio -o -H newc 2>/dev/null | gzip -1) >"$tree.cpio.gz"
  mv "$tree.cpio.gz" "$initramfs"
  rm -rf "$tree"
  exec 9>&-
}

# The guest lays tmpfs mounts of its own over /tmp, /run and /var/tmp: a
# path there is in its sight only inside the work directory or a shared
# folder. in_sight PATH WHAT FOLDER...
in_sight() {
  local path=$1 what=$2 folder
  shift 2
  case $path/ in
  /tmp/* | /run/* | /var/tmp/*) ;;
  *) return 0 ;;
  esac
  for folder in "$@"; do
    case $path/ in "$folder"/*) return 0 ;; esac
  done
  die "$what ($path) lies where the guest has a tmpfs of its own (/tmp, /run, /var/tmp); share a folder that holds it with --share DIR"
}

run() {
  local serial="" usb_serial="" trace_file="" qmp="" work="" wait_for="" memory=1024 limit=300
  local traces=() shares=("$repo")
  while (($#)); do
    case $1 in
    --serial) serial=$2 && shift 2 ;;
    --usb-serial) usb_serial=$2 && shift 2 ;;
    --trace) traces+=("$2") && shift 2 ;;
    --trace-file) trace_file=$2 && shift 2 ;;
    --qmp) qmp=$2 && shift 2 ;;
    --work) work=$2 && shift 2 ;;
    --wait-for) wait_for=$2 && shift 2 ;;
    --memory) memory=$2 && shift 2 ;;
    --limit) limit=$2 && shift 2 ;;
    --share)
      [ -d "$2" ] || die "--share $2: no such folder"
      shares+=("$(cd "$2" && pwd -P)") && shift 2
      ;;
    --) shift && break ;;
    *) die "unknown option $1" ;;
    esac
  done
  (($#)) || die "no command given"
  if [ -z "$work" ]; then
    mkdir -p "$cache/runs"
    work=$(mktemp -d "$cache/runs/run.XXXXXX")
  fi
  mkdir -p "$work"
  work=$(cd "$work" && pwd -P)
  local path arg
  for path in "$work" "${shares[@]}" "$PWD"; do
    [[ $path != *[[:space:]:]* ]] || die "'$path': the guest cannot be given a folder whose name holds a space or a colon"
  done
  in_sight "$(pwd -P)" "the current folder" "${shares[@]}" "$work"
  for arg in "$@"; do
    [[ $arg == */* ]] || continue
    path=$(realpath -m -- "$arg")
    [ -e "$path" ] || continue
    in_sight "$path" "$arg" "${shares[@]}" "$work"
  done
  prepare
  local version
  version=$(kernel_version)
  rm -f "$work"/vm-status "$work"/vm-stdout "$work"/vm-stderr
  printf '%q ' "$@" >"$work/vm-command"
  echo >>"$work/vm-command"

  # Without SMAP: QEMU 7.2's emulation faults the iretq by which Wine
  # returns to user code as a supervisor access, and the guest's kernel
  # oopses in every Wine process. no_timer_check: on a busy host the
  # emulated timer can miss the kernel's early check of its interrupt,
  # and the kernel panicked ("IO-APIC + timer doesn't work").
  # shellcheck disable=SC2054 # QEMU's options are comma-separated lists
  local args=(
    -accel tcg -machine pc -cpu max,-smap -smp 1 -m "$memory"
    -nodefaults -no-user-config -display none -no-reboot
    -kernel "$cache/kernel/boot/vmlinuz-$version" -initrd "$cache/initramfs-$version.cpio.gz"
    -append "console=ttyS0 panic=-1 quiet no_timer_check kst.work=$work kst.shares=$(IFS=:; echo "${shares[*]}") kst.dir=$PWD${wait_for:+ kst.wait=$wait_for}"
    -chardev "file,id=console,path=$work/console.log" -serial chardev:console
    -fsdev local,id=hostroot,path=/,security_model=none,readonly=on,multidevs=remap
    -device virtio-9p-pci,fsdev=hostroot,mount_tag=hostroot
    -fsdev "local,id=work,path=${work//,/,,},security_model=none,multidevs=remap"
    -device virtio-9p-pci,fsdev=work,mount_tag=work
  )
  local n
  for n in "${!shares[@]}"; do
    args+=(-fsdev "local,id=share$n,path=${shares[n]//,/,,},security_model=none,readonly=on,multidevs=remap"
      -device "virtio-9p-pci,fsdev=share$n,mount_tag=share$n")
  done
  if [ -n "$serial" ]; then
    args+=(-chardev "serial,id=line,path=$serial" -serial chardev:line)
  else
    args+=(-serial null)
  fi
  if [ -n "$usb_serial" ]; then
    # shellcheck disable=SC2054
    args+=(-device qemu-xhci,id=xhci -chardev "serial,id=adapter-line,path=$usb_serial"
      -device usb-serial,id=adapter,chardev=adapter-line,bus=xhci.0)
  fi
  [ -z "$qmp" ] || args+=(-qmp "unix:$qmp,server=on,wait=off")
  if ((${#traces[@]})); then
    for t in "${traces[@]}"; do args+=(-trace "enable=$t"); done
    args+=(-msg timestamp=on -D "${trace_file:-$work/trace.log}")
  fi

  local status=0
  timeout --foreground --kill-after=5 "$limit" qemu-system-x86_64 "${args[@]}" || status=$?
  [ ! -f "$work/vm-stdout" ] || cat "$work/vm-stdout"
  [ ! -f "$work/vm-stderr" ] || cat "$work/vm-stderr" >&2
  if [ "$status" -eq 124 ]; then
    echo "vm: the machine was still running after $limit s" >&2
    exit 124
  fi
  if [ ! -f "$work/vm-status" ]; then
    echo "vm: the guest gave no status (qemu $status); its console:" >&2
    tail -n 30 "$work/console.log" >&2 || true
    exit 125
  fi
  exit "$(cat "$work/vm-status")"
}

case ${1:-} in
prepare) prepare ;;
run) shift && run "$@" ;;
*) die "usage: scripts/vm.sh prepare | run [options] -- COMMAND [ARGS...]" ;;
esac
