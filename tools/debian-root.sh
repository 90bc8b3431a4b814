#!/usr/bin/env bash
# Throwaway Debian roots, for the tests that need a release other than the
# machine's own (or a clean one). Needs root, debootstrap and chroot.
#   tools/debian-root.sh make RELEASE DIR    a minbase root of RELEASE (bookworm, trixie, testing)
#                                            in DIR, from the mirror this machine's apt
#                                            uses, with apt sources for RELEASE, its
#                                            updates and its security archive
#   tools/debian-root.sh run DIR COMMAND...  COMMAND inside DIR with /proc, /sys and /dev
#                                            mounted (unmounted again afterwards) and a
#                                            plain environment; exits with its status
#   tools/debian-root.sh stop DIR            ends every process still running inside DIR
#                                            (one whose root is DIR or below it) and
#                                            unmounts whatever is mounted below DIR;
#                                            fails, naming it, if anything stays mounted
#   tools/debian-root.sh remove DIR          stop, then deletes DIR
#   tools/debian-root.sh mirror              prints the archive this machine's apt uses,
#                                            for other tools that make roots (piuparts)
set -euo pipefail

usage() {
    sed -n '2,17p' "$0" >&2
    exit 2
}

# The archive this machine's apt reads its own release from, and the
# security archive, as "main security" (no host name is written down
# anywhere: both are read off apt at run time).
host_mirrors() {
    local codename
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    apt-cache policy | awk -v release="$codename" '
        $3 == release "/main" && !main { main = $2 }
        $3 == release "-security/main" && !security { security = $2 }
        END { print main, security }'
}

make_root() {
    local release="$1" dir="$2" mirror security
    read -r mirror security < <(host_mirrors)
    if [ -z "$mirror" ]; then
        echo "debian-root: apt names no archive for this release; run apt-get update" >&2
        exit 1
    fi
    [ -n "$security" ] || security="${mirror%/debian}/debian-security"
    mkdir -p "$dir"
    debootstrap --variant=minbase "$release" "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 || {
        tail -n 20 "$dir.debootstrap.log" >&2
        exit 1
    }
    rm -f "$dir.debootstrap.log"
    rm -rf "$dir/etc/apt/sources.list.d/"*
    if [ "$release" = testing ]; then
        # Debian testing has no updates suite.
        cat >"$dir/etc/apt/sources.list" <<SOURCES
deb $mirror $release main
deb $security $release-security main
SOURCES
        # The archive this machine reads may be a snapshot of a past day,
        # and testing's Release file is valid for a week only: apt would
        # refuse it as expired. Stable releases carry no such limit, so
        # only this root's apt is told to accept it.
        echo 'Acquire::Check-Valid-Until "false";' >"$dir/etc/apt/apt.conf.d/99snapshot-archive"
    else
        cat >"$dir/etc/apt/sources.list" <<SOURCES
deb $mirror $release main
deb $mirror $release-updates main
deb $security $release-security main
SOURCES
    fi
    # Services never start inside the root.
    printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
    chmod 755 "$dir/usr/sbin/policy-rc.d"
}

# What is mounted below the folder $1 (a real path), deepest first.
mounts_below() {
    awk -v top="$1" 'index($2, top "/") == 1 { print $2 }' /proc/mounts | sort -r
}

unmount_all() {
    local dir point
    [ -d "$1" ] || return 0
    dir="$(realpath "$1")"
    for point in $(mounts_below "$dir"); do
        # A busy mount is detached at once and goes when its last user does.
        umount "$point" 2>/dev/null || umount -l "$point" 2>/dev/null || true
    done
}

# The processes whose root is the folder $1 (a real path) or below it:
# a chroot's, which keep its mounts busy and may mount again.
processes_inside() {
    local entry root
    for entry in /proc/[0-9]*; do
        root="$(readlink "$entry/root" 2>/dev/null)" || continue
        if [ "$root" = "$1" ] || [ "${root#"$1"/}" != "$root" ]; then
            echo "${entry#/proc/}"
        fi
    done
}

# How long the processes inside a root have to end on SIGTERM before
# they are killed, in tenths of a second.
stop_grace_tenths=50

stop_root() {
    local dir pids tenths=0
    [ -d "$1" ] || return 0
    dir="$(realpath "$1")"
    pids="$(processes_inside "$dir")"
    if [ -n "$pids" ]; then
        # shellcheck disable=SC2086
        kill -TERM $pids 2>/dev/null || true
        while [ -n "$(processes_inside "$dir")" ] && [ "$tenths" -lt "$stop_grace_tenths" ]; do
            sleep 0.1
            tenths=$((tenths + 1))
        done
        pids="$(processes_inside "$dir")"
        # shellcheck disable=SC2086
        [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
    fi
    unmount_all "$dir"
    local left
    left="$(mounts_below "$dir")"
    if [ -n "$left" ]; then
        echo "debian-root: still mounted below $dir, left as it is:" $left >&2
        return 1
    fi
}

run_in_root() {
    local dir="$1"
    shift
    mount -t proc proc "$dir/proc"
    mount -t sysfs sysfs "$dir/sys"
    mount --rbind /dev "$dir/dev"
    mount --make-rslave "$dir/dev"
    trap 'unmount_all "$dir"' EXIT
    local status=0
    chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" || status=$?
    unmount_all "$dir"
    trap - EXIT
    return "$status"
}

[ $# -ge 1 ] || usage
command="$1"
shift
case "$command" in
    mirror)
        [ $# -eq 0 ] || usage
        read -r mirror _ < <(host_mirrors)
        [ -n "$mirror" ] || {
            echo "debian-root: apt names no archive for this release; run apt-get update" >&2
            exit 1
        }
        echo "$mirror"
        ;;
    make)
        [ $# -eq 2 ] || usage
        make_root "$1" "$2"
        ;;
    run)
        [ $# -ge 2 ] || usage
        run_in_root "$@"
        ;;
    stop)
        [ $# -eq 1 ] || usage
        stop_root "$1"
        ;;
    remove)
        [ $# -eq 1 ] || usage
        # Never deletes below a mount: a bound /dev would be the machine's.
        stop_root "$1"
        rm -rf --one-file-system "$1"
        ;;
    *) usage ;;
esac
