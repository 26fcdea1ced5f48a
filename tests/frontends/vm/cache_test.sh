#!/usr/bin/env bash
# The machine's cache (scripts/vm.sh prepare) when runs start together, as
# under ctest -j: on a cache holding the kernel package and the tree that an
# interrupted unpacking left (modules but no boot/), two prepares at once
# both end well, with one whole kernel tree, one initramfs and nothing half
# made left over. Then a command the guest could not see is refused before
# any machine starts, and a shared folder makes it visible.
# Usage: cache_test.sh VM_SCRIPT; the kernel package comes from the cache
# that the vm_prepare fixture filled ($KST_VM_DIR, else build/vm).
set -euo pipefail
vm=$1
prepared=${KST_VM_DIR:-$(cd "$(dirname "$vm")/.." && pwd -P)/build/vm}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
debs=("$prepared"/linux-image-*-amd64_*.deb)
[ -f "${debs[0]}" ] || fail "no kernel package in $prepared (vm_prepare makes it)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cache=$scratch/cache
mkdir -p "$cache/kernel/lib/modules/6.1.0-0-amd64/kernel"
ln "${debs[0]}" "$cache/" 2>/dev/null || cp "${debs[0]}" "$cache/"

KST_VM_DIR=$cache "$vm" prepare >"$scratch/first.log" 2>&1 &
first=$!
KST_VM_DIR=$cache "$vm" prepare >"$scratch/second.log" 2>&1 &
second=$!
status=0
wait "$first" || status=$?
((status == 0)) || fail "the first prepare ended with $status: $(cat "$scratch/first.log")"
wait "$second" || status=$?
((status == 0)) || fail "the second prepare ended with $status: $(cat "$scratch/second.log")"

trees=("$cache"/kernel/lib/modules/*/)
((${#trees[@]} == 1)) || fail "kernel trees: ${trees[*]}"
version=$(basename "${trees[0]}")
[ -f "$cache/kernel/boot/vmlinuz-$version" ] || fail "no boot/vmlinuz-$version in the cached kernel"
[ -f "$cache/kernel/lib/modules/$version/modules.dep" ] || fail "no modules.dep in the cached kernel"
[ -s "$cache/initramfs-$version.cpio.gz" ] || fail "no initramfs for $version"
left=$(cd "$cache" && ls -d kernel.* download.* initramfs.* 2>/dev/null || true)
[ -z "$left" ] || fail "left half made: $left"
incomplete=$(cat "$scratch"/first.log "$scratch"/second.log | grep -c "incomplete" || true)
((incomplete == 1)) || fail "the broken tree was reported $incomplete times, not once"

# A program under /tmp that no shared folder holds: a clear refusal (125),
# before any machine is started.
program=$(mktemp -d /tmp/kst-vm-cache-test.XXXXXX)
trap 'rm -rf "$scratch" "$program"' EXIT
printf '#!/bin/sh\necho in sight\n' >"$program/hello"
chmod +x "$program/hello"
status=0
KST_VM_DIR=$cache "$vm" run -- "$program/hello" >"$scratch/refused.log" 2>&1 || status=$?
((status == 125)) || fail "an unshared program under /tmp ended with $status, not 125"
grep -q "share a folder that holds it with --share" "$scratch/refused.log" ||
  fail "the refusal does not say what to do: $(cat "$scratch/refused.log")"
[ ! -e "$cache/runs" ] || [ -z "$(ls "$cache/runs"/*/console.log 2>/dev/null)" ] ||
  fail "a machine was started for a command it could not see"

output=$(cd "$program" && KST_VM_DIR=$cache "$vm" run --share "$program" --limit 200 -- ./hello) ||
  fail "the shared program did not run in the guest"
[ "$output" = "in sight" ] || fail "the guest's program said '$output'"
echo "two prepares at once: one whole kernel and initramfs; a hidden program refused, a shared one run"
